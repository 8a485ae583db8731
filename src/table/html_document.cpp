#include "table/html_document.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>

namespace tessellan {

namespace {

bool IsHtml(const GumboNode* n, GumboTag tag) {
    return n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == tag &&
           n->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

GumboTag HtmlTag(const GumboNode* n) {
    if ((n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE) ||
        n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return GUMBO_TAG_UNKNOWN;
    return n->v.element.tag;
}

HtmlKind KindOf(const GumboNode* n) {
    switch (HtmlTag(n)) {
        case GUMBO_TAG_TABLE: return HtmlKind::Table;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH: return HtmlKind::Cell;
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_DIR:
        case GUMBO_TAG_MENU: return HtmlKind::List;
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DD: return HtmlKind::ListItem;
        case GUMBO_TAG_DT: return HtmlKind::Term;
        case GUMBO_TAG_P:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6: return HtmlKind::Paragraph;
        default: return HtmlKind::Other;
    }
}

// Whether an inline style declares display:none (spaces and case ignored).
bool HidesElement(const char* style) {
    std::string compact;
    for (const char* p = style; *p; ++p) {
        char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
        compact += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (std::size_t at = compact.find("display:none"); at != std::string::npos;
         at = compact.find("display:none", at + 1)) {
        // "display:none" itself, not the tail of another property's name.
        if (at == 0 || compact[at - 1] == ';' || compact[at - 1] == '{') {
            std::size_t after = at + 12;
            if (after == compact.size() || compact[after] == ';' || compact[after] == '!') return true;
        }
    }
    return false;
}

bool IsUnrendered(const GumboNode* n);
bool IsBlock(const GumboNode* n);

// The value of an attribute; nullptr when the element lacks it. The parser
// gives attribute names in lower case.
const char* Attribute(const GumboNode* n, const char* name) {
    if (n->type != GUMBO_NODE_ELEMENT) return nullptr;
    const GumboVector& attrs = n->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i) {
        auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
        if (std::strcmp(a->name, name) == 0) return a->value;
    }
    return nullptr;
}

// Elements whose content is never rendered.
bool IsUnrendered(const GumboNode* n, bool markedHidden) {
    if (markedHidden && Attribute(n, kHiddenMark)) return true;
    return IsUnrendered(n);
}

// Blocks that write a record of their own in the extended reading when they
// hold only text and inline elements.
bool IsTextBlockTag(const GumboNode* n) {
    switch (HtmlTag(n)) {
        case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER:
        case GUMBO_TAG_FOOTER: case GUMBO_TAG_NAV: case GUMBO_TAG_ASIDE: case GUMBO_TAG_MAIN:
        case GUMBO_TAG_CENTER: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_CAPTION: case GUMBO_TAG_SUMMARY: case GUMBO_TAG_LEGEND:
            return true;
        default:
            return false;
    }
}

// Elements whose content is never rendered.
bool IsUnrendered(const GumboNode* n) {
    switch (HtmlTag(n)) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_NOEMBED:
        case GUMBO_TAG_RP:  // ruby fallback parentheses, hidden where ruby is drawn
            return true;
        default:
            break;
    }
    if (n->type != GUMBO_NODE_ELEMENT || n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    // The hidden attribute hides an element as the browser's own style sheet
    // does; an inline style can hide it too (style sheets are not read).
    // The parser gives attribute names in lower case.
    const GumboVector& attrs = n->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i) {
        auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
        if (a->name[0] == 'h' && std::strcmp(a->name, "hidden") == 0) return true;
        if (a->name[0] == 's' && std::strcmp(a->name, "style") == 0 && HidesElement(a->value)) return true;
    }
    return false;
}

// Elements that make a block box: their start and end are line boundaries.
bool IsBlock(const GumboNode* n) {
    switch (HtmlTag(n)) {
        case GUMBO_TAG_HTML: case GUMBO_TAG_BODY: case GUMBO_TAG_P: case GUMBO_TAG_DIV:
        case GUMBO_TAG_LI: case GUMBO_TAG_DD: case GUMBO_TAG_DT: case GUMBO_TAG_DL:
        case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_DIR: case GUMBO_TAG_MENU:
        case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4:
        case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_HGROUP:
        case GUMBO_TAG_TABLE: case GUMBO_TAG_CAPTION: case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TBODY: case GUMBO_TAG_TFOOT: case GUMBO_TAG_TR:
        case GUMBO_TAG_PRE: case GUMBO_TAG_LISTING: case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT:
        case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_FORM: case GUMBO_TAG_HR:
        case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER:
        case GUMBO_TAG_FOOTER: case GUMBO_TAG_NAV: case GUMBO_TAG_ASIDE: case GUMBO_TAG_MAIN:
        case GUMBO_TAG_CENTER: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_LEGEND:
        case GUMBO_TAG_FIGURE: case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_DETAILS:
        case GUMBO_TAG_SUMMARY: case GUMBO_TAG_FRAMESET: case GUMBO_TAG_MULTICOL:
        case GUMBO_TAG_OPTION: case GUMBO_TAG_OPTGROUP:  // one line per choice of a list box
            return true;
        default:
            return false;
    }
}

// Elements that keep their white space and line ends as written.
bool IsPreformatted(const GumboNode* n) {
    switch (HtmlTag(n)) {
        case GUMBO_TAG_PRE: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_LISTING:
        case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT:
            return true;
        default:
            return false;
    }
}

bool IsCellNode(const GumboNode* n) {
    GumboTag t = HtmlTag(n);
    return t == GUMBO_TAG_TD || t == GUMBO_TAG_TH;
}

// A span attribute read as a non-negative integer (leading white space, an
// optional '+', digits; "2.5" reads 2); 1 when absent, unreadable or 0.
int ReadSpan(const GumboNode* n, const char* name, int cap) {
    // The parser gives attribute names in lower case.
    const GumboVector& attrs = n->v.element.attributes;
    const GumboAttribute* a = nullptr;
    for (unsigned i = 0; i < attrs.length && !a; ++i) {
        auto* at = static_cast<const GumboAttribute*>(attrs.data[i]);
        if (std::strcmp(at->name, name) == 0) a = at;
    }
    if (!a) return 1;
    const char* p = a->value;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\f' || *p == '\r') ++p;
    if (*p == '+') ++p;
    long long v = 0;
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        digits = true;
        if (v <= cap) v = v * 10 + (*p - '0');
    }
    if (!digits || v == 0) return 1;
    return v > cap ? cap : static_cast<int>(v);
}

// Builds the rendered text of a subtree: white space collapsed, block
// boundaries and BR elements as line breaks, table cells separated by tabs.
class TextBuilder {
public:
    std::string Take() {
        if (text_.find('\n') == std::string::npos) return std::move(text_);
        std::string out;
        out.reserve(text_.size() + 16);
        for (char ch : text_) {
            if (ch == '\n') out += "\r\n";
            else out += ch;
        }
        return out;
    }

    // Text in normal white-space mode: runs of white space are one space,
    // dropped at the start and end of a line.
    void Text(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            char ch = s[i];
            if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f') {
                if (!lineStart_) space_ = true;
                continue;
            }
            Flush();
            if (space_) text_ += ' ';
            space_ = false;
            text_ += ch;
            lineStart_ = false;
        }
    }

    // Preformatted text: kept as written, each LF a line break.
    void PreText(const char* s, std::size_t n) {
        Flush();
        if (space_) text_ += ' ';
        space_ = false;
        for (std::size_t i = 0; i < n; ++i) {
            char ch = s[i];
            if (ch == '\r') continue;
            text_ += ch;
            lineStart_ = (ch == '\n');
            content_ = true;
        }
    }

    // A BR element: one line break of its own, added to any block boundary.
    void Break() {
        Flush();
        text_ += '\n';
        content_ = true;
        lineStart_ = true;
        space_ = false;
    }

    // The start or end of a block box: at most one line break, and none at the
    // start or end of the whole text.
    void Boundary() {
        pendingBreak_ = true;
        lineStart_ = true;
        space_ = false;
    }

    // The start of a table cell; cells after the first of a row follow a tab.
    void CellStart(bool first) {
        space_ = false;
        if (!first) {
            Flush();
            text_ += '\t';
            content_ = true;
        }
        lineStart_ = true;
    }
    // The end of a table cell: its trailing white space and block boundary are dropped.
    void CellEnd() {
        pendingBreak_ = false;
        space_ = false;
        lineStart_ = true;
    }

private:
    void Flush() {
        if (pendingBreak_ && content_) text_ += '\n';
        pendingBreak_ = false;
        content_ = true;
    }

    std::string text_;
    bool content_ = false;
    bool pendingBreak_ = false;
    bool lineStart_ = true;
    bool space_ = false;
};

}  // namespace

HtmlDocument::HtmlDocument(std::string_view utf8) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    arena_.Install(options);
    output_ = gumbo_parse_with_options(&options, utf8.data(), utf8.size());

    // Every element is found by a start tag, so the number of '<' bounds the
    // count well enough to allocate once.
    elements_.reserve(static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '<')) + 8);

    // Pre-order walk without recursion: deeply nested pages must not exhaust the stack.
    struct Frame {
        const GumboNode* node;
        std::size_t next;
        int index;
        bool noscript;  // inside a NOSCRIPT
        bool block;     // a block element lies inside
    };
    std::vector<Frame> stack;
    stack.push_back({output_->document, 0, -1, false, false});
    while (!stack.empty()) {
        Frame& f = stack.back();
        const GumboVector* children = f.node->type == GUMBO_NODE_DOCUMENT
                                          ? &f.node->v.document.children
                                          : &f.node->v.element.children;
        // Template contents belong to a separate fragment, not to the document.
        bool descend = f.node->type == GUMBO_NODE_DOCUMENT || f.node->type == GUMBO_NODE_ELEMENT;
        if (!descend || f.next >= children->length) {
            if (f.index >= 0) {
                Element& done = elements_[static_cast<std::size_t>(f.index)];
                done.end = ElementCount();
                if (done.kind == HtmlKind::Other && !f.noscript && !f.block && IsTextBlockTag(f.node))
                    done.kind = HtmlKind::TextBlock;
            }
            const bool block = f.block || (f.index >= 0 && (IsBlock(f.node) || HtmlTag(f.node) == GUMBO_TAG_TD ||
                                                            HtmlTag(f.node) == GUMBO_TAG_TH));
            stack.pop_back();
            if (!stack.empty()) stack.back().block = stack.back().block || block;
            continue;
        }
        // The tree is much larger than the caches: fetch the next siblings early.
        for (std::size_t ahead = f.next + 1; ahead < f.next + 5 && ahead < children->length; ++ahead)
            __builtin_prefetch(children->data[ahead]);
        auto* child = static_cast<const GumboNode*>(children->data[f.next++]);
        if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE) continue;
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.children.length > 0)
            __builtin_prefetch(child->v.element.children.data[0]);
        int index = ElementCount();
        // What a NOSCRIPT holds is shown only where scripts are off; the
        // browser runs them, so none of it is read.
        const bool noscript = f.noscript || HtmlTag(f.node) == GUMBO_TAG_NOSCRIPT;
        HtmlKind kind = noscript ? HtmlKind::Other : KindOf(child);
        elements_.push_back({child, 0, tableCount_, kind});
        if (kind == HtmlKind::Table) ++tableCount_;
        stack.push_back({child, 0, index, noscript, false});
    }
}

// Every block of the parse goes with the arena; nothing is freed one by one.
HtmlDocument::~HtmlDocument() = default;

std::vector<int> HtmlDocument::Rows(int table) const {
    std::vector<int> head, body, foot;
    auto isTag = [&](int e, GumboTag tag) { return IsHtml(At(e).node, tag); };
    auto addRowsOf = [&](int group, std::vector<int>& to) {
        for (int e = group + 1; e < At(group).end; e = At(e).end)
            if (isTag(e, GUMBO_TAG_TR)) to.push_back(e);
    };
    for (int e = table + 1; e < At(table).end; e = At(e).end) {
        if (isTag(e, GUMBO_TAG_TR)) body.push_back(e);
        else if (isTag(e, GUMBO_TAG_TBODY)) addRowsOf(e, body);
        else if (isTag(e, GUMBO_TAG_THEAD)) addRowsOf(e, head);
        else if (isTag(e, GUMBO_TAG_TFOOT)) addRowsOf(e, foot);
    }
    head.insert(head.end(), body.begin(), body.end());
    head.insert(head.end(), foot.begin(), foot.end());
    return head;
}

std::vector<int> HtmlDocument::Cells(int row) const {
    std::vector<int> cells;
    for (int e = row + 1; e < At(row).end; e = At(e).end)
        if (At(e).kind == HtmlKind::Cell) cells.push_back(e);
    return cells;
}

int HtmlDocument::RowSpan(int cell) const {
    return ReadSpan(At(cell).node, "rowspan", 65534);
}

int HtmlDocument::ColSpan(int cell) const {
    return ReadSpan(At(cell).node, "colspan", 1000);
}

bool HtmlDocument::ContainsTable(int e) const {
    return TablesBefore(At(e).end) > TablesBefore(e + 1);
}

bool HtmlDocument::IsHidden(int e, bool markedHidden) const { return IsUnrendered(At(e).node, markedHidden); }

std::string HtmlDocument::Title() const {
    for (const Element& el : elements_) {
        if (!IsHtml(el.node, GUMBO_TAG_TITLE)) continue;
        TextBuilder b;
        const GumboVector& children = el.node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                b.Text(child->v.text.text, std::char_traits<char>::length(child->v.text.text));
        }
        return b.Take();
    }
    return std::string();
}

std::string HtmlDocument::InnerText(int e, const TextOptions& options) const {
    TextBuilder b;
    struct Frame {
        const GumboNode* node;
        std::size_t next;
        bool sawCell;  // a cell child has been met (rows only)
    };
    int pre = 0;
    // Kept between calls: a page asks for the text of thousands of small cells.
    thread_local std::vector<Frame> stack;
    stack.clear();
    stack.push_back({At(e).node, 0, false});
    if (IsPreformatted(stack.back().node)) ++pre;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const GumboVector& children = f.node->v.element.children;
        if (f.node->type != GUMBO_NODE_ELEMENT || f.next >= children.length) {
            const GumboNode* done = f.node;
            stack.pop_back();
            if (stack.empty()) break;
            if (pre > 0 && IsPreformatted(done)) --pre;
            if (IsCellNode(done)) b.CellEnd();
            else if (IsBlock(done)) b.Boundary();
            continue;
        }
        auto* child = static_cast<const GumboNode*>(children.data[f.next++]);
        switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: {
                const GumboText& t = child->v.text;
                std::size_t n = std::char_traits<char>::length(t.text);
                if (pre > 0) b.PreText(t.text, n);
                else b.Text(t.text, n);
                break;
            }
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                if (IsUnrendered(child, options.markedHidden)) break;
                if (IsHtml(child, GUMBO_TAG_BR)) {
                    b.Break();
                    break;
                }
                if (options.imageAlt && IsHtml(child, GUMBO_TAG_IMG)) {
                    if (const char* alt = Attribute(child, "alt")) b.Text(alt, std::strlen(alt));
                    break;
                }
                if (IsCellNode(child)) {
                    b.CellStart(!f.sawCell);
                    f.sawCell = true;
                } else if (IsBlock(child)) {
                    b.Boundary();
                }
                if (IsPreformatted(child)) ++pre;
                stack.push_back({child, 0, false});
                break;
            }
            default:
                break;
        }
    }
    return b.Take();
}

}  // namespace tessellan
