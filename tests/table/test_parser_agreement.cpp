// The program's parser (MyHTML) against gumbo through the same extraction:
// every fixture, every seed of the fuzz corpora and the real pages beside the
// repository must give byte-identical CSV text, in both cell line break modes;
// and MyHTML's tree must not depend on when its finished parts are moved out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "table/extract.h"
#include "table/gumbo/gumbo_tree.h"
#include "table/html_document.h"
#include "table/html_tree.h"
#include "table/myhtml/myhtml_tree.h"
#include "table/page_charset.h"

using namespace tessellan;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Every text of a tree, in document order, as one.
std::string AllTextOf(const HtmlTree& tree) {
    std::string text;
    for (const HtmlTree::Node& n : tree.nodes)
        if (n.type == HtmlTree::NodeType::Text) text += tree.Text(n);
    return text;
}

// A page read from a file, through either parser; first the program's own path.
void ExpectSameCsv(const fs::path& path) {
    const std::string bytes = ReadBytes(path);
    const std::string utf8 = DecodePageToUtf8(bytes);
    // MyHTML's tree is the same whether the parts it is done with are moved
    // out while it parses (before every token, or every few) or never.
    std::string storage;
    const std::string_view input = ParserInput(utf8, storage);
    MyHtmlTokenNotes notes;
    const HtmlTree whole = ParseWithMyHtml(input, 0, notes);
    for (std::size_t round : {std::size_t{1}, std::size_t{7}, kMyHtmlTokensPerRound})
        EXPECT_TRUE(SameTree(ParseWithMyHtml(input, round), whole)) << path << " moved out every " << round << " tokens";
    const std::string forGumbo = GumboInput(input, notes);
    if (whole.nestingCapped || whole.tableSpaceReopened) {
        // Past the bound on nesting the trees rightly differ, and so may the
        // text; everything above it is compared (where gumbo's fault with
        // spaces in an element moved out of a table reaches, the texts).
        EXPECT_TRUE(SameTreeAsGumbo(whole, ParseWithGumbo(forGumbo))) << path << ": the trees differ above the bound on nesting";
        return;
    }
    for (int mode : {1, 2}) {
        ExtractOptions options;
        options.cellBreakMode = mode;
        const std::string mine = ExtractCsvFromPageBytes(bytes, options);
        const std::string gumbo = ExtractTablesToCsv(HtmlDocument(ParseWithGumbo(forGumbo)), options);
        EXPECT_TRUE(mine == gumbo) << path << " mode " << mode << ": " << mine.size() << " bytes against gumbo's "
                                   << gumbo.size();
    }
}

}  // namespace

TEST(ParserAgreement, EveryFixtureAndFuzzSeed) {
    std::vector<fs::path> files = FilesUnder(TESSELLAN_FIXTURES);
    std::vector<fs::path> seeds = FilesUnder(TESSELLAN_FUZZ_CORPUS);
    ASSERT_FALSE(files.empty());
    ASSERT_FALSE(seeds.empty());
    files.insert(files.end(), seeds.begin(), seeds.end());
    for (const fs::path& file : files) ExpectSameCsv(file);
}

TEST(ParserAgreement, RealPages) {
    std::vector<fs::path> pages;
    for (const fs::path& file : FilesUnder(TESSELLAN_REALPAGES))
        if (file.extension() == ".html" || file.extension() == ".htm") pages.push_back(file);
    if (pages.empty()) GTEST_SKIP() << "no real pages in " << TESSELLAN_REALPAGES;
    for (const fs::path& page : pages) ExpectSameCsv(page);
}

// A page nested past the bound on nesting: the trees differ only below it, so
// the comparison holds above it and still catches a difference there.
TEST(ParserAgreement, NestedPastTheBound) {
    std::string deep;
    for (int i = 0; i < 700; ++i) deep += "<ul><li>" + std::to_string(i);
    const std::string page = "<p>top</p><div id=a>" + deep + "</div><table><tr><td>end</td></tr></table>";
    std::string storage, gumboStorage;
    const HtmlTree mine = ParseWithMyHtml(ParserInput(page, storage), 0);
    ASSERT_TRUE(mine.nestingCapped);
    const HtmlTree gumbo = ParseWithGumbo(ParserInput(page, gumboStorage));
    EXPECT_FALSE(SameTree(mine, gumbo));
    EXPECT_TRUE(SameTreeAsGumbo(mine, gumbo));
    // Tables, which the bound never closes, nest on past it; an element closed
    // early there (one moved out of a table too) stands as deep as it was
    // placed, and only what lies shallower is compared.
    std::string tables;
    for (int i = 0; i < 700; ++i) tables += "<table><tr><td>" + std::to_string(i);
    for (const char* tail : {"<x><template>t</template>y<table><tr><td>z",
                                    "<table><x><template><table><td>t</td></table></template>y<table><tr><td>z",
                                    "<noscript><p>n</p></noscript>x<table><tr><td>z"}) {
        const std::string past = "<p>top</p>" + tables + tail;
        const HtmlTree capped = ParseWithMyHtml(ParserInput(past, storage), 0);
        ASSERT_TRUE(capped.nestingCapped) << tail;
        EXPECT_TRUE(SameTreeAsGumbo(capped, ParseWithGumbo(ParserInput(past, gumboStorage)))) << tail;
        const std::string changed = "<p>Top</p>" + tables + tail;
        EXPECT_FALSE(SameTreeAsGumbo(capped, ParseWithGumbo(ParserInput(changed, gumboStorage)))) << tail;
    }
    for (const std::string& other : {"<p>Top</p><div id=a>" + deep, "<p>top</p><div id=b>" + deep,
                                     "<p>top</p><div id=a>" + deep.substr(0, deep.size() / 4) + "x" +
                                         deep.substr(deep.size() / 4)})
        EXPECT_FALSE(SameTreeAsGumbo(mine, ParseWithGumbo(ParserInput(other, gumboStorage)))) << other.substr(0, 24);
}

// Spaces alone in an element moved out of a table re-open the formatting
// elements closed before (here I), as anywhere in a body, so the second H1
// closes the first; gumbo re-opens nothing for them and nests the H1s. The
// comparison then holds the texts alike, and still catches another text.
// Past the bound on formatting elements such spaces go into the table.
TEST(ParserAgreement, SpacesInAnElementMovedOutOfATable) {
    const std::string page = "<table><p><i><div>\n<h1>t<h1>e";
    std::string storage, gumboStorage;
    const HtmlTree mine = ParseWithMyHtml(ParserInput(page, storage), 0);
    ASSERT_TRUE(mine.tableSpaceReopened);
    EXPECT_FALSE(mine.nestingCapped);
    std::vector<std::uint32_t> headings;
    for (std::uint32_t i = 0; i < mine.nodes.size(); ++i)
        if (mine.nodes[i].type == HtmlTree::NodeType::Element && mine.nodes[i].tag == HtmlTag::H1) headings.push_back(i);
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_LE(mine.nodes[headings[0]].end, headings[1]) << "the second H1 is not inside the first";
    EXPECT_EQ(ExtractCsvFromUtf8(page, ExtractOptions{}), "\nt\ne\n");  // the empty table, then each H1
    const HtmlTree gumbo = ParseWithGumbo(ParserInput(page, gumboStorage));
    EXPECT_FALSE(SameTree(mine, gumbo));
    EXPECT_TRUE(SameTreeAsGumbo(mine, gumbo));
    EXPECT_FALSE(SameTreeAsGumbo(mine, ParseWithGumbo(ParserInput("<table><p><i><div>\n<h1>t<h1>f", gumboStorage))));
    // Nothing to re-open, or a text that is not spaces alone: gumbo builds the same tree.
    for (const std::string other : {"<table><p><div>\n<h1>t<h1>e", "<table><p><i><div>x\n<h1>t<h1>e"}) {
        const HtmlTree tree = ParseWithMyHtml(ParserInput(other, storage), 0);
        EXPECT_FALSE(tree.tableSpaceReopened) << other;
        EXPECT_TRUE(SameTree(tree, ParseWithGumbo(ParserInput(other, gumboStorage)))) << other;
    }
    // Past the bound, closing formatting elements moved out of a table leaves
    // the table's row the current element: spaces, and a STYLE, go into it.
    std::string open, tables;
    for (int i = 0; i < 600; ++i) open += "<b>";
    for (int i = 0; i < 170; ++i) tables += "<table><tr><td>";
    for (const std::string& deep :
         {"<table><tr><td>x</td></tr><div>" + open +
              "<div><ul><li><a>t</a></li></ul></div>\n<p>2024</p>\n<div>\n<table><tr><td>y</td></tr></table>",
          tables + "<table><tr><td>z</td><i>x<i>y<p>e</p><style>s</style>r"}) {
        const HtmlTree capped = ParseWithMyHtml(ParserInput(deep, storage), 0);
        ASSERT_TRUE(capped.formattingCapped);
        EXPECT_TRUE(SameTreeAsGumbo(capped, ParseWithGumbo(ParserInput(deep, gumboStorage)))) << deep.substr(deep.size() - 40);
        std::string other = deep;
        other.replace(other.find("<p>") + 3, 1, "#");  // another text in the paragraph
        EXPECT_FALSE(SameTreeAsGumbo(capped, ParseWithGumbo(ParserInput(other, gumboStorage))));
    }
}

// A name given twice in one tag: the first stands and the repeat is left out,
// as a browser reads the tag; an element with many attributes too.
TEST(ParserAgreement, RepeatedAttributeName) {
    std::string many;
    for (int i = 0; i < 40; ++i) many += " a" + std::to_string(i) + "=" + std::to_string(i);
    for (const std::string& page :
         {std::string("<meta content=\"text/html; charset=utf-8\" content=\"text/html; charset=Shift_JIS\">"
                      "<table><tr><td colspan=2 COLSPAN=3>x</td></tr></table>"),
          "<p" + many + " a3=again a39=again" + many + ">p</p><p a3=3 a3=4>q</p>"}) {
        std::string storage, gumboStorage;
        const HtmlTree mine = ParseWithMyHtml(ParserInput(page, storage), 0);
        EXPECT_TRUE(SameTree(mine, ParseWithGumbo(ParserInput(page, gumboStorage)))) << page.substr(0, 40);
    }
    std::string storage;
    const HtmlTree mine = ParseWithMyHtml(ParserInput("<p a=1 b=2 a=3 A=4>x</p>", storage), 0);
    for (const HtmlTree::Node& n : mine.nodes) {
        if (n.type != HtmlTree::NodeType::Element || n.tag != HtmlTag::P) continue;
        EXPECT_EQ(n.count, 2u);
        EXPECT_EQ(mine.AttributeValue(n, "a"), std::optional<std::string_view>("1"));
    }
    // A repeat without a value: gumbo joins it to the next name ("ac"), so
    // the comparison leaves it out of gumbo's text, as the tree does.
    const std::string_view valueless = ParserInput("<p a b a c d>x</p><svg a/a><p e=1 e/>y", storage);
    const std::string forGumbo = GumboInput(valueless);
    EXPECT_EQ(forGumbo, "<p a b   c d>x</p><svg a/ ><p e=1  />y");
    EXPECT_TRUE(SameTree(ParseWithMyHtml(valueless, 0), ParseWithGumbo(forGumbo)));
    EXPECT_FALSE(SameTree(ParseWithMyHtml(valueless, 0), ParseWithGumbo(valueless)));
}

// Text broken up by tags the tree builder drops, in each place text goes:
// MyHTML's tree is the one of the same page without those tags, however its
// long texts are kept while it parses, and whenever its finished parts are
// moved out.
TEST(ParserAgreement, TextBrokenByDroppedTags) {
    struct Case {
        std::string before, piece, pieceWithoutTags, after;
    };
    const std::string table = "<table><tr><td>a</td><td>b</td></tr></table>";
    const Case cases[] = {
        {"", "1</x>", "1", table},
        {"", "<tr><td>1</td><td>2</td></tr>\n", "12\n", table},
        {"<p>" + std::string(300, 'w') + "<b>", "b</x>", "b", "</b>" + table},
        {"<table>", "z</x>", "z", "<tr><td>1</td></tr></table>"},
        {"<div><table><tr>", "k</x>", "k", "<td>c</td></tr></table>m</div>"},
        {"<template>", "t</x>", "t", "</template>" + table},
        {"<select>", "o</x><td>", "o", "</select>" + table},
        {"<svg>", "s</td>", "s", "</svg>" + table},
        {"<table><tr><td>1<tr>", "d</x>", "d", "</td></tr></table>"},
    };
    for (const Case& c : cases) {
        std::string page = c.before, withoutTags = c.before;
        for (int i = 0; i < 600; ++i) {
            page += c.piece;
            withoutTags += c.pieceWithoutTags;
        }
        page += c.after;
        withoutTags += c.after;
        const HtmlTree expected = ParseWithMyHtml(withoutTags, 0);
        for (std::size_t round : {std::size_t{0}, std::size_t{1}, std::size_t{7}, kMyHtmlTokensPerRound})
            EXPECT_TRUE(SameTree(ParseWithMyHtml(page, round), expected)) << c.before << c.piece << " every " << round;
    }
}

// Formatting elements left open fall under the bound on nesting too: the tree
// stays at the bound and its text is the page's and gumbo's, however the page
// goes on after them (a block closed round them, a paragraph closing them).
TEST(ParserAgreement, UnclosedFormattingElementsPastTheBound) {
    for (const char* tag : {"b", "font", "i", "strong", "em", "u"}) {
        std::string open;
        for (int i = 0; i < 3000; ++i) open += std::string("<") + tag + ">";
        for (const std::string& page : {"<div>" + open + "x</div>y", "<p>" + open + "x<p>y", open + "x"}) {
            std::string storage, gumboStorage;
            const HtmlTree mine = ParseWithMyHtml(ParserInput(page, storage), 0);
            EXPECT_TRUE(mine.nestingCapped && mine.formattingCapped) << tag;
            std::size_t deepest = 0;
            std::vector<std::uint32_t> ends;  // the ends of the elements holding node i
            for (std::uint32_t i = 0; i < mine.nodes.size(); ++i) {
                while (!ends.empty() && ends.back() <= i) ends.pop_back();
                deepest = std::max(deepest, ends.size());
                if (mine.nodes[i].type == HtmlTree::NodeType::Element) ends.push_back(mine.nodes[i].end);
            }
            EXPECT_LE(deepest, 520u) << tag;
            const std::string text = AllTextOf(mine);
            EXPECT_EQ(text, page.back() == 'x' ? "x" : "xy") << tag << " " << page.substr(0, 8);
            EXPECT_TRUE(SameTreeAsGumbo(mine, ParseWithGumbo(ParserInput(page, gumboStorage)))) << tag << " "
                                                                                                   << page.substr(0, 8);
            EXPECT_TRUE(SameTree(ParseWithMyHtml(ParserInput(page, storage), 1), mine)) << tag;
        }
    }
}

// The comparison gives gumbo, for the end tag of an unknown element, the end
// tags of the unknown elements MyHTML closed for it (gumbo would close the
// innermost unknown element, whatever its name), and an empty comment where
// it closed none; never inside the text of a raw-text element, where they are text for
// both parsers, nor in comments and attribute values. An end tag that is not
// one ("</xmp$") does not end that text. Both parsers run with scripts off:
// a NOSCRIPT in the body holds markup.
TEST(ParserAgreement, UnknownEndTagsAsMyHtmlClosedThem) {
    struct Case {
        std::string page, forGumbo;
    };
    const std::string t = "<table><tr><td>1</td><td>2</td></tr></table>";
    const Case cases[] = {
        {"<h1><x></y><h1>a</h1>" + t, "<h1><x><!----><h1>a</h1>" + t},
        {"<p><x>a</x></x>b</p>" + t, "<p><x>a</x><!---->b</p>" + t},
        {"<xmp><b>x</b></xmp$<p>t</x></text>" + t, ""},
        {"<xmp>a</x></XMP ><p>b</y>" + t, "<xmp>a</x></XMP ><p>b<!---->" + t},
        {"<div><xmp>a</xmp/>c</y></div>" + t, "<div><xmp>a</xmp/>c<!----></div>" + t},
        {"<p>a<plaintext>b</y></plaintext>" + t, ""},
        {"<script>var s = '</y>';</script\t></z><p>s</p>" + t, "<script>var s = '</y>';</script\t><!----><p>s</p>" + t},
        {"<style>p{} </y></style></y>" + t, "<style>p{} </y></style><!---->" + t},
        {"<textarea></y></textareax></textarea>" + t, ""},
        {"<title>a</y></title>" + t, ""},
        {"<p><iframe></y></iframe><noembed></y></noembed><noframes></y></noframes>" + t, ""},
        {"<body><p>a</p><noscript></y><p>b</p></noscript>" + t, "<body><p>a</p><noscript><!----><p>b</p></noscript>" + t},
        {"<body><noscript><x></y>a<p>b</noscript>" + t, "<body><noscript><x><!---->a<p>b</noscript>" + t},
        // One closing another unknown element inside its own: both are closed.
        {"<y><z></y>t" + t, "<y><z></z></y>t" + t},
        {"<y><b><z><i></y>t" + t, "<y><b><z><i></z></y>t" + t},
        {"<body><noscript><x></noscript><h1><y></x><h1>a</h1>" + t, "<body><noscript><x></noscript><h1><y><!----><h1>a</h1>" + t},
        {"<head><noscript><x></noscript></head><body><h1>a</h1>" + t, ""},
        // Nor inside what the tokenizer reads as a comment ("</" and no
        // letter, "<!", "<?") or as a quoted attribute value.
        {"<p>a</~x</y>b<p>c" + t, ""},
        // One that closes nothing is an empty comment for gumbo: the texts
        // around it stay apart, and a text of spaces alone in a table stays there.
        {"<p><</t>e&am</t>p;" + t, "<p><<!---->e&am<!---->p;" + t},
        {"<table><tr><td>1</td></tr>z</x>\t</x>z</table>", "<table><tr><td>1</td></tr>z<!---->\t<!---->z</table>"},
        // Before anything else of the page it stays: it closes nothing for gumbo either.
        {"</x><!DOCTYPE html><p><table><tr><td>1</td></tr></table>", ""},
        {"<p>a<?x </y>b<!x </y>c<!-->d</y>e" + t, "<p>a<?x </y>b<!x </y>c<!-->d<!---->e" + t},
        {"<h1 title=\"1></y>\">a</h1><h2 x='</y>'></y>b</h2>" + t, "<h1 title=\"1></y>\">a</h1><h2 x='</y>'><!---->b</h2>" + t},
        // In SVG and MathML a TITLE holds markup, and so does one in a SELECT.
        {"<e><svg><title><math></g><title><p>q" + t, "<e><svg><title><math><!----><title><p>q" + t},
        {"<select><title>a</y></select><p>b" + t, "<select><title>a<!----></select><p>b" + t},
        // A tag that ends SVG content (I, P, DIV...) makes a later STYLE raw text again.
        {"<svg><style>s</y><i>b</i><style>p</y></style>" + t, "<svg><style>s<!----><i>b</i><style>p</y></style>" + t},
    };
    for (const Case& c : cases) {
        std::string storage, expectedStorage;
        const std::string forGumbo = GumboInput(ParserInput(c.page, storage));
        EXPECT_EQ(forGumbo, ParserInput(c.forGumbo.empty() ? c.page : c.forGumbo, expectedStorage)) << c.page;
        for (int mode : {1, 2}) {
            ExtractOptions options;
            options.cellBreakMode = mode;
            EXPECT_EQ(ExtractCsvFromUtf8(c.page, options),
                      ExtractTablesToCsv(HtmlDocument(ParseWithGumbo(forGumbo)), options))
                << c.page;
        }
    }
}

// Raw text running to the end of the page and ending in what could still be
// an end tag ('<', "</" and letters) is text; MyHTML dropped all of it once an
// end tag of another element stood in it. Its tree, from the text as the
// parsers are given it, is gumbo's from the page as it is.
TEST(ParserAgreement, RawTextCutOffInAnEndTag) {
    for (const char* page :
         {"<table><tr><td><xmp>a</b>b<", "<p><xmp>x</b>y</", "<p><title>x</b>y</Ti", "<style>a</b>b<!--<",
          "<p><textarea>a&amp;</b>b</t", "<p><iframe>x</b y<", "<p><noembed>x</b>y</noembed",
          "<p><noframes>x</b>y<", "<p><script>x</b>y<"}) {
        std::string storage;
        const HtmlTree mine = ParseWithMyHtml(ParserInput(page, storage), 0);
        EXPECT_TRUE(SameTree(mine, ParseWithGumbo(page))) << page;
        const std::string text = AllTextOf(mine);
        EXPECT_NE(text.find("</b"), std::string::npos) << page;
    }
}

// "</" and a letter in the text of a raw-text element, no end tag of its own,
// leaves its character references as written (MyHTML read them once such a
// text was marked as a title's or a text area's, whose references count).
TEST(ParserAgreement, RawTextKeepsCharacterReferencesPastAnotherEndTag) {
    for (const std::string element : {"xmp", "style", "iframe", "noembed", "noframes"}) {
        const std::string page = "<p><" + element + ">a&amp;</b>b&lt;c&#65;</" + element + "><table><td><xmp></b>&amp";
        std::string storage;
        const HtmlTree mine = ParseWithMyHtml(ParserInput(page, storage), 0);
        EXPECT_TRUE(SameTree(mine, ParseWithGumbo(page))) << page;
        const std::string text = AllTextOf(mine);
        EXPECT_EQ(text, "a&amp;</b>b&lt;c&#65;</b>&amp") << page;
    }
    // A title's and a text area's references still count.
    std::string storage;
    const HtmlTree rcdata = ParseWithMyHtml(ParserInput("<title>a</b>&amp;</title><textarea>&lt;</b></textarea>", storage), 0);
    const std::string text = AllTextOf(rcdata);
    EXPECT_EQ(text, "a</b>&<</b>");
}

// "</>" is nothing to the tokenizer: the page reads as without it, in a table
// too, where the text moved out before the table stays one text, its white
// space with it (an empty comment in its place left that in the table). Its
// tree, from the text as the parsers are given it, is gumbo's from the page
// as it is, and so is the CSV text.
TEST(ParserAgreement, EmptyEndTagIsNothing) {
    // (Where an empty comment keeps texts apart the text is in pieces; it reads the same.)
    for (const char* page : {"<ul><li><pre><table> </>x</table></pre></li></ul>", "<table>x</> <tr><td>1</td></tr></table>",
                             "<ul><li>a<</>b&am</>p;c&</>d&#3</>8;e&amp</>;</li></ul>"}) {
        std::string storage;
        if (std::string_view(page).find("&am") == std::string_view::npos) {
            EXPECT_TRUE(SameTree(ParseWithMyHtml(ParserInput(page, storage), 0), ParseWithGumbo(page))) << page;
        }
        const ExtractOptions options;
        EXPECT_EQ(ExtractCsvFromUtf8(page, options), ExtractTablesToCsv(HtmlDocument(ParseWithGumbo(page)), options))
            << page;
    }
}
