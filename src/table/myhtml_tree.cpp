// The page's tree from MyHTML: parsed in one thread, walked once into an
// HtmlTree, then freed.
#include <myhtml/api.h>

#include <array>
#include <memory>

#include "table/html_tree.h"

namespace tessellan {

namespace {

struct MyHtmlFree {
    void operator()(myhtml_t* p) const { myhtml_destroy(p); }
    void operator()(myhtml_tree_t* p) const { myhtml_tree_destroy(p); }
};

// The parser's tables and a tree, made once per thread and used by every parse
// on it: a cleaned tree keeps its memory, so the next page is built in memory
// already mapped instead of faulting every page of it in again.
struct ThreadParser {
    std::unique_ptr<myhtml_t, MyHtmlFree> parser;
    std::unique_ptr<myhtml_tree_t, MyHtmlFree> tree;
    bool used = false;
};

ThreadParser& Parser() {
    thread_local ThreadParser p;
    if (!p.parser) {
        p.parser.reset(myhtml_create());
        if (p.parser && myhtml_init(p.parser.get(), MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) != MyHTML_STATUS_OK)
            p.parser.reset();
    }
    return p;
}

// After a page larger than this the tree's memory is given back.
constexpr std::size_t kKeepTreeBelow = 2u << 20;

std::string_view TagName(myhtml_tree_t* tree, myhtml_tag_id_t id) {
    std::size_t size = 0;
    const char* name = myhtml_tag_name_by_id(tree, id, &size);
    return name ? std::string_view(name, size) : std::string_view();
}

HtmlTag TagOf(myhtml_tree_t* tree, myhtml_tree_node_t* node) {
    if (myhtml_node_namespace(node) != MyHTML_NAMESPACE_HTML) return HtmlTag::Foreign;
    myhtml_tag_id_t id = myhtml_node_tag_id(node);
    // MyHTML's own tags have fixed ids; others (MULTICOL among them) are numbered per tree.
    if (id >= MyHTML_TAG_LAST_ENTRY) return TagFromName(TagName(tree, id));
    static const std::array<HtmlTag, MyHTML_TAG_LAST_ENTRY> kTags = [tree] {
        std::array<HtmlTag, MyHTML_TAG_LAST_ENTRY> tags{};
        for (myhtml_tag_id_t i = 0; i < MyHTML_TAG_LAST_ENTRY; ++i) tags[i] = TagFromName(TagName(tree, i));
        return tags;
    }();
    return kTags[id];
}

}  // namespace

HtmlTree ParseWithMyHtml(std::string_view utf8) {
    HtmlTreeBuilder builder;
    ThreadParser& p = Parser();
    if (!p.parser) return builder.Finish();
    if (p.tree && p.used) myhtml_tree_clean(p.tree.get());
    if (!p.tree) {
        p.tree.reset(myhtml_tree_create());
        if (p.tree && myhtml_tree_init(p.tree.get(), p.parser.get()) != MyHTML_STATUS_OK) p.tree.reset();
        if (!p.tree) return builder.Finish();
    }
    p.used = true;
    myhtml_tree_t* tree = p.tree.get();
    struct Release {
        ThreadParser& p;
        bool large;
        ~Release() {
            if (large) p.tree.reset();
        }
    } release{p, utf8.size() >= kKeepTreeBelow};
    // The text is UTF-8 already: MyHTML's own charset detection stays off.
    myhtml_encoding_set(tree, MyENCODING_UTF_8);
    if (myhtml_parse_single(tree, MyENCODING_UTF_8, utf8.data(), utf8.size()) != MyHTML_STATUS_OK)
        return builder.Finish();

    // Pre-order walk by sibling and parent links: no recursion, however deep the page.
    myhtml_tree_node_t* document = myhtml_tree_get_document(tree);
    myhtml_tree_node_t* node = document ? myhtml_node_child(document) : nullptr;
    while (node) {
        myhtml_tag_id_t id = myhtml_node_tag_id(node);
        bool descend = false;
        if (id == MyHTML_TAG__TEXT) {
            std::size_t size = 0;
            const char* text = myhtml_node_text(node, &size);
            if (text) builder.Text({text, size});
        } else if (id != MyHTML_TAG__COMMENT && id != MyHTML_TAG__DOCTYPE && id != MyHTML_TAG__UNDEF) {
            descend = builder.Open(TagOf(tree, node));
            for (myhtml_tree_attr_t* a = myhtml_node_attribute_first(node); a; a = myhtml_attribute_next(a)) {
                std::size_t nameSize = 0, valueSize = 0;
                const char* name = myhtml_attribute_key(a, &nameSize);
                const char* value = myhtml_attribute_value(a, &valueSize);
                builder.Attribute({name ? name : "", name ? nameSize : 0}, {value ? value : "", value ? valueSize : 0});
            }
            if (descend && myhtml_node_child(node)) {
                node = myhtml_node_child(node);
                continue;
            }
            builder.Close();
        }
        // Up to the next sibling, closing every element left on the way.
        while (!myhtml_node_next(node)) {
            node = myhtml_node_parent(node);
            if (!node || node == document) break;
            builder.Close();
        }
        node = (node && node != document) ? myhtml_node_next(node) : nullptr;
    }
    return builder.Finish();
}

}  // namespace tessellan
