#include "table/gumbo/gumbo_tree.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "table/gumbo/parse_arena.h"
#include "table/myhtml/myhtml_tree.h"
#include "text/ascii.h"

namespace tessellan {

namespace {

HtmlTag TagOf(const GumboNode* n) {
    const GumboElement& e = n->v.element;
    if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return HtmlTag::Foreign;
    if (e.tag != GUMBO_TAG_UNKNOWN) return TagFromName(gumbo_normalized_tagname(e.tag));
    // A tag gumbo does not know: its name as written, in lower case.
    GumboStringPiece name = e.original_tag;
    gumbo_tag_from_original_text(&name);
    return TagFromName(AsciiLowerCase({name.data ? name.data : "", name.length}));
}

}  // namespace

HtmlTree ParseWithGumbo(std::string_view utf8) {
    ParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    arena.Install(options);
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());

    HtmlTreeBuilder builder;
    // Pre-order walk without recursion: deeply nested pages must not exhaust the stack.
    struct Frame {
        const GumboVector* children;
        unsigned next;
    };
    std::vector<Frame> stack{{&output->document->v.document.children, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.children->length) {
            stack.pop_back();
            if (!stack.empty()) builder.Close();
            continue;
        }
        auto* child = static_cast<const GumboNode*>(f.children->data[f.next++]);
        switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                builder.Text(child->v.text.text);
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                bool descend = builder.Open(TagOf(child));
                const GumboVector& attrs = child->v.element.attributes;
                for (unsigned i = 0; i < attrs.length; ++i) {
                    auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
                    builder.Attribute(a->name, a->value);
                }
                // A template's children are its content, not the document's.
                if (descend && child->type == GUMBO_NODE_ELEMENT) stack.push_back({&child->v.element.children, 0});
                else builder.Close();
                break;
            }
            default:
                break;
        }
    }
    return builder.Finish();
}

namespace {

// The depth of every node (1 for a child of the document), in document order.
std::vector<std::uint32_t> NodeDepths(const HtmlTree& t) {
    std::vector<std::uint32_t> depths(t.nodes.size());
    std::vector<std::uint32_t> ends;  // the ends of the elements open at a node
    for (std::uint32_t i = 0; i < t.nodes.size(); ++i) {
        while (!ends.empty() && ends.back() <= i) ends.pop_back();
        depths[i] = static_cast<std::uint32_t>(ends.size()) + 1;
        if (t.nodes[i].type == HtmlTree::NodeType::Element) ends.push_back(t.nodes[i].end);
    }
    return depths;
}

// Every text of the tree, in document order, as one.
std::string AllText(const HtmlTree& t) {
    std::string out;
    for (const HtmlTree::Node& n : t.nodes)
        if (n.type == HtmlTree::NodeType::Text) out += t.Text(n);
    return out;
}

// A node of a tree as the comparison sees it: its depth, and a text with the
// texts right after it beside it (the parsers may split a text in two where
// they drop a tag between, or a character: it reads the same).
struct Item {
    std::uint32_t depth;
    std::uint32_t node;
    std::string text;
};

std::vector<Item> Items(const HtmlTree& t) {
    const std::vector<std::uint32_t> depths = NodeDepths(t);
    std::vector<Item> items;
    items.reserve(t.nodes.size());
    for (std::uint32_t i = 0; i < t.nodes.size(); ++i) {
        const HtmlTree::Node& n = t.nodes[i];
        if (n.type == HtmlTree::NodeType::Text && i > 0 && t.nodes[i - 1].type == HtmlTree::NodeType::Text &&
            depths[i - 1] == depths[i]) {
            items.back().text += t.Text(n);
            continue;
        }
        items.push_back({depths[i], i, n.type == HtmlTree::NodeType::Text ? std::string(t.Text(n)) : std::string()});
    }
    return items;
}

}  // namespace

bool SameTreeAsGumbo(const HtmlTree& mine, const HtmlTree& gumbo) {
    if (!mine.nestingCapped) return SameTree(mine, gumbo);
    // Formatting elements closed at the bound may be re-opened fewer times
    // than gumbo re-opens them: only the text is the same.
    if (mine.formattingCapped) return AllText(mine) == AllText(gumbo);
    // Everything the page held before the first element closed early at the
    // bound was built alike by both. After it the trees rightly differ where
    // the bound reaches: what the page puts into an element closed early goes
    // beside it, and with it gone the rules that close elements ("<li>",
    // "<div>" closing an open P, end tags) reach past it to its ancestors,
    // as far as the nearest one they never cross (a table cell, a table, a
    // caption, a template, the body, the root). From there up the trees are
    // compared to the end of the page. The depth is the element's place in
    // the tree, not the number of elements open when it was closed: tables,
    // which the bound never closes, nest on past it, and an element moved out
    // of a table stands beside the table.
    const std::vector<Item> a = Items(mine), b = Items(gumbo);
    std::size_t first = a.size();
    std::uint32_t compared = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> barriers;  // (end, depth) of the enclosing ones
    for (std::size_t k = 0; k < a.size(); ++k) {
        const HtmlTree::Node& n = mine.nodes[a[k].node];
        while (!barriers.empty() && barriers.back().first <= a[k].node) barriers.pop_back();
        if (n.closedEarly) {
            first = std::min(first, k);
            compared = std::min(compared, barriers.empty() ? 0u : barriers.back().second);
        }
        if (n.type != HtmlTree::NodeType::Element) continue;
        switch (n.tag) {
            case HtmlTag::Html: case HtmlTag::Body: case HtmlTag::Table: case HtmlTag::Td: case HtmlTag::Th:
            case HtmlTag::Caption: case HtmlTag::Template:
                barriers.emplace_back(n.end, a[k].depth);
                break;
            default:
                break;
        }
    }
    auto same = [&](const Item& x, const Item& y) {
        if (x.depth != y.depth) return false;
        const HtmlTree::Node &p = mine.nodes[x.node], &q = gumbo.nodes[y.node];
        if (p.type == HtmlTree::NodeType::Text) return q.type == HtmlTree::NodeType::Text && x.text == y.text;
        return SameNode(mine, p, gumbo, q);
    };
    if (first > b.size()) return false;
    for (std::size_t k = 0; k < first; ++k)
        if (!same(a[k], b[k])) return false;
    std::size_t i = first, j = first;
    for (;;) {
        while (i < a.size() && a[i].depth > compared) ++i;
        while (j < b.size() && b[j].depth > compared) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (!same(a[i], b[j])) return false;
        ++i;
        ++j;
    }
}

namespace {

// Where the text of a raw-text element opened before from ends: at its end
// tag, which is "</" and its name in any letter case followed by a space, '/'
// or '>' ("</xmp$" is text); the end of the page when none follows.
std::size_t RawTextEnd(std::string_view s, std::size_t from, const std::string& name) {
    for (std::size_t at = s.find("</", from); at != std::string_view::npos; at = s.find("</", at + 2)) {
        const std::size_t after = at + 2 + name.size();
        if (after < s.size() && s[after] != '\0' && AsciiLowerCase(s.substr(at + 2, name.size())) == name &&
            std::strchr(" \t\n\f\r/>", s[after]))
            return at;
    }
    return s.size();
}

}  // namespace

std::string WithoutStrayUnknownEndTags(std::string_view utf8) {
    // Elements whose content is text up to their own end tag (NOSCRIPT too, as
    // both parsers run with scripts on): no tag inside counts.
    static const char* const kRawText[] = {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                                           "noframes", "plaintext", "noscript"};
    std::string out;
    out.reserve(utf8.size());
    std::vector<std::string> open;  // unknown elements open, innermost last
    // As the markup is mended for MyHTML: in SVG and MathML (up to a tag that
    // ends them) a TITLE or STYLE holds markup, and in a SELECT only a SCRIPT
    // holds raw text (TEXTAREA, INPUT and KEYGEN close the SELECT).
    int foreign = 0;
    bool inSelect = false;
    std::size_t copied = 0;
    std::size_t at = 0;
    // Past the '>' that ends a tag whose attributes start at from: a '>'
    // inside a quoted value does not end it.
    auto tagEnd = [&](std::size_t k) {
        while (k < utf8.size() && utf8[k] != '>') {
            if (utf8[k++] != '=') continue;
            while (k < utf8.size() && std::strchr(" \t\n\f\r", utf8[k]) && utf8[k] != '\0') ++k;
            if (k < utf8.size() && (utf8[k] == '"' || utf8[k] == '\'')) {
                const std::size_t close = utf8.find(utf8[k], k + 1);
                k = close == std::string_view::npos ? utf8.size() : close + 1;
            }
        }
        return k < utf8.size() ? k + 1 : utf8.size();
    };
    // Past the '>' that ends a comment-like markup ("<!...>", "<?...>", or
    // "</" not followed by a letter): no tag inside counts.
    auto bogusEnd = [&](std::size_t from) {
        const std::size_t end = utf8.find('>', from);
        return end == std::string_view::npos ? utf8.size() : end + 1;
    };
    while ((at = utf8.find('<', at)) != std::string_view::npos) {
        if (utf8.compare(at, 4, "<!--") == 0) {
            // "<!-->" and "<!--->" end at once.
            std::size_t end = at + 4;
            if (utf8.compare(end, 1, ">") == 0) end += 1;
            else if (utf8.compare(end, 2, "->") == 0) end += 2;
            else end = std::min(utf8.size(), utf8.find("-->", end) == std::string_view::npos ? utf8.size()
                                                                                          : utf8.find("-->", end) + 3);
            at = end;
            continue;
        }
        const bool endTag = at + 1 < utf8.size() && utf8[at + 1] == '/';
        const std::size_t nameStart = at + (endTag ? 2 : 1);
        if (nameStart < utf8.size() && (utf8[at + 1] == '!' || utf8[at + 1] == '?' ||
                                        (endTag && !IsAsciiAlpha(utf8[nameStart]) && utf8[nameStart] != '>'))) {
            at = bogusEnd(at + 2);
            continue;
        }
        if (nameStart >= utf8.size() || !IsAsciiAlpha(utf8[nameStart])) {
            ++at;
            continue;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < utf8.size() && !std::strchr(" \t\n\f\r/>", utf8[nameEnd])) ++nameEnd;
        const std::string name = AsciiLowerCase(utf8.substr(nameStart, nameEnd - nameStart));
        const std::size_t end = tagEnd(nameEnd);
        const bool known = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size())) != GUMBO_TAG_UNKNOWN;
        const bool selfClosing = end >= 2 && utf8[end - 2] == '/';
        if (foreign > 0 && BreaksOutOfForeignContent(name, endTag, utf8.substr(nameEnd, end - nameEnd))) foreign = 0;
        if (name == "svg" || name == "math") {
            if (endTag) foreign = std::max(0, foreign - 1);
            else if (!selfClosing) ++foreign;
        } else if (name == "select") {
            inSelect = !endTag;
        } else if (!endTag && (name == "textarea" || name == "input" || name == "keygen")) {
            inSelect = false;
        }
        if (!endTag) {
            if (foreign == 0 && (!inSelect || name == "script") &&
                std::find(std::begin(kRawText), std::end(kRawText), name) != std::end(kRawText)) {
                // Its text is left as it is, up to its own end tag (none for
                // PLAINTEXT: the rest of the page is its text).
                at = name == "plaintext" ? utf8.size() : RawTextEnd(utf8, end, name);
                continue;
            }
            if (!known && !selfClosing) open.push_back(name);
        } else if (!known) {
            // The end tag of an unknown element closes that element only; one
            // that closes nothing of its name is left out for gumbo, which
            // would let it close any other unknown element.
            const auto it = std::find(open.rbegin(), open.rend(), name);
            if (it == open.rend()) {
                out.append(utf8.substr(copied, at - copied));
                copied = end;
            } else {
                open.erase(std::prev(it.base()), open.end());
            }
        }
        at = end;
    }
    out.append(utf8.substr(copied));
    return out;
}

std::unique_ptr<HtmlDocument> ParseDocumentWithGumbo(std::string_view utf8) {
    std::string storage;
    return std::make_unique<HtmlDocument>(ParseWithGumbo(ParserInput(utf8, storage)));
}

}  // namespace tessellan
