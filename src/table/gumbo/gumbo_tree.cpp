#include "table/gumbo/gumbo_tree.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// The texts of a tree as compared past the bound on formatting elements: in
// document order, without spaces, tabs and line breaks, all but those of
// STYLE, SCRIPT and TEMPLATE elements, which come apart, each element's text
// as one, sorted.
std::pair<std::string, std::vector<std::string>> TextsPastFormattingBound(const HtmlTree& t) {
    std::pair<std::string, std::vector<std::string>> texts;
    std::uint32_t rawEnd = 0;  // the end of the STYLE, SCRIPT or TEMPLATE element the walk is in
    for (std::uint32_t i = 0; i < t.nodes.size(); ++i) {
        const HtmlTree::Node& n = t.nodes[i];
        if (n.type == HtmlTree::NodeType::Element) {
            if (i >= rawEnd && (n.tag == HtmlTag::Style || n.tag == HtmlTag::Script || n.tag == HtmlTag::Template)) {
                rawEnd = n.end;
                texts.second.emplace_back();
            }
            continue;
        }
        if (i < rawEnd) {
            texts.second.back() += t.Text(n);
            continue;
        }
        for (const char c : t.Text(n))
            if (!std::strchr(" \t\n\f\r", c) || c == '\0') texts.first += c;
    }
    std::sort(texts.second.begin(), texts.second.end());
    return texts;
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
    // Formatting elements closed at the bound may be re-opened fewer times
    // than gumbo re-opens them: only the text is the same. Where closing them
    // leaves a table's row or body the current element, a text of spaces
    // alone goes into the table (after its cells), and so do a STYLE, SCRIPT
    // or TEMPLATE element, where gumbo keeps them in the element the page
    // opened last: the texts are compared without spaces, those elements'
    // texts apart from the rest and in any order.
    if (mine.formattingCapped) return TextsPastFormattingBound(mine) == TextsPastFormattingBound(gumbo);
    // Gumbo re-opens no formatting element for a text of spaces alone in an
    // element moved out of a table, so its elements nest otherwise from
    // there: the texts, spaces too, stand in the same order.
    if (mine.tableSpaceReopened) return AllText(mine) == AllText(gumbo);
    if (!mine.nestingCapped) return SameTree(mine, gumbo);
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

std::string GumboInput(std::string_view input, const MyHtmlTokenNotes& notes) {
    auto unknown = [](const std::string& name) {
        return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size())) == GUMBO_TAG_UNKNOWN;
    };
    std::string out;
    out.reserve(input.size());
    std::size_t copied = 0;
    auto copyTo = [&](std::size_t begin, std::size_t end) {
        if (begin < copied || end <= begin || end > input.size()) return false;
        out.append(input.substr(copied, begin - copied));
        copied = end;
        return true;
    };
    const std::vector<EndTagClosing>& endTags = notes.endTags;
    const std::vector<std::pair<std::size_t, std::size_t>>& names = notes.repeatedNames;
    for (std::size_t e = 0, n = 0; e < endTags.size() || n < names.size();) {
        if (n < names.size() && (e == endTags.size() || names[n].first < endTags[e].begin)) {
            // Gumbo joins an attribute name given again without a value to
            // the name after it ("<p a b a c>" gives it "ac"); the tree
            // leaves the repeat out, and so does gumbo's text (a space keeps
            // a '/' before it from closing the tag).
            if (copyTo(names[n].first, names[n].second)) out += ' ';
            ++n;
            continue;
        }
        const EndTagClosing& c = endTags[e++];
        // One before anything else of the page closes nothing for gumbo too,
        // and a comment there would let a doctype after it count.
        if (!unknown(c.name) || c.first || !copyTo(c.begin, c.end)) continue;
        // Gumbo closes, for the end tag of an element it does not know, the
        // innermost element it does not know, whatever its name: an end tag
        // for each such element MyHTML closed, innermost first, closes the
        // same ones.
        if (c.closed.empty()) {
            // Where MyHTML closed none, an empty comment: like the end tag,
            // it ends a text in a table (a text of spaces alone stays in the
            // table) and keeps the texts around it apart ("<</x>b").
            out += "<!---->";
        }
        for (const std::string& closed : c.closed)
            if (unknown(closed)) out += "</" + closed + ">";
    }
    out.append(input.substr(copied));
    return out;
}

std::string GumboInput(std::string_view input) {
    MyHtmlTokenNotes notes;
    ParseWithMyHtml(input, 0, notes);
    return GumboInput(input, notes);
}

std::unique_ptr<HtmlDocument> ParseDocumentWithGumbo(std::string_view utf8) {
    std::string storage;
    return std::make_unique<HtmlDocument>(ParseWithGumbo(ParserInput(utf8, storage)));
}

}  // namespace tessellan
