// A parsed page as the document model reads it, whichever parser built it: the
// elements and texts in document order, with the tag of each HTML element and
// its attributes. A parser-specific builder walks its parser's tree once and
// hands every node to HtmlTreeBuilder; everything the model asks of a page is
// then answered from this tree alone.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace tessellan {

// The HTML elements the model tells apart; every other HTML element is Other,
// and an element of another namespace (SVG, MathML) is Foreign.
enum class HtmlTag : std::uint8_t {
    Other,
    Foreign,
    A, Address, Area, Article, Aside, Base, Blockquote, Body, Br, Caption, Center, Dd, Details, Dir, Div, Dl, Dt,
    Fieldset, Figcaption, Figure, Footer, Form, Frameset, H1, H2, H3, H4, H5, H6, Head, Header,
    Hgroup, Hr, Html, Iframe, Img, Legend, Li, Listing, Main, Menu, Multicol, Nav, Noembed, Noframes,
    Noscript, Ol, Optgroup, Option, P, Plaintext, Pre, Rp, Script, Section, Style, Summary, Table,
    Tbody, Td, Template, Textarea, Tfoot, Th, Thead, Title, Tr, Ul, Xmp,
};

// The tag of an HTML element by its name in lower case; Other for a name not listed.
HtmlTag TagFromName(std::string_view lowerName);

struct HtmlTree {
    enum class NodeType : std::uint8_t { Element, Text };
    struct Node {
        std::uint32_t end;    // one past the node's last descendant
        std::uint32_t first;  // a text's first byte in chars; an element's first attribute
        std::uint32_t count;  // a text's length; an element's number of attributes
        NodeType type;
        HtmlTag tag;
        // An element the parser closed early at its bound on nesting: what
        // the page puts into it after that stands beside it instead.
        bool closedEarly = false;
    };
    struct Attribute {
        std::uint32_t name, nameSize;  // in chars; names in lower case
        std::uint32_t value, valueSize;
    };

    // Every element and text in document order, a node before its descendants.
    // The document node itself is not among them.
    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    std::string chars;
    // The parser closed elements early to bound the depth of the tree (only
    // on pages nested hundreds of elements deep).
    bool nestingCapped = false;
    // Among the elements closed early were formatting elements (B, FONT...),
    // taken off the parser's list of those it re-opens: where a later tag
    // closes the elements around them, fewer are re-opened than a browser
    // would, and the tree's shape differs above the bound too; its text does
    // not, but where that leaves a table's row the current element, texts of
    // spaces alone and STYLE or SCRIPT elements go into the table.
    bool formattingCapped = false;
    // A text of spaces and line breaks alone came while a table was open and
    // the current element was one moved out of the table (a P or DIV the page
    // put between rows), with formatting elements (B, FONT...) to re-open: the
    // text went into the re-opened elements, as everywhere in a page's body.
    // Noted for the parser comparison: gumbo puts such a text straight into
    // the current element, re-opening nothing, so the trees differ from there.
    bool tableSpaceReopened = false;
    // The parser could not be set up or gave up (out of memory): the tree is
    // empty, not the page's.
    bool parserFailed = false;

    std::string_view Text(const Node& n) const { return {chars.data() + n.first, n.count}; }
    // An attribute of an element by name (lower case); nullopt when absent.
    // With a name given twice, the first one counts.
    std::optional<std::string_view> AttributeValue(const Node& element, std::string_view name) const;
};

// Whether two trees hold the same nodes with the same texts and attributes,
// wherever each keeps its texts and attributes.
bool SameTree(const HtmlTree& a, const HtmlTree& b);
// Whether node x of a and node y of b are the same element or text, leaving
// aside what lies below them.
bool SameNode(const HtmlTree& a, const HtmlTree::Node& x, const HtmlTree& b, const HtmlTree::Node& y);

// Receives a parser's tree in document order and builds an HtmlTree.
//
// A subtree the parser has finished may be built ahead of its place, as a
// fragment, and linked in where it belongs later: a parser that frees the
// parts of its tree it is done with hands them over as fragments while it
// still parses, and its final walk links them in.
class HtmlTreeBuilder {
public:
    HtmlTreeBuilder() = default;
    // For a page of pageBytes: room for its texts and nodes is set aside at
    // once (only what is written is ever touched), and fragments are built in
    // storage, whose memory is reused; Finish hands it back, emptied.
    HtmlTreeBuilder(std::size_t pageBytes, std::vector<HtmlTree::Node>& storage);

    // Starts an element: tag from TagFromName for an HTML element, Foreign for
    // another namespace. Returns whether its children belong to the document
    // (a TEMPLATE's content does not): when false, close it without children.
    bool Open(HtmlTag tag);
    // An attribute of the element just opened. A name the element has already
    // is left out: the first one stands, as a browser reads a tag.
    void Attribute(std::string_view name, std::string_view value);
    // The element just opened was closed early (HtmlTree::Node::closedEarly).
    void MarkClosedEarly();
    void Text(std::string_view text);
    void Close();

    // Builds one subtree as a fragment: what is opened, added and closed up to
    // EndFragment goes into it. Returns its id for Link.
    std::uint32_t BeginFragment();
    void EndFragment();
    // Places a finished fragment here, in document order. Each fragment is
    // linked at most once, into the document or into a later fragment.
    void Link(std::uint32_t fragment);

    HtmlTree Finish();

private:
    std::uint32_t Store(std::string_view s);
    // The nodes being built: the tree's, or the fragments' while one is built.
    std::vector<HtmlTree::Node>& Nodes() { return building_ ? fragmentNodes_ : tree_.nodes; }
    // The tree's nodes with every link replaced by its fragment's nodes.
    std::vector<HtmlTree::Node> Expand();

    HtmlTree tree_;
    std::vector<std::uint32_t> open_;
    // The names of the element just opened, once it has many (a look through
    // its own attributes serves a few).
    std::unordered_set<std::string> names_;
    // Every fragment's nodes, one after another; each fragment's [begin, end) in it.
    std::vector<HtmlTree::Node> fragmentNodes_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fragments_;
    std::vector<HtmlTree::Node>* storage_ = nullptr;
    bool building_ = false;
};

// The text as the parsers are given it: every line end (CR LF or CR) as LF, as
// a browser's input stream reads it, and as U+FFFD every invalid UTF-8
// sequence, control character (but white space and NUL) and noncharacter;
// then the markup MyHTML misreads mended (MendForMyHtml, myhtml/myhtml_tree.h),
// so that either parser builds the tree the tokenizer's rules build.
// The result views utf8 or storage.
std::string_view ParserInput(std::string_view utf8, std::string& storage);

}  // namespace tessellan
