#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <vector>

#include "table/html_document.h"

using namespace tessellan;

namespace {

// Inner text of the BODY of a page whose head stays empty (element 2).
std::string BodyText(const std::string& bodyHtml) {
    HtmlDocument doc("<body>" + bodyHtml);
    return doc.InnerText(2);
}

std::vector<int> OfKind(const HtmlDocument& doc, HtmlKind kind) {
    std::vector<int> out;
    for (int e = 0; e < doc.ElementCount(); ++e)
        if (doc.Kind(e) == kind) out.push_back(e);
    return out;
}

}  // namespace

TEST(HtmlDocument, InnerTextAsABrowserRendersIt) {
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"a  b\t\n c", "a b c"},
        {"  a  ", "a"},
        {"a<span> </span>b<b> c</b>", "a b c"},
        {"<b>a</b><i>b</i>", "ab"},
        {"a&amp;b&nbsp;&nbsp;c&lt;", u8"a&b\u00a0\u00a0c<"},
        {u8"全角\u3000\u3000空白 ", u8"全角\u3000\u3000空白"},
        {"a<br>b", "a\r\nb"},
        {"a <br> b", "a\r\nb"},
        {"a<br><div>b</div>", "a\r\n\r\nb"},
        {"<div>a</div><br>b", "a\r\n\r\nb"},
        {"end<br>", "end\r\n"},
        {"<br>a", "\r\na"},
        {"<div>a</div><div>b</div>", "a\r\nb"},
        {"<div><div> a </div></div>\n<p>b</p><h2>c</h2>", "a\r\nb\r\nc"},
        {"<p>a</p>", "a"},
        {"<ul><li>x</li><li>y</li></ul>z", "x\r\ny\r\nz"},
        {"x<script>s</script><style>t</style><template>u</template><noscript>n</noscript>y", "xy"},
        {"<span hidden>h</span>v", "v"},
        {"<span style=\"color:red; Display : None !important\">h</span>v<i style=\"x-display:none\">i</i>", "vi"},
        {"<pre>a  b\n c</pre>d", "a  b\r\n c\r\nd"},
        {"<textarea>x  y</textarea>", "x  y"},
        {"<select><option>1R</option><option>2R</option></select>", "1R\r\n2R"},
        {u8"<ruby>馬<rp>(</rp><rt>うま</rt><rp>)</rp></ruby>", u8"馬うま"},
        {"<table><tr><td>a</td><td> b </td><th>c</th></tr><tr><td>d<p>e</p></td></tr></table>",
         "a\tb\tc\r\nd\r\ne"},
        {"<table><tr><td><p>a</p></td><td>b</td></tr></table>", "a\tb"},
    };
    for (const auto& c : cases) EXPECT_EQ(BodyText(c.html), c.text) << c.html;
}

TEST(HtmlDocument, TitleAndHeadAreLeftOut) {
    HtmlDocument doc("<html><head><title>T</title></head><body>b</body></html>");
    EXPECT_EQ(doc.InnerText(0), "b");
}

TEST(HtmlDocument, RowsInCollectionOrderAndOwnCellsOnly) {
    HtmlDocument doc(
        "<table><tfoot><tr><td>f</td></tr></tfoot>"
        "<tr><td>b1</td><td>b2<table><tr><td>n</td></tr></table></td></tr>"
        "<thead><tr><th>h1</th><th>h2</th><th>h3</th></tr></thead></table>");
    std::vector<int> tables = OfKind(doc, HtmlKind::Table);
    ASSERT_EQ(tables.size(), 2u);
    std::vector<int> rows = doc.Rows(tables[0]);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(doc.Cells(rows[0]).size(), 3u);
    EXPECT_EQ(doc.Cells(rows[1]).size(), 2u);
    EXPECT_EQ(doc.Cells(rows[2]).size(), 1u);
    EXPECT_EQ(doc.InnerText(doc.Cells(rows[0])[0]), "h1");
    EXPECT_EQ(doc.InnerText(doc.Cells(rows[2])[0]), "f");
    EXPECT_TRUE(doc.ContainsTable(tables[0]));
    EXPECT_FALSE(doc.ContainsTable(tables[1]));
    EXPECT_FALSE(doc.ContainsTable(doc.Cells(rows[1])[0]));
    EXPECT_TRUE(doc.ContainsTable(doc.Cells(rows[1])[1]));
    EXPECT_EQ(doc.Rows(tables[1]).size(), 1u);
}

TEST(HtmlDocument, SpansReadAsBrowsersReadThem) {
    struct Case {
        const char* value;
        int row;
        int col;
    } cases[] = {
        {"", 1, 1},     {"0", 1, 1},      {"-2", 1, 1},        {"x", 1, 1},
        {"2.5", 2, 2},  {" 3", 3, 3},     {"+2", 2, 2},        {"4px", 4, 4},
        {"1001", 1001, 1000}, {"70000", 65534, 1000}, {"99999999999999999999", 65534, 1000},
    };
    for (const auto& c : cases) {
        std::string v = c.value;
        HtmlDocument doc("<table><tr><td rowspan=\"" + v + "\" colspan=\"" + v + "\">a</td><td>b</td></tr></table>");
        std::vector<int> cells = OfKind(doc, HtmlKind::Cell);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(doc.RowSpan(cells[0]), c.row) << v;
        EXPECT_EQ(doc.ColSpan(cells[0]), c.col) << v;
        EXPECT_EQ(doc.RowSpan(cells[1]), 1);
    }
}

TEST(HtmlDocument, ElementKindsInDocumentOrder) {
    HtmlDocument doc("<ul><li>a</li></ul><ol></ol><dl><dt>t</dt><dd>d</dd></dl><dir></dir><menu></menu>"
                     "<h1>h</h1><h6>h</h6><p>p</p><svg><p></p></svg>");
    std::vector<HtmlKind> kinds;
    for (int e = 0; e < doc.ElementCount(); ++e)
        if (doc.Kind(e) != HtmlKind::Other) kinds.push_back(doc.Kind(e));
    using K = HtmlKind;
    // The P after the SVG is an HTML paragraph the parser moves out of the SVG.
    EXPECT_EQ(kinds, (std::vector<K>{K::List, K::ListItem, K::List, K::List, K::Term, K::ListItem, K::List, K::List,
                                     K::Paragraph, K::Paragraph, K::Paragraph, K::Paragraph}));
}

// A page nested far deeper than any real one is parsed and freed without
// running out of stack: the document is built and dropped on a thread with a
// small stack (1 MB; 20000 nested tables are 80000 levels of elements, and
// 100,000 nested DIVs are bounded in depth but keep their paragraph).
TEST(HtmlDocument, DeepNestingIsFreedWithoutRecursion) {
    struct Job {
        int tables = 0;
        std::vector<std::string> paragraphs;
        static void* Run(void* p) {
            auto* job = static_cast<Job*>(p);
            std::string html = "<html><body>";
            for (int i = 0; i < 20000; ++i) html += "<table><tr><td>";
            html += "x</body></html>";
            HtmlDocument doc(html);
            for (int e = 0; e < doc.ElementCount(); ++e)
                if (doc.Kind(e) == HtmlKind::Table) ++job->tables;
            std::string divs = "<html><body>";
            for (int i = 0; i < 100000; ++i) divs += "<div>";
            HtmlDocument deep(divs + "<p>x</p></body></html>");
            for (int e : OfKind(deep, HtmlKind::Paragraph)) job->paragraphs.push_back(deep.InnerText(e));
            return nullptr;
        }
    } job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &Job::Run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.tables, 20000);
    EXPECT_EQ(job.paragraphs, std::vector<std::string>{"x"});
}

// Past the bound on the depth of the tree, elements become siblings instead of
// children: every one is still there, and the text reads as before.
TEST(HtmlDocument, NestingPastTheBoundKeepsElementsAndText) {
    std::string html = "<body>", expected;
    for (int i = 0; i < 2000; ++i) {
        html += "<div><p>p" + std::to_string(i) + "</p>";
        expected += (i ? "\r\np" : "p") + std::to_string(i);
    }
    for (int i = 0; i < 2000; ++i) html += "</div>";
    HtmlDocument doc(html + "<p>end</p>");
    EXPECT_EQ(OfKind(doc, HtmlKind::Paragraph).size(), 2001u);
    EXPECT_EQ(doc.InnerText(2), expected + "\r\nend");
}

TEST(HtmlDocument, ParserInputAsABrowserReadsTheBytes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain <b>text</b> \xE9\xA6\xAC", "plain <b>text</b> \xE9\xA6\xAC"},
        {"a\r\nb\rc\n", "a\nb\nc\n"},
        // Invalid UTF-8: one U+FFFD for each lead byte and the continuation bytes that fit it.
        {"a\xE9\xA6" "b\xFF" "c\xC0\xAF" "d\xED\xA0\x80", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD"
                                                "d\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Control characters and noncharacters read as U+FFFD; white space and NUL stay.
        {"\x01\t\x0C\x7F\xC2\x85\xEF\xBF\xBE\xEF\xB7\x90", "\xEF\xBF\xBD\t\x0C\xEF\xBF\xBD\xEF\xBF\xBD"
                                                        "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // An empty end tag in markup goes; in raw text, comments and values it stays.
        {"a</>b<textarea></></textarea><p title=\"</>\"><!-- </> --><script>x</>y</script></>",
         "ab<textarea></></textarea><p title=\"</>\"><!-- </> --><script>x</>y</script>"},
        // Where the text before it would join what follows into a tag or a
        // character reference, an empty comment keeps them apart.
        {"a<</>b&am</>p;c&</>d&#3</>8;e", "a<<!---->b&am<!---->p;c&<!---->d&#3<!---->8;e"},
        // In SVG a STYLE holds markup; after a tag that ends SVG content it is raw text again.
        {"<svg><style></></style><p><style></></style>", "<svg><style></style><p><style></></style>"},
        // So is a bogus comment opened by "<!"; doctypes and other bogus comments stay.
        {"<!DocType html><!x>a<!->b<?x>c</ x>", "<!DocType html><!---->a<!---->b<?x>c</ x>"},
        // The end of the text in a tag's name drops the tag; a last '<' is text.
        {"a<b>c</b><pla", "a<b>c</b>"},
        {"a<b>c</b>d<", "a<b>c</b>d&lt;"},
        {"<p><<o", "<p>&lt;"},
        {"<select><title>a<", "<select><title>a&lt;"},
        {"<select><title>a<t", "<select><title>a"},
        {"<textarea>a<pla", "<textarea>a<pla"},
        // Raw text running to the end, ending in '<' or "</" and letters, is
        // closed by its element's own end tag, as the end of the text closes it.
        {"<xmp>a</b>b<", "<xmp>a</b>b<</xmp>"},
        {"<p><title>a</b>b</Ti", "<p><title>a</b>b</Ti</title>"},
        {"<style>a</b>b</", "<style>a</b>b</</style>"},
        {"<script>a</b>b<", "<script>a</b>b<"},
    };
    for (const auto& c : cases) {
        std::string storage;
        EXPECT_EQ(std::string(ParserInput(c.in, storage)), c.out) << c.in;
    }
    // A NUL in markup goes (U+FFFD in SVG); in a tag it reads as U+FFFD; in raw text it stays for the parser.
    using namespace std::string_literals;
    std::string storage;
    EXPECT_EQ(std::string(ParserInput("a<\0b\0<p title='\0'><svg>\0</svg><xmp>\0</xmp>"s, storage)),
              "a&lt;b<p title='\xEF\xBF\xBD'><svg>\xEF\xBF\xBD</svg><xmp>\0</xmp>"s);
}
