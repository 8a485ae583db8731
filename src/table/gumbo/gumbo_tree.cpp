#include "table/gumbo/gumbo_tree.h"

#include <gumbo.h>

#include <cstring>
#include <string>
#include <vector>

#include "table/gumbo/parse_arena.h"

namespace tessellan {

namespace {

HtmlTag TagOf(const GumboNode* n) {
    const GumboElement& e = n->v.element;
    if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return HtmlTag::Foreign;
    if (e.tag != GUMBO_TAG_UNKNOWN) return TagFromName(gumbo_normalized_tagname(e.tag));
    // A tag gumbo does not know: its name as written, in lower case.
    GumboStringPiece name = e.original_tag;
    gumbo_tag_from_original_text(&name);
    std::string lower(name.data ? name.data : "", name.length);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return TagFromName(lower);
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

bool ParsersMayDiffer(std::string_view utf8) {
    std::string storage;
    if (ParseWithMyHtml(ParserInput(utf8, storage)).nestingCapped) return true;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t at = utf8.find("</"); at != std::string_view::npos; at = utf8.find("</", at + 2)) {
        std::size_t end = at + 2;
        if (end >= utf8.size() || !alpha(utf8[end])) continue;
        while (end < utf8.size() && !std::strchr(" \t\n\f\r/>", utf8[end])) ++end;
        if (gumbo_tagn_enum(utf8.data() + at + 2, static_cast<unsigned>(end - at - 2)) == GUMBO_TAG_UNKNOWN)
            return true;
    }
    return false;
}

std::unique_ptr<HtmlDocument> ParseDocumentWithGumbo(std::string_view utf8) {
    std::string storage;
    return std::make_unique<HtmlDocument>(ParseWithGumbo(ParserInput(utf8, storage)));
}

}  // namespace tessellan
