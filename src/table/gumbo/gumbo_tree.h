// The page's tree as gumbo parses it: the second parser the tests, the fuzz
// targets and the benchmarks hold the program's parser against. Not part of
// the program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "table/html_document.h"
#include "table/html_tree.h"

namespace tessellan {

// The tree of UTF-8 text as gumbo parses it (give it ParserInput's text, as
// the document model gives its parser).
HtmlTree ParseWithGumbo(std::string_view utf8);

// Whether the program's tree (mine) is the one gumbo builds. Past the bound on
// nesting the program's tree turns children into siblings where gumbo keeps
// nesting, so on a page the program capped only the elements and texts
// shallower than the shallowest element it closed early
// (HtmlTree::Node::closedEarly) are compared; where formatting elements were
// closed at the bound (HtmlTree::formattingCapped), only the texts;
// everywhere else, the whole trees.
bool SameTreeAsGumbo(const HtmlTree& mine, const HtmlTree& gumbo);

// The text as gumbo should be given it to build the tree the tokenizer's
// rules, MyHTML and browsers build: gumbo lets the end tag of an element it
// does not know close any other element it does not know ("<h1><x></y><h1>"
// closes X, so the second H1 does not nest), a gumbo fault. Such end tags,
// which close no open element of their own name, are left out; everything
// else stays as it is, the text of raw-text elements (SCRIPT, STYLE, XMP,
// PLAINTEXT, NOSCRIPT, ...) above all, which holds no tags.
std::string WithoutStrayUnknownEndTags(std::string_view utf8);

// The document model over gumbo's tree, the text prepared as for the program's parser.
std::unique_ptr<HtmlDocument> ParseDocumentWithGumbo(std::string_view utf8);

}  // namespace tessellan
