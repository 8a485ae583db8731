// The page's tree as gumbo parses it: the second parser the tests, the fuzz
// targets and the benchmarks hold the program's parser against. Not part of
// the program.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/html_document.h"
#include "table/html_tree.h"
#include "table/myhtml/myhtml_tree.h"

namespace tessellan {

// The tree of UTF-8 text as gumbo parses it (give it ParserInput's text, as
// the document model gives its parser).
HtmlTree ParseWithGumbo(std::string_view utf8);

// Whether the program's tree (mine) is the one gumbo builds. Past the bound on
// nesting the program's tree turns children into siblings where gumbo keeps
// nesting, so on a page the program capped only the elements and texts
// shallower than the shallowest element it closed early
// (HtmlTree::Node::closedEarly) are compared; where formatting elements were
// closed at the bound (HtmlTree::formattingCapped), only the texts (without
// their spaces, and those of STYLE, SCRIPT and TEMPLATE elements in any
// order); where gumbo's own fault reaches the tree
// (HtmlTree::tableSpaceReopened), only the texts; everywhere else, the whole
// trees.
bool SameTreeAsGumbo(const HtmlTree& mine, const HtmlTree& gumbo);

// The text gumbo is given to build the tree MyHTML builds from input (the
// text ParserInput prepares), where gumbo has faults of its own:
// - gumbo lets the end tag of an element it does not know close the
//   innermost element it does not know, whatever its name ("<h1><x></y><h1>"
//   closes X, so the second H1 does not nest): each such end tag is replaced
//   by the end tags of the elements of that kind MyHTML closed for it,
//   innermost first (an empty comment where it closed none);
// - gumbo joins an attribute name given again without a value to the next
//   name: such a repeat, which the tree leaves out, is left out.
// What MyHTML did is taken from notes made while parsing input
// (ParseWithMyHtml); the rest of the text stays as it is. The second form
// parses input to make them.
std::string GumboInput(std::string_view input, const MyHtmlTokenNotes& notes);
std::string GumboInput(std::string_view input);

// The document model over gumbo's tree, the text prepared as for the program's parser.
std::unique_ptr<HtmlDocument> ParseDocumentWithGumbo(std::string_view utf8);

}  // namespace tessellan
