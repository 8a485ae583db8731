// The page's tree from MyHTML, parsed in its single-threaded mode and walked
// once into an HtmlTree.
//
// Beyond MyHTML's public interface (myhtml/api.h) this file relies on its
// internals, as the packaged version the build checks for (CMakeLists.txt)
// lays them out; a new version of MyHTML is checked against this list first:
// - the headers myhtml/myhtml.h and myhtml/tree.h, for the structures below;
// - the tree (myhtml_tree_t): document, node_html, node_head, node_body,
//   node_form; insert_mode; the lists open_elements, active_formatting and
//   other_elements (myhtml_tree_list_t: list, length); token (the token
//   pools attr_obj and nodes_obj), tree_obj (the node pool),
//   token_last_done, and mchar with mchar_node_id (the text pool and the
//   tree's part of it: nodes[id].cache);
// - the node (myhtml_tree_node_t): tag_id, ns, token, data, parent, child,
//   last_child, prev, next;
// - the token (myhtml_token_node_t): type (with MyHTML_TOKEN_TYPE_WHITESPACE
//   set by the tokenizer on a text of spaces alone; RCDATA and RAWTEXT,
//   which choose how its string is built after the callback, see
//   KeepRawText), tag_id, str
//   (mycore_string_t: data, length), element_begin and element_length (the
//   tag's place in the text), attr_first and each attribute's next,
//   raw_key_begin and raw_key_length;
// - five internal functions, myhtml_tree_current_node,
//   myhtml_tree_open_elements_pop, myhtml_tree_open_elements_find_reverse,
//   myhtml_tree_active_formatting_remove and
//   myhtml_tree_active_formatting_is_marker,
//   and mycore's mcobject_async_free, which gives a node, token or attribute
//   back to its pool, and mchar_async_cache_clean.
//
// Why parts of the tree may be freed while MyHTML still parses (Compact):
// in the single-threaded mode the tokenizer and the tree builder run on this
// thread, one token at a time, and the callback before each token runs when
// every token before it has been built. The tree builder reaches the tree
// only through the document, the root, head, body and form elements, the
// open elements, the formatting elements it may reopen or move and its list
// of other elements, and through these their ancestors. Every other element
// is finished: its subtree is copied into the result and its descendants are
// freed, the element itself staying in place, childless, with node->data
// naming the copy (data is the user's, never read by MyHTML). Text nodes,
// which the builder may still add to, stay (a long one's text is moved out,
// TakeOutText). An end tag's token is referred to by no node once built (but
// the last one done, which "</br>" turns into an element's), so it is freed
// at the next round. Texts stay in MyHTML's text pool until the tree is
// cleaned.
#include <myhtml/myhtml.h>
#include <myhtml/tree.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "table/myhtml/myhtml_tree.h"
#include "text/ascii.h"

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

thread_local bool failSetupForTests = false;

ThreadParser& Parser() {
    thread_local ThreadParser p;
    if (!p.parser) {
        p.parser.reset(myhtml_create());
        if (p.parser && myhtml_init(p.parser.get(), MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) != MyHTML_STATUS_OK)
            p.parser.reset();
    }
    return p;
}

// After a page larger than this whose tree was not freed as it was parsed
// (on pages nested thousands deep) the tree's memory is given back.
constexpr std::size_t kKeepTreeBelow = 2u << 20;
// Memory set aside for fragments beyond this is given back after the page.
constexpr std::size_t kKeepStorageBytes = 64u << 20;

// Open elements a page may nest: a start tag met this deep first closes the
// element it would go into, so the new element becomes that one's sibling.
// The parser scans the open elements for scope at every start tag, so a page
// of 100,000 nested DIVs took time growing with the square of its depth.
// Browsers bound the depth of their trees at about the same.
constexpr std::size_t kMaxOpenElements = 512;

// The formatting elements: the tree builder keeps them in its list of active
// formatting elements and re-opens one that was closed while still listed.
bool IsFormatting(myhtml_tag_id_t id) {
    switch (id) {
        case MyHTML_TAG_A: case MyHTML_TAG_B: case MyHTML_TAG_BIG: case MyHTML_TAG_CODE: case MyHTML_TAG_EM:
        case MyHTML_TAG_FONT: case MyHTML_TAG_I: case MyHTML_TAG_NOBR: case MyHTML_TAG_S: case MyHTML_TAG_SMALL:
        case MyHTML_TAG_STRIKE: case MyHTML_TAG_STRONG: case MyHTML_TAG_TT: case MyHTML_TAG_U:
            return true;
        default:
            return false;
    }
}

// Whether closing the current element early keeps the parser's state sound:
// never an element tables, forms, lists of choices or templates depend on,
// nor the page's root elements. A formatting element is closed early only
// together with its entry in the list of active formatting elements
// (CloseEarly), so that it is not re-opened at once.
bool MayCloseEarly(myhtml_tree_node_t* node) {
    if (myhtml_node_namespace(node) != MyHTML_NAMESPACE_HTML) return false;
    switch (myhtml_node_tag_id(node)) {
        case MyHTML_TAG_HTML: case MyHTML_TAG_HEAD: case MyHTML_TAG_BODY: case MyHTML_TAG_TEMPLATE:
        case MyHTML_TAG_FRAMESET: case MyHTML_TAG_FORM: case MyHTML_TAG_SELECT: case MyHTML_TAG_OPTGROUP:
        case MyHTML_TAG_OPTION: case MyHTML_TAG_TABLE: case MyHTML_TAG_CAPTION: case MyHTML_TAG_COLGROUP:
        case MyHTML_TAG_COL: case MyHTML_TAG_TBODY: case MyHTML_TAG_THEAD: case MyHTML_TAG_TFOOT:
        case MyHTML_TAG_TR: case MyHTML_TAG_TD: case MyHTML_TAG_TH: case MyHTML_TAG_APPLET:
        case MyHTML_TAG_MARQUEE: case MyHTML_TAG_OBJECT:
            return false;
        default:
            return true;
    }
}

// Closes the current element, a formatting one with its entry in the list of
// active formatting elements: the elements opened after it become its
// siblings, and their text stays where it was in the page.
// Returns whether it was a formatting element.
bool CloseEarly(myhtml_tree_t* tree, myhtml_tree_node_t* node) {
    myhtml_tree_open_elements_pop(tree);
    if (!IsFormatting(node->tag_id)) return false;
    myhtml_tree_active_formatting_remove(tree, node);
    return true;
}

// A node whose subtree went into a fragment keeps its place in MyHTML's tree,
// without children; its data holds the fragment's id + 1. A comment or
// doctype there holds kNothing: it has nothing to link in. A text node's data
// is its own (see TakeOutText).
void* const kNothing = reinterpret_cast<void*>(~std::uintptr_t{0});

// Texts taken out of MyHTML's text nodes, see TakeOutText.
using TakenTexts = std::vector<std::string>;

struct ParseState {
    HtmlTreeBuilder& builder;
    std::size_t tokensPerRound;
    std::size_t tokens = 0;
    std::size_t textTokens = 0;
    bool capped = false;
    bool formattingCapped = false;
    bool tableSpaceReopened = false;  // HtmlTree::tableSpaceReopened
    // Elements closed early and not yet walked into the result, where they
    // are marked (HtmlTree::Node::closedEarly); a walked one is taken out, so
    // a node freed after its walk and reused by the parser is not taken for it.
    std::unordered_set<myhtml_tree_node_t*> closedEarly;
    bool skipped = false;  // a round was skipped: the page was nested too deep
    // End tags the tree has built since the last round: no node refers to them.
    std::vector<myhtml_token_node_t*> endTags;
    std::unordered_set<myhtml_tree_node_t*> keep;
    TakenTexts taken;
    // Where tokens are noted (ParseWithMyHtml's notes), the text parsed, and
    // the end tag met last, with the open elements before it was built.
    MyHtmlTokenNotes* notes = nullptr;
    std::string_view text;
    bool endTagPending = false;
    EndTagClosing pendingEndTag;
    std::vector<myhtml_tree_node_t*> openBeforeEndTag;
};

void Compact(myhtml_tree_t* tree, ParseState& state);

// MyHTML adds text to a text node by copying the node's whole text into new
// memory, and its memory pool keeps every old copy: text broken up by tags the
// tree builder drops ("1</x>1</x>...", cells outside any table) took time and
// memory growing with the square of its length. A text node the next token
// may add to keeps at most this many bytes in MyHTML; the rest is moved out,
// to be put back in front of the node's text when the tree is walked.
constexpr std::size_t kMaxTextInParser = 256;

// Moves the text of node, when it is a long text node, into state.taken; the
// node's data holds the index + 1 of its taken text from then on.
void TakeOutText(ParseState& state, myhtml_tree_node_t* node) {
    if (!node || node->tag_id != MyHTML_TAG__TEXT || !node->token) return;
    mycore_string_t& str = node->token->str;
    if (str.length <= kMaxTextInParser || !str.data) return;
    if (!node->data) {
        state.taken.emplace_back();
        node->data = reinterpret_cast<void*>(std::uintptr_t{state.taken.size()});
    }
    state.taken[reinterpret_cast<std::uintptr_t>(node->data) - 1].append(str.data, str.length);
    str.length = 0;
}

// The text nodes the next token may add to: the current node's last child
// and, in a table, where text is moved out of the table (before it, or at the
// end of the element it is open in when it has no parent).
void TakeOutMergeTargets(myhtml_tree_t* tree, ParseState& state) {
    if (!tree->open_elements) return;
    myhtml_tree_node_t* current = myhtml_tree_current_node(tree);
    if (!current) return;
    TakeOutText(state, current->last_child);
    if (current->ns != MyHTML_NAMESPACE_HTML) return;
    switch (current->tag_id) {
        case MyHTML_TAG_TABLE: case MyHTML_TAG_TBODY: case MyHTML_TAG_TFOOT: case MyHTML_TAG_THEAD:
        case MyHTML_TAG_TR:
            break;
        default:
            return;
    }
    myhtml_tree_list_t* open = tree->open_elements;
    for (std::size_t i = open->length; i-- > 0;) {
        myhtml_tree_node_t* node = open->list[i];
        if (node->ns != MyHTML_NAMESPACE_HTML || node->tag_id != MyHTML_TAG_TABLE) continue;
        if (node->parent) TakeOutText(state, node->prev);
        else if (i > 0) TakeOutText(state, open->list[i - 1]->last_child);
        return;
    }
}

// MyHTML files the memory of every text it frees (a text node's old copy when
// it grows, see TakeOutText) in a search tree, and searches that tree at every
// text it allocates. The tree is not balanced: text moved out of many tables
// (a text node before each, grown a few times) made it a long chain, and the
// parse took time growing with the square of the page. Every so many tokens
// the tree is emptied: the texts filed in it stay in the pool unused until the
// tree is cleaned, a fraction of the page's own text.
constexpr std::size_t kTokensPerTextCache = 1024;

void ForgetFreedTexts(myhtml_tree_t* tree) {
    mchar_async_t* mchar = tree->mchar;
    if (!mchar || tree->mchar_node_id >= mchar->nodes_length) return;
    mchar_async_cache_clean(&mchar->nodes[tree->mchar_node_id].cache);
}

// Whether the text token about to be built is HtmlTree::tableSpaceReopened's:
// spaces alone, in a table's insertion mode, the current element not one of
// the table's own, and the last active formatting element (after the last
// marker) not open, so that the tree builder re-opens it for the text.
bool ReopensForTableSpace(myhtml_tree_t* tree, myhtml_token_node_t* token) {
    // The tokenizer marks a text of spaces alone (its string is not yet built).
    if (token->tag_id != MyHTML_TAG__TEXT || !(token->type & MyHTML_TOKEN_TYPE_WHITESPACE)) return false;
    switch (tree->insert_mode) {
        case MyHTML_INSERTION_MODE_IN_TABLE: case MyHTML_INSERTION_MODE_IN_TABLE_BODY:
        case MyHTML_INSERTION_MODE_IN_ROW:
            break;
        default:
            return false;
    }
    myhtml_tree_node_t* current = tree->open_elements ? myhtml_tree_current_node(tree) : nullptr;
    if (!current) return false;
    if (current->ns == MyHTML_NAMESPACE_HTML) {
        switch (current->tag_id) {
            case MyHTML_TAG_TABLE: case MyHTML_TAG_TBODY: case MyHTML_TAG_TFOOT: case MyHTML_TAG_THEAD:
            case MyHTML_TAG_TR: case MyHTML_TAG_TEMPLATE:
                return false;
            default:
                break;
        }
    }
    myhtml_tree_list_t* formatting = tree->active_formatting;
    if (!formatting || formatting->length == 0) return false;
    myhtml_tree_node_t* last = formatting->list[formatting->length - 1];
    std::size_t at = 0;
    return !myhtml_tree_active_formatting_is_marker(tree, last) &&
           !myhtml_tree_open_elements_find_reverse(tree, last, &at);
}

std::string_view TagName(myhtml_tree_t* tree, myhtml_tag_id_t id);

// Notes the end tag met last, now built: it closed the elements open before
// it that are open no longer. Then notes next (null: the text has ended): an
// end tag is remembered with the elements open before it; in a start tag, an
// attribute name given again without a value is noted.
void NoteTokens(myhtml_tree_t* tree, myhtml_token_node_t* next, ParseState& state) {
    const myhtml_tree_list_t* open = tree->open_elements;
    const std::size_t length = open ? open->length : 0;
    if (state.endTagPending) {
        const std::vector<myhtml_tree_node_t*>& before = state.openBeforeEndTag;
        std::size_t same = 0;
        while (same < length && same < before.size() && open->list[same] == before[same]) ++same;
        for (std::size_t i = before.size(); i-- > same;)
            state.pendingEndTag.closed.emplace_back(TagName(tree, before[i]->tag_id));
        state.notes->endTags.push_back(std::move(state.pendingEndTag));
        state.endTagPending = false;
    }
    if (!next || next->tag_id == MyHTML_TAG__END_OF_FILE || next->tag_id == MyHTML_TAG__TEXT ||
        next->tag_id == MyHTML_TAG__COMMENT || next->tag_id == MyHTML_TAG__DOCTYPE)
        return;
    if (!(next->type & MyHTML_TOKEN_TYPE_CLOSE)) {
        const std::string_view text = state.text;
        std::unordered_set<std::string> names;
        for (const myhtml_token_attr_t* a = next->attr_first; a; a = a->next) {
            if (a->raw_key_begin >= text.size() || a->raw_key_length > text.size() - a->raw_key_begin) continue;
            if (names.insert(AsciiLowerCase(text.substr(a->raw_key_begin, a->raw_key_length))).second) continue;
            std::size_t after = a->raw_key_begin + a->raw_key_length;
            while (after < text.size() && std::strchr(" \t\n\f\r", text[after]) && text[after] != '\0') ++after;
            if (after >= text.size() || text[after] != '=')
                state.notes->repeatedNames.emplace_back(a->raw_key_begin, a->raw_key_begin + a->raw_key_length);
        }
        return;
    }
    state.endTagPending = true;
    state.pendingEndTag = {std::string(TagName(tree, next->tag_id)), next->element_begin,
                           next->element_begin + next->element_length, {},
                           tree->insert_mode == MyHTML_INSERTION_MODE_INITIAL};
    state.openBeforeEndTag.assign(open ? open->list : nullptr, open ? open->list + length : nullptr);
}

// The tokenizer marks the text of a raw-text element (XMP, STYLE, IFRAME,
// NOEMBED, NOFRAMES) as RCDATA, the kind whose character references are
// read, where "</" and a letter stood in it that was no end tag of its own
// ("<xmp>a</b>&amp;"): its text read "a</b>&". Such a text, met while its
// element is the current one, is marked raw text again before its string is
// built, so that it stays as the page wrote it.
void KeepRawText(myhtml_tree_t* tree, myhtml_token_node_t* token) {
    if (token->tag_id != MyHTML_TAG__TEXT || !(token->type & MyHTML_TOKEN_TYPE_RCDATA) || !tree->open_elements)
        return;
    const myhtml_tree_node_t* current = myhtml_tree_current_node(tree);
    if (!current || current->ns != MyHTML_NAMESPACE_HTML) return;
    switch (current->tag_id) {
        case MyHTML_TAG_XMP: case MyHTML_TAG_STYLE: case MyHTML_TAG_IFRAME: case MyHTML_TAG_NOEMBED:
        case MyHTML_TAG_NOFRAMES:
            token->type = static_cast<myhtml_token_type>((token->type & ~MyHTML_TOKEN_TYPE_RCDATA) |
                                                          MyHTML_TOKEN_TYPE_RAWTEXT);
            break;
        default:
            break;
    }
}

// Called before the parser builds each token into the tree: every token before
// it has been built.
void* BeforeToken(myhtml_tree_t* tree, myhtml_token_node_t* token, void* ctx) {
    auto& state = *static_cast<ParseState*>(ctx);
    if (state.notes) NoteTokens(tree, token, state);
    KeepRawText(tree, token);
    bool startTag = !(token->type & MyHTML_TOKEN_TYPE_CLOSE) && token->tag_id > MyHTML_TAG__DOCTYPE &&
                    token->tag_id != MyHTML_TAG__END_OF_FILE;
    if (startTag && tree->open_elements && tree->open_elements->length >= kMaxOpenElements) {
        myhtml_tree_node_t* current = myhtml_tree_current_node(tree);
        if (current && MayCloseEarly(current)) {
            state.closedEarly.insert(current);
            if (CloseEarly(tree, current)) state.formattingCapped = true;
            state.capped = true;
        }
    }
    if (!state.tableSpaceReopened && ReopensForTableSpace(tree, token)) state.tableSpaceReopened = true;
    if (++state.textTokens == kTokensPerTextCache) {
        state.textTokens = 0;
        ForgetFreedTexts(tree);
    }
    if (state.tokensPerRound && ++state.tokens == state.tokensPerRound) {
        state.tokens = 0;
        Compact(tree, state);
    }
    if (token->type & MyHTML_TOKEN_TYPE_CLOSE) state.endTags.push_back(token);
    TakeOutMergeTargets(tree, state);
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

// Gives a token and its attributes back to the parser's pools. Their texts
// stay where they are: MyHTML files every freed text in a search tree for
// reuse, which cost more than the texts take (a page's texts are about as
// long as the page).
void FreeToken(myhtml_tree_t* tree, myhtml_token_node_t* token) {
    for (myhtml_token_attr_t* a = token->attr_first; a;) {
        myhtml_token_attr_t* next = a->next;
        mcobject_async_free(tree->token->attr_obj, a);
        a = next;
    }
    mcobject_async_free(tree->token->nodes_obj, token);
}

// Gives a node's descendants back to the parser's pools.
void FreeDescendants(myhtml_tree_t* tree, myhtml_tree_node_t* top) {
    myhtml_tree_node_t* node = top;
    for (;;) {
        if (node->child) {
            node = node->child;
            continue;
        }
        if (node == top) break;
        myhtml_tree_node_t* parent = node->parent;
        parent->child = node->next;
        if (node->token) FreeToken(tree, node->token);
        mcobject_async_free(tree->tree_obj, node);
        node = parent;
    }
    top->last_child = nullptr;
}

// Hands the subtree of root (root itself too when withRoot) to the builder in
// document order, by sibling and parent links: no recursion, however deep.
// A text node's text taken out (TakeOutText) goes in front of what it holds now.
void Walk(myhtml_tree_t* tree, myhtml_tree_node_t* root, bool withRoot, HtmlTreeBuilder& builder,
          TakenTexts& taken, std::unordered_set<myhtml_tree_node_t*>& closedEarly) {
    myhtml_tree_node_t* node = withRoot ? root : myhtml_node_child(root);
    while (node) {
        myhtml_tag_id_t id = myhtml_node_tag_id(node);
        void* data = myhtml_node_get_data(node);
        if (id == MyHTML_TAG__TEXT) {
            std::size_t size = 0;
            const char* text = myhtml_node_text(node, &size);
            if (data) {
                std::string& whole = taken[reinterpret_cast<std::uintptr_t>(data) - 1];
                if (text) whole.append(text, size);
                builder.Text(whole);
                std::string().swap(whole);
            } else if (text) {
                builder.Text({text, size});
            }
        } else if (data && data != kNothing) {
            builder.Link(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data) - 1));
        } else if (!data && id != MyHTML_TAG__COMMENT && id != MyHTML_TAG__DOCTYPE && id != MyHTML_TAG__UNDEF) {
            bool descend = builder.Open(TagOf(tree, node));
            if (!closedEarly.empty() && closedEarly.erase(node)) builder.MarkClosedEarly();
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
        if (withRoot && node == root) break;
        while (!myhtml_node_next(node)) {
            node = myhtml_node_parent(node);
            if (!node) return;
            if (node == root) {
                if (withRoot) builder.Close();
                return;
            }
            builder.Close();
        }
        node = myhtml_node_next(node);
    }
}

// Adds the node and its ancestors to keep.
void KeepWithAncestors(std::unordered_set<myhtml_tree_node_t*>& keep, myhtml_tree_node_t* node) {
    for (; node && keep.insert(node).second; node = node->parent) {
    }
}

// Open elements of a page nested deeper than this are not looked through:
// the round is skipped (only on pages nested thousands deep).
constexpr std::size_t kMaxKeptForRound = 4096;

// One round: every element the tree builder can no longer reach goes into a
// fragment and its descendants and the end tags built since the last round
// are freed. Reachable are the open elements, the formatting elements that
// may be reopened or moved, the head, body, root and form elements, and all
// their ancestors; only the children of these are looked at, from the last
// one back to the first that was done in an earlier round (new nodes are only
// ever added after those).
void Compact(myhtml_tree_t* tree, ParseState& state) {
    if (!tree->open_elements || tree->open_elements->length > kMaxKeptForRound) {
        state.skipped = true;
        return;
    }
    auto& keep = state.keep;
    keep.clear();
    KeepWithAncestors(keep, tree->document);
    for (myhtml_tree_list_t* list : {tree->open_elements, tree->active_formatting, tree->other_elements})
        if (list)
            for (std::size_t i = 0; i < list->length; ++i) KeepWithAncestors(keep, list->list[i]);
    for (myhtml_tree_node_t* node : {tree->node_html, tree->node_head, tree->node_body, tree->node_form})
        KeepWithAncestors(keep, node);

    for (myhtml_tree_node_t* parent : keep) {
        for (myhtml_tree_node_t *node = parent->last_child, *prev = nullptr; node; node = prev) {
            prev = node->prev;
            myhtml_tag_id_t id = node->tag_id;
            if (id == MyHTML_TAG__TEXT) continue;
            if (node->data) break;
            if (keep.count(node)) continue;
            if (id == MyHTML_TAG__COMMENT || id == MyHTML_TAG__DOCTYPE || id == MyHTML_TAG__UNDEF) {
                node->data = kNothing;
                continue;
            }
            std::uint32_t fragment = state.builder.BeginFragment();
            Walk(tree, node, true, state.builder, state.taken, state.closedEarly);
            state.builder.EndFragment();
            FreeDescendants(tree, node);
            node->data = reinterpret_cast<void*>(std::uintptr_t{fragment} + 1);
        }
    }

    // An end tag "</br>" the tree builder turned into a start tag belongs to its element now.
    for (myhtml_token_node_t* token : state.endTags)
        if ((token->type & MyHTML_TOKEN_TYPE_CLOSE) && token != tree->token_last_done) FreeToken(tree, token);
    state.endTags.clear();
}

}  // namespace

void FailMyHtmlSetupForTests(bool on) { failSetupForTests = on; }

namespace {

HtmlTree Parse(std::string_view utf8, std::size_t tokensPerRound, MyHtmlTokenNotes* notes) {
    // The fragments' nodes of the last page, kept for the next unless large.
    thread_local std::vector<HtmlTree::Node> storage;
    struct Trim {
        ~Trim() {
            if (storage.capacity() * sizeof(HtmlTree::Node) > kKeepStorageBytes) storage = {};
        }
    } trim;
    HtmlTreeBuilder builder(utf8.size(), storage);
    // A page MyHTML could not read is an empty tree that says so, never an
    // empty page.
    auto failed = [&builder] {
        builder.Finish();  // hands the fragments' storage back
        HtmlTree empty;
        empty.parserFailed = true;
        return empty;
    };
    ThreadParser& p = Parser();
    if (!p.parser || failSetupForTests) return failed();
    if (p.tree && p.used) myhtml_tree_clean(p.tree.get());
    if (!p.tree) {
        p.tree.reset(myhtml_tree_create());
        if (p.tree && myhtml_tree_init(p.tree.get(), p.parser.get()) != MyHTML_STATUS_OK) p.tree.reset();
        if (!p.tree) return failed();
    }
    p.used = true;
    myhtml_tree_t* tree = p.tree.get();
    ParseState state{builder, tokensPerRound, 0, 0, false, false, false, {}, false, {}, {}, {},
                     notes, utf8, false, {}, {}};
    struct Release {
        ThreadParser& p;
        bool large;
        ~Release() {
            if (large) p.tree.reset();
        }
    } release{p, false};
    myhtml_callback_before_token_done_set(tree, &BeforeToken, &state);
    // The text is UTF-8 already: MyHTML's own charset detection stays off.
    myhtml_encoding_set(tree, MyENCODING_UTF_8);
    mystatus_t status = myhtml_parse_single(tree, MyENCODING_UTF_8, utf8.data(), utf8.size());
    if (notes) NoteTokens(tree, nullptr, state);
    release.large = utf8.size() >= kKeepTreeBelow && (tokensPerRound == 0 || state.skipped);
    if (status != MyHTML_STATUS_OK) return failed();

    Walk(tree, myhtml_tree_get_document(tree), false, builder, state.taken, state.closedEarly);
    HtmlTree result = builder.Finish();
    result.nestingCapped = state.capped;
    result.formattingCapped = state.formattingCapped;
    result.tableSpaceReopened = state.tableSpaceReopened;
    return result;
}

}  // namespace

HtmlTree ParseWithMyHtml(std::string_view utf8, std::size_t tokensPerRound) {
    return Parse(utf8, tokensPerRound, nullptr);
}

HtmlTree ParseWithMyHtml(std::string_view utf8, std::size_t tokensPerRound, MyHtmlTokenNotes& notes) {
    notes = {};
    return Parse(utf8, tokensPerRound, &notes);
}

}  // namespace tessellan
