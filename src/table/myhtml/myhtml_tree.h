// MyHTML, the parser that reads the pages: its tree as an HtmlTree, and the
// markup it misreads, mended before it parses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/html_tree.h"

namespace tessellan {

// The tree of UTF-8 text as MyHTML parses it. Every tokensPerRound tokens
// the parts of MyHTML's tree it is done with are moved into the result and
// their memory is given back to the parser, so a page of any length is parsed
// in about the memory of its deepest open part (0: never; tests use 1).
// When MyHTML cannot be set up or gives up, the tree is empty and says so
// (HtmlTree::parserFailed).
constexpr std::size_t kMyHtmlTokensPerRound = 1024;
HtmlTree ParseWithMyHtml(std::string_view utf8, std::size_t tokensPerRound = kMyHtmlTokensPerRound);

// An end tag as the tree builder took it: its name, where it stands in the
// text ([begin, end), from '<' to '>'), the names of the elements it closed,
// innermost first (none where it was ignored), names in lower case; and
// whether it came before anything else of the page (a doctype may follow).
struct EndTagClosing {
    std::string name;
    std::size_t begin = 0, end = 0;
    std::vector<std::string> closed;
    bool first = false;
};

// What the tree builder made of some tokens, for the parser comparison, in
// the order of the text: every end tag, and every attribute name a start tag
// gives a second time without a value ([begin, end) of the name), which the
// tree leaves out.
struct MyHtmlTokenNotes {
    std::vector<EndTagClosing> endTags;
    std::vector<std::pair<std::size_t, std::size_t>> repeatedNames;
};

// As above, noting those tokens.
HtmlTree ParseWithMyHtml(std::string_view utf8, std::size_t tokensPerRound, MyHtmlTokenNotes& notes);

// Tests only: while on, the calling thread's parser acts as if MyHTML could
// not be set up.
void FailMyHtmlSetupForTests(bool on);

// Whether MendForMyHtml may change the text: an empty end tag, a bogus
// comment opened by "<!", a NUL, or a '<' after the last '>'.
bool MyHtmlMisreads(std::string_view utf8);

// The text with the markup MyHTML misreads mended, where the tokenizer's
// rules (which gumbo and browsers follow) read it otherwise:
// - "</>" is nothing, where MyHTML emits it as text: it goes (an empty
//   comment in its place where the text before it would join what follows
//   into a tag or a character reference); "<!x>" is a comment, where MyHTML
//   may read the markup after it as text: it becomes an empty comment;
// - a tag cut off by the end of the text is dropped, where MyHTML emits its
//   name as text or builds the element: it goes;
// - a '<' as the very last character is text, where MyHTML drops it with the
//   text before it, and so is a '<' before a NUL: either becomes "&lt;";
// - a NUL in markup is dropped by the tree builder (U+FFFD in SVG and MathML),
//   where MyHTML loses text around it: it goes (or becomes U+FFFD); in a tag
//   it reads as U+FFFD, where MyHTML misreads the tag: it becomes U+FFFD;
// - the text of a raw-text element (XMP, STYLE, TEXTAREA, TITLE, ...) that
//   runs to the end of the text ending in '<' or "</" and letters is text,
//   where MyHTML drops all of it once an end tag of another element stood in
//   it: the element's own end tag is added after it.
std::string MendForMyHtml(std::string_view utf8);

// Whether a tag met in SVG or MathML content ends that content, as the tree
// builder reads it (elements are closed up to HTML content): a start tag B,
// DIV, P, TABLE... (FONT with a color, face or size), or an end tag BR or P.
// name in lower case; attributes the tag's text after its name.
bool BreaksOutOfForeignContent(std::string_view name, bool endTag, std::string_view attributes);

}  // namespace tessellan
