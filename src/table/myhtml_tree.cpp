// The page's tree from MyHTML, parsed in its single-threaded mode and walked
// once into an HtmlTree.
// The parser's own headers rather than its public one: bounding the depth
// reads the parser's open elements.
#include <myhtml/myhtml.h>
#include <myhtml/tree.h>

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

// Open elements a page may nest: a start tag met this deep first closes the
// element it would go into, so the new element becomes that one's sibling.
// The parser scans the open elements for scope at every start tag, so a page
// of 100,000 nested DIVs took time growing with the square of its depth.
// Browsers bound the depth of their trees at about the same.
constexpr std::size_t kMaxOpenElements = 512;

// Whether closing the current element early keeps the parser's state sound:
// never an element tables, forms, lists of choices, templates or the
// formatting elements it re-opens depend on, nor the page's root elements.
bool MayCloseEarly(myhtml_tree_node_t* node) {
    if (myhtml_node_namespace(node) != MyHTML_NAMESPACE_HTML) return false;
    switch (myhtml_node_tag_id(node)) {
        case MyHTML_TAG_HTML: case MyHTML_TAG_HEAD: case MyHTML_TAG_BODY: case MyHTML_TAG_TEMPLATE:
        case MyHTML_TAG_FRAMESET: case MyHTML_TAG_FORM: case MyHTML_TAG_SELECT: case MyHTML_TAG_OPTGROUP:
        case MyHTML_TAG_OPTION: case MyHTML_TAG_TABLE: case MyHTML_TAG_CAPTION: case MyHTML_TAG_COLGROUP:
        case MyHTML_TAG_COL: case MyHTML_TAG_TBODY: case MyHTML_TAG_THEAD: case MyHTML_TAG_TFOOT:
        case MyHTML_TAG_TR: case MyHTML_TAG_TD: case MyHTML_TAG_TH: case MyHTML_TAG_APPLET:
        case MyHTML_TAG_MARQUEE: case MyHTML_TAG_OBJECT: case MyHTML_TAG_A: case MyHTML_TAG_B:
        case MyHTML_TAG_BIG: case MyHTML_TAG_CODE: case MyHTML_TAG_EM: case MyHTML_TAG_FONT:
        case MyHTML_TAG_I: case MyHTML_TAG_NOBR: case MyHTML_TAG_S: case MyHTML_TAG_SMALL:
        case MyHTML_TAG_STRIKE: case MyHTML_TAG_STRONG: case MyHTML_TAG_TT: case MyHTML_TAG_U:
            return false;
        default:
            return true;
    }
}

// Called before the parser builds each token into the tree.
void* BoundNesting(myhtml_tree_t* tree, myhtml_token_node_t* token, void* ctx) {
    bool startTag = !(token->type & MyHTML_TOKEN_TYPE_CLOSE) && token->tag_id > MyHTML_TAG__DOCTYPE &&
                    token->tag_id != MyHTML_TAG__END_OF_FILE;
    if (startTag && tree->open_elements && tree->open_elements->length >= kMaxOpenElements) {
        myhtml_tree_node_t* current = myhtml_tree_current_node(tree);
        if (current && MayCloseEarly(current)) {
            myhtml_tree_open_elements_pop(tree);
            *static_cast<bool*>(ctx) = true;
        }
    }
    return ctx;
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
    bool capped = false;
    myhtml_callback_before_token_done_set(tree, &BoundNesting, &capped);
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
    HtmlTree result = builder.Finish();
    result.nestingCapped = capped;
    return result;
}

}  // namespace tessellan
