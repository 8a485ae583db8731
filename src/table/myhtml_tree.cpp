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

// The parser's tables, made once per thread and used by every parse on it.
myhtml_t* Parser() {
    thread_local std::unique_ptr<myhtml_t, MyHtmlFree> parser = [] {
        myhtml_t* p = myhtml_create();
        if (p && myhtml_init(p, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) != MyHTML_STATUS_OK) {
            myhtml_destroy(p);
            p = nullptr;
        }
        return std::unique_ptr<myhtml_t, MyHtmlFree>(p);
    }();
    return parser.get();
}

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
    myhtml_t* parser = Parser();
    std::unique_ptr<myhtml_tree_t, MyHtmlFree> tree(myhtml_tree_create());
    if (!parser || !tree || myhtml_tree_init(tree.get(), parser) != MyHTML_STATUS_OK) return builder.Finish();
    // The text is UTF-8 already: MyHTML's own charset detection stays off.
    myhtml_encoding_set(tree.get(), MyENCODING_UTF_8);
    if (myhtml_parse_single(tree.get(), MyENCODING_UTF_8, utf8.data(), utf8.size()) != MyHTML_STATUS_OK)
        return builder.Finish();

    // Pre-order walk by sibling and parent links: no recursion, however deep the page.
    myhtml_tree_node_t* document = myhtml_tree_get_document(tree.get());
    myhtml_tree_node_t* node = document ? myhtml_node_child(document) : nullptr;
    while (node) {
        myhtml_tag_id_t id = myhtml_node_tag_id(node);
        bool descend = false;
        if (id == MyHTML_TAG__TEXT) {
            std::size_t size = 0;
            const char* text = myhtml_node_text(node, &size);
            if (text) builder.Text({text, size});
        } else if (id != MyHTML_TAG__COMMENT && id != MyHTML_TAG__DOCTYPE && id != MyHTML_TAG__UNDEF) {
            descend = builder.Open(TagOf(tree.get(), node));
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
