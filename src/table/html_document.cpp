#include "table/html_document.h"

#include <algorithm>
#include <utility>

#include "table/myhtml/myhtml_tree.h"
#include "text/ascii.h"

namespace tessellan {

namespace {

using Node = HtmlTree::Node;

HtmlKind KindOf(HtmlTag tag) {
    switch (tag) {
        case HtmlTag::Table: return HtmlKind::Table;
        case HtmlTag::Td:
        case HtmlTag::Th: return HtmlKind::Cell;
        case HtmlTag::Ul:
        case HtmlTag::Ol:
        case HtmlTag::Dl:
        case HtmlTag::Dir:
        case HtmlTag::Menu: return HtmlKind::List;
        case HtmlTag::Li:
        case HtmlTag::Dd: return HtmlKind::ListItem;
        case HtmlTag::Dt: return HtmlKind::Term;
        case HtmlTag::P:
        case HtmlTag::H1:
        case HtmlTag::H2:
        case HtmlTag::H3:
        case HtmlTag::H4:
        case HtmlTag::H5:
        case HtmlTag::H6: return HtmlKind::Paragraph;
        default: return HtmlKind::Other;
    }
}

// Whether an inline style declares display:none (spaces and case ignored).
bool HidesElement(std::string_view style) {
    std::string compact;
    for (char c : style) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
        compact += AsciiLower(c);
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

// Elements whose content is never rendered.
bool IsUnrendered(const HtmlTree& tree, const Node& n) {
    switch (n.tag) {
        case HtmlTag::Script:
        case HtmlTag::Style:
        case HtmlTag::Template:
        case HtmlTag::Noscript:
        case HtmlTag::Head:
        case HtmlTag::Title:
        case HtmlTag::Iframe:
        case HtmlTag::Noframes:
        case HtmlTag::Noembed:
        case HtmlTag::Rp:  // ruby fallback parentheses, hidden where ruby is drawn
            return true;
        case HtmlTag::Foreign:
            return false;
        default:
            break;
    }
    // The hidden attribute hides an element as the browser's own style sheet
    // does; an inline style can hide it too (style sheets are not read).
    if (n.count == 0) return false;
    if (tree.AttributeValue(n, "hidden")) return true;
    std::optional<std::string_view> style = tree.AttributeValue(n, "style");
    return style && HidesElement(*style);
}

// Elements whose content is never rendered, the browser's mark included when
// markedHidden.
bool IsUnrendered(const HtmlTree& tree, const Node& n, bool markedHidden) {
    if (markedHidden && n.count > 0 && tree.AttributeValue(n, kHiddenMark)) return true;
    return IsUnrendered(tree, n);
}

// Blocks that write a record of their own in the extended reading when they
// hold only text and inline elements.
bool IsTextBlockTag(HtmlTag tag) {
    using T = HtmlTag;
    switch (tag) {
        case T::Div: case T::Section: case T::Article: case T::Header: case T::Footer: case T::Nav:
        case T::Aside: case T::Main: case T::Center: case T::Address: case T::Blockquote:
        case T::Figcaption: case T::Caption: case T::Summary: case T::Legend:
            return true;
        default:
            return false;
    }
}

// Elements that make a block box: their start and end are line boundaries.
bool IsBlock(HtmlTag tag) {
    using T = HtmlTag;
    switch (tag) {
        case T::Html: case T::Body: case T::P: case T::Div:
        case T::Li: case T::Dd: case T::Dt: case T::Dl:
        case T::Ul: case T::Ol: case T::Dir: case T::Menu:
        case T::H1: case T::H2: case T::H3: case T::H4:
        case T::H5: case T::H6: case T::Hgroup:
        case T::Table: case T::Caption: case T::Thead:
        case T::Tbody: case T::Tfoot: case T::Tr:
        case T::Pre: case T::Listing: case T::Xmp: case T::Plaintext:
        case T::Blockquote: case T::Address: case T::Form: case T::Hr:
        case T::Section: case T::Article: case T::Header:
        case T::Footer: case T::Nav: case T::Aside: case T::Main:
        case T::Center: case T::Fieldset: case T::Legend:
        case T::Figure: case T::Figcaption: case T::Details:
        case T::Summary: case T::Frameset: case T::Multicol:
        case T::Option: case T::Optgroup:  // one line per choice of a list box
            return true;
        default:
            return false;
    }
}

// Elements that keep their white space and line ends as written.
bool IsPreformatted(HtmlTag tag) {
    switch (tag) {
        case HtmlTag::Pre: case HtmlTag::Textarea: case HtmlTag::Listing:
        case HtmlTag::Xmp: case HtmlTag::Plaintext:
            return true;
        default:
            return false;
    }
}

bool IsCell(HtmlTag tag) { return tag == HtmlTag::Td || tag == HtmlTag::Th; }

// A span attribute read as a non-negative integer (leading white space, an
// optional '+', digits; "2.5" reads 2); 1 when absent, unreadable or 0.
int ReadSpanValue(std::optional<std::string_view> attribute, int cap) {
    if (!attribute) return 1;
    std::string_view s = *attribute;
    std::size_t p = 0;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\f' || s[p] == '\r')) ++p;
    if (p < s.size() && s[p] == '+') ++p;
    long long v = 0;
    bool digits = false;
    for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
        digits = true;
        if (v <= cap) v = v * 10 + (s[p] - '0');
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
        auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f'; };
        for (std::size_t i = 0; i < n;) {
            if (isSpace(s[i])) {
                if (!lineStart_) space_ = true;
                ++i;
                continue;
            }
            // A run of other characters goes in at once.
            std::size_t end = i + 1;
            while (end < n && !isSpace(s[end])) ++end;
            Flush();
            if (space_) text_ += ' ';
            space_ = false;
            text_.append(s + i, end - i);
            lineStart_ = false;
            i = end;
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

HtmlDocument::HtmlDocument(std::string_view utf8) : HtmlDocument([utf8] {
    std::string storage;
    return ParseWithMyHtml(ParserInput(utf8, storage));
}()) {}

HtmlDocument::HtmlDocument(HtmlTree tree) : tree_(std::move(tree)) {
    // Element numbers in document order; an element's end is known once the
    // walk passes its last node.
    struct Open {
        std::uint32_t nodeEnd;
        int element;
        bool noscript;  // inside a NOSCRIPT (or one itself)
        bool block;     // a block element lies inside
    };
    std::vector<Open> open;
    const std::vector<Node>& nodes = tree_.nodes;
    for (std::uint32_t i = 0; i <= nodes.size(); ++i) {
        while (!open.empty() && (i == nodes.size() || open.back().nodeEnd <= i)) {
            const Open done = open.back();
            open.pop_back();
            Element& el = elements_[static_cast<std::size_t>(done.element)];
            el.end = ElementCount();
            if (el.kind == HtmlKind::Other && !done.noscript && !done.block && IsTextBlockTag(el.tag))
                el.kind = HtmlKind::TextBlock;
            if (!open.empty() && (done.block || IsBlock(el.tag) || IsCell(el.tag))) open.back().block = true;
        }
        if (i == nodes.size()) break;
        const Node& n = nodes[i];
        if (n.type != HtmlTree::NodeType::Element) continue;
        // What a NOSCRIPT holds is shown only where scripts are off; the
        // browser runs them, so none of it is read.
        const bool noscript = (!open.empty() && open.back().noscript) || n.tag == HtmlTag::Noscript;
        HtmlKind kind = noscript ? HtmlKind::Other : KindOf(n.tag);
        open.push_back({n.end, ElementCount(), noscript, false});
        elements_.push_back({i, 0, tableCount_, kind, n.tag});
        if (kind == HtmlKind::Table) ++tableCount_;
    }
}

HtmlDocument::~HtmlDocument() = default;

std::vector<int> HtmlDocument::Rows(int table) const {
    std::vector<int> head, body, foot;
    auto isTag = [&](int e, HtmlTag tag) { return At(e).tag == tag; };
    auto addRowsOf = [&](int group, std::vector<int>& to) {
        for (int e = group + 1; e < At(group).end; e = At(e).end)
            if (isTag(e, HtmlTag::Tr)) to.push_back(e);
    };
    for (int e = table + 1; e < At(table).end; e = At(e).end) {
        if (isTag(e, HtmlTag::Tr)) body.push_back(e);
        else if (isTag(e, HtmlTag::Tbody)) addRowsOf(e, body);
        else if (isTag(e, HtmlTag::Thead)) addRowsOf(e, head);
        else if (isTag(e, HtmlTag::Tfoot)) addRowsOf(e, foot);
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

int HtmlDocument::ReadSpan(int cell, std::string_view name, int cap) const {
    return ReadSpanValue(tree_.AttributeValue(tree_.nodes[At(cell).node], name), cap);
}

int HtmlDocument::RowSpan(int cell) const { return ReadSpan(cell, "rowspan", 65534); }

int HtmlDocument::ColSpan(int cell) const { return ReadSpan(cell, "colspan", 1000); }

bool HtmlDocument::ContainsTable(int e) const {
    return TablesBefore(At(e).end) > TablesBefore(e + 1);
}

bool HtmlDocument::IsHidden(int e, bool markedHidden) const {
    return IsUnrendered(tree_, tree_.nodes[At(e).node], markedHidden);
}

std::string HtmlDocument::Title() const {
    for (const Element& el : elements_) {
        if (el.tag != HtmlTag::Title) continue;
        TextBuilder b;
        const Node& title = tree_.nodes[el.node];
        for (std::uint32_t i = el.node + 1; i < title.end; ++i) {
            const Node& n = tree_.nodes[i];
            if (n.type != HtmlTree::NodeType::Text) continue;
            std::string_view t = tree_.Text(n);
            b.Text(t.data(), t.size());
        }
        return b.Take();
    }
    return std::string();
}

PageLinks HtmlDocument::Links() const {
    PageLinks links;
    bool haveBase = false;
    for (const Element& el : elements_) {
        if (el.tag != HtmlTag::A && el.tag != HtmlTag::Area && el.tag != HtmlTag::Base) continue;
        const std::optional<std::string_view> href = tree_.AttributeValue(tree_.nodes[el.node], "href");
        if (!href) continue;
        if (el.tag != HtmlTag::Base) links.hrefs.emplace_back(*href);
        else if (!haveBase) links.base = std::string(*href);
        haveBase = haveBase || el.tag == HtmlTag::Base;
    }
    return links;
}

std::string HtmlDocument::InnerText(int e, const TextOptions& options) const {
    TextBuilder b;
    struct Frame {
        std::uint32_t end;  // one past the element's last node
        HtmlTag tag;
        bool sawCell;  // a cell child has been met (rows only)
    };
    const std::vector<Node>& nodes = tree_.nodes;
    int pre = 0;
    // Kept between calls: a page asks for the text of thousands of small cells.
    thread_local std::vector<Frame> stack;
    stack.clear();
    const Node& root = nodes[At(e).node];
    stack.push_back({root.end, root.tag, false});
    if (IsPreformatted(root.tag)) ++pre;
    for (std::uint32_t i = At(e).node + 1;;) {
        // Close every element that ends here.
        while (i >= stack.back().end) {
            Frame done = stack.back();
            stack.pop_back();
            if (stack.empty()) return b.Take();
            if (pre > 0 && IsPreformatted(done.tag)) --pre;
            if (IsCell(done.tag)) b.CellEnd();
            else if (IsBlock(done.tag)) b.Boundary();
        }
        const Node& n = nodes[i];
        if (n.type == HtmlTree::NodeType::Text) {
            std::string_view t = tree_.Text(n);
            if (pre > 0) b.PreText(t.data(), t.size());
            else b.Text(t.data(), t.size());
            ++i;
            continue;
        }
        if (IsUnrendered(tree_, n, options.markedHidden)) {
            i = n.end;
            continue;
        }
        if (n.tag == HtmlTag::Br) {
            b.Break();
            i = n.end;
            continue;
        }
        if (options.imageAlt && n.tag == HtmlTag::Img) {
            if (std::optional<std::string_view> alt = tree_.AttributeValue(n, "alt")) b.Text(alt->data(), alt->size());
            i = n.end;
            continue;
        }
        if (IsCell(n.tag)) {
            b.CellStart(!stack.back().sawCell);
            stack.back().sawCell = true;
        } else if (IsBlock(n.tag)) {
            b.Boundary();
        }
        if (IsPreformatted(n.tag)) ++pre;
        stack.push_back({n.end, n.tag, false});
        ++i;
    }
}

}  // namespace tessellan
