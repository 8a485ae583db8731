#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "table/extract.h"
#include "table/html_document.h"
#include "table/myhtml/myhtml_tree.h"

using namespace tessellan;

namespace {

// UTF-8 page text in, code page 932 CSV text out.
std::string Csv(const std::string& utf8Html, ExtractOptions options = {}) {
    return ExtractCsvFromUtf8(utf8Html, options);
}

}  // namespace

TEST(ExtractTablesToCsv, WorkedExampleByteForByte) {
    const std::string page =
        "<table><tr><td rowspan=2>A</td><td>B</td></tr><tr><td>E<br>F</td></tr></table>"
        "<ul><li>x</li><li>y,z</li></ul><p>End</p>";
    EXPECT_EQ(Csv(page), "A,B,\n,E,\n,F,\nx,\"y,z\",\nEnd\n");
}

TEST(ExtractTablesToCsv, RecordsOfTablesListsAndParagraphs) {
    struct Case {
        std::string html;
        std::string csv;
    } cases[] = {
        {"<div>text <b>only</b></div><span>x</span>", ""},
        // An outer table gives nothing; its cells after the inner table are ignored.
        {"<table><tr><td>o1</td><td><table><tr><td>i</td></tr></table></td><td>o3</td></tr></table>", "i,\n"},
        // W never shrinks within a run.
        {"<table><tr><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td></tr></table>"
         "<table><tr><td>a</td><td>b</td><td>c</td></tr></table>",
         "1,2,3,4,5,\na,b,c,,,\n"},
        {"<table><tr><td>a</td><td>b</td><td>c</td></tr></table>"
         "<table><tr><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td></tr></table>",
         "a,b,c,\n1,2,3,4,5,\n"},
        // Quoting.
        {"<table><tr><td>say \"hi\"</td><td>a,b</td><td>\"x\",y</td><td>plain</td></tr></table>",
         "\"say \"\"hi\"\"\",\"a,b\",\"\"\"x\"\",y\",plain,\n"},
        // A line break at the end of a cell gives one more, empty line.
        {"<table><tr><td>a<br></td><td>b</td></tr></table>", "a,b,\n,,\n"},
        // List items lose their line breaks; a list's record ends only when something follows.
        {"<ul><li>a<br>b</li><li>c</li></ul><ol><li>d</li></ol>", "ab,c,\nd,"},
        {"<dl><dt>t</dt><dd>d1</dd><dd>d2</dd></dl><h3>h</h3>", "d1,d2,\nh\n"},
        {"<ul><li>a</li></ul><table><tr><td>x</td></tr></table>", "a,\nx,\n"},
        // A paragraph keeps CR LF inside its field, unquoted.
        {"<p>a<br>b</p><p>c,d</p>", "a\r\nb\n\"c,d\"\n"},
        // Paragraphs inside cells are written when the walk meets them.
        {"<table><tr><td><p>P</p></td><td>x</td></tr></table>", "P\nP,x,\n"},
        {"<table><tr><td>x</td><td><p>Q</p></td></tr></table>", "x,Q,\nQ\n"},
        // TH is a cell like TD; a caption's own text is not written.
        {"<table><caption>cap</caption><tr><th>h</th><td>d</td></tr></table>", "h,d,\n"},
        // Row spans shift later rows' cells right.
        {"<table><tr><td rowspan=2>1</td><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td></tr>"
         "<tr><td>6</td><td>7</td><td>8</td></tr></table>",
         "1,2,3,\n,4,5,\n6,7,8,\n"},
        {"<table><tr><td>1</td><td rowspan=2>2</td><td>3</td></tr><tr><td>4</td><td>5</td></tr></table>",
         "1,2,3,\n4,,5,\n"},
        // Column spans move the next cell right.
        {"<table><tr><td colspan=2>a</td><td>b</td></tr><tr><td>1</td><td>2</td><td>3</td></tr></table>",
         "a,,b,\n1,2,3,\n"},
        // Cells walked in document order are counted against the rows collection's order.
        {"<table><tfoot><tr><td>f</td></tr></tfoot><tbody><tr><td>b1</td><td>b2</td></tr></tbody>"
         "<thead><tr><td>h1</td><td>h2</td><td>h3</td></tr></thead></table>",
         "f,b1,b2,\nh1,h2,,\nh3,,,\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Csv(c.html), c.csv) << c.html;
}

TEST(ExtractTablesToCsv, ACellGivesAtMostTwentyLines) {
    std::string cell;
    for (int i = 1; i <= 25; ++i) cell += "L" + std::to_string(i) + "<br>";
    std::string csv = Csv("<table><tr><td>" + cell + "</td><td>b</td></tr></table>");
    std::string expected = "L1,b,\n";
    for (int i = 2; i <= 20; ++i) expected += "L" + std::to_string(i) + ",,\n";
    EXPECT_EQ(csv, expected);
}

TEST(ExtractTablesToCsv, SpansAndEmptyRowsNeverLoseOrMisplaceText) {
    struct Case {
        std::string html;
        std::string csv;
    } cases[] = {
        // A row span below the last row is dropped.
        {"<table><tr><td rowspan=5>a</td><td>b</td></tr></table><table><tr><td>c</td></tr></table>",
         "a,b,\nc,,\n"},
        // A cell pushed to a column at or beyond W widens every record from its row on.
        {"<table><tr><td rowspan=2 colspan=3>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
         "a,,,b,\n,,,c,\n"},
        // A row without cells writes nothing but a span still covers it.
        {"<table><tr><td rowspan=3>a</td><td>b</td></tr><tr></tr><tr><td>c</td></tr></table>",
         "a,b,\n,c,\n"},
        {"<table><tr></tr></table><table></table><table><tr><td>x</td></tr><tr></tr></table><p>p</p>",
         "x,\np\n"},
        // Huge spans are capped and stay cheap.
        {"<table><tr><td rowspan=99999 colspan=99999>a</td></tr><tr><td>b</td></tr></table>",
         "a,\n" + std::string(1000, ',') + "b,\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Csv(c.html), c.csv) << c.html;
}

TEST(ExtractTablesToCsv, LongAndDeepTables) {
    std::string rows;
    for (int i = 0; i < 300; ++i) rows += "<tr><td>" + std::to_string(i) + "</td></tr>";
    std::string csv = Csv("<table>" + rows + "</table>");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 300);
    EXPECT_EQ(csv.substr(csv.size() - 5), "299,\n");

    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<table><tr><td>o<td>";
    deep += "deep";
    EXPECT_EQ(Csv(deep), "o,deep,\n");
}

TEST(ExtractTablesToCsv, CellLineBreaksReplacedInModeTwo) {
    const std::string page = u8"<table><tr><td>馬<br>番</td><th>a<br><div>b</div></th></tr></table>"
                             u8"<p>x<br>y</p><ul><li>l<br>m</li></ul>";
    EXPECT_EQ(Csv(page, {1, "-"}), "馬,a,\n番,,\n,b,\nx\r\ny\nlm,");
    EXPECT_EQ(Csv(page, {2, ""}), "馬番,ab,\nx\r\ny\nlm,");
    EXPECT_EQ(Csv(page, {2, "／"}), "馬／番,a／／b,\nx\r\ny\nlm,");
}

TEST(ExtractTablesToCsv, JapaneseTextComesOutInCodePage932) {
    EXPECT_EQ(Csv(u8"<table><tr><td>１着</td><td>馬番\u00a0</td><td>\u2460</td><td>\U0001F600</td></tr></table>"),
              std::string("１着,馬番 ,") + "\x87\x40" + ",?,\n");
    EXPECT_EQ(ExtractCsvFromUtf16(u"\uFEFF<p>中山</p>", {}), "中山\n");
    EXPECT_EQ(ExtractCsvFromUtf8(u8"\uFEFF<p>中山</p>", {}), "中山\n");
}

// A page the parser could not read (here: MyHTML could not be set up) says so
// through every way in, instead of reading as a page without tables; the
// parser is set up again for the next page.
TEST(ExtractTablesToCsv, PageTheParserCouldNotReadIsReportedNotEmpty) {
    struct SetupFails {
        SetupFails() { FailMyHtmlSetupForTests(true); }
        ~SetupFails() { FailMyHtmlSetupForTests(false); }
    };
    const std::string page = "<title>t</title><table><tr><td>1</td></tr></table>";
    {
        SetupFails fails;
        HtmlDocument doc(page);
        EXPECT_TRUE(doc.ParserFailed());
        EXPECT_EQ(doc.ElementCount(), 0);
        bool fromUtf8 = false, fromUtf16 = false, fromBytes = false;
        EXPECT_EQ(ExtractCsvFromUtf8(page, {}, nullptr, &fromUtf8), "");
        EXPECT_EQ(ExtractCsvFromUtf16(u"<p>a</p>", {}, nullptr, &fromUtf16), "");
        EXPECT_EQ(ExtractCsvFromPageBytes(page, {}, {}, nullptr, &fromBytes), "");
        EXPECT_TRUE(fromUtf8 && fromUtf16 && fromBytes);
    }
    bool failed = true;
    std::string title;
    EXPECT_EQ(ExtractCsvFromPageBytes(page, {}, {}, &title, &failed), "1,\n");
    EXPECT_FALSE(failed);
    EXPECT_EQ(title, "t");
    EXPECT_FALSE(HtmlDocument(page).ParserFailed());
}

// Records are padded to the widest row met: a small page can ask for a text
// of its rows times that width. Past the bound on fields the page is not
// read; below it the text keeps every padding field.
TEST(ExtractTablesToCsv, TextPastTheBoundOnFieldsIsNotMade) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // One row of 8,000 cells over 8,000 rows of one: 64 million fields.
    const std::string wide = "<title>t</title><table><tr>" + repeat("<td>1", 8000) + repeat("<tr><td>2", 8000) + "</table>";
    bool failed = false;
    std::string title;
    EXPECT_EQ(ExtractCsvFromPageBytes(wide, {}, {}, &title, &failed), "");
    EXPECT_TRUE(failed);
    EXPECT_EQ(title, "t");
    bool tooLarge = false;
    EXPECT_EQ(ExtractTablesToCsv(HtmlDocument(wide), {}, &tooLarge), "");
    EXPECT_TRUE(tooLarge);
    // Spans alike: ten cells of 1,000 columns each over 6,000 rows.
    const std::string spans = "<table><tr>" + repeat("<td colspan=1000>x", 10) + repeat("<tr><td>1", 6000) + "</table>";
    EXPECT_EQ(ExtractCsvFromPageBytes(spans, {}, {}, nullptr, &failed), "");
    EXPECT_TRUE(failed);
    // 2,000 rows of them: 18 million fields, written in full.
    const std::string below = "<table><tr>" + repeat("<td colspan=1000>x", 10) + repeat("<tr><td>1", 2000) + "</table>";
    const std::string csv = ExtractCsvFromPageBytes(below, {}, {}, nullptr, &failed);
    EXPECT_FALSE(failed);
    std::string row = "x,";
    for (int i = 1; i < 10; ++i) row += std::string(999, ',') + "x,";
    EXPECT_EQ(csv.substr(0, row.size() + 1), row + "\n");
    EXPECT_EQ(csv.size(), (row.size() + 1) + 2000 * (2 + 9000 + 1));
    EXPECT_EQ(csv.substr(row.size() + 1, 9003), "1," + std::string(9000, ',') + "\n");
}
