// The extended reading, and what both readings leave out.
#include <gtest/gtest.h>

#include <string>

#include "table/extract.h"
#include "text/cp932.h"

using namespace tessellan;

namespace {

// Only the extended flag differs between two calls, so a difference in their results comes from
// the reading alone. The code page 932 result is turned back into UTF-8 to compare with the u8
// literals.
std::string Csv(const std::string& utf8Html, bool extended) {
    ExtractOptions options;
    options.extended = extended;
    return Cp932ToUtf8(ExtractCsvFromUtf8(utf8Html, options));
}

}  // namespace

// The classic column guards the old output while the extended one changes. In the block case, the
// outer DIV holding a DIV and a P writes no record of its own, only x and p do, and the DIV with
// just a space writes nothing.
TEST(ExtendedReading, EachPatternInBothReadings) {
    struct Case {
        const char* what;
        std::string html;
        std::string classic;
        std::string extended;
    } cases[] = {
        {"paragraphs and lists inside a cell are in the cell's text only",
         u8"<table><tr><td>馬番</td><td>馬名</td></tr>"
         u8"<tr><td>1</td><td><p>アオゾラ</p><ul><li>父：ソラ</li></ul></td></tr>"
         u8"<tr><td>2</td><td><p>ハナミズキ</p></td></tr></table>",
         u8"馬番,馬名,\n1,アオゾラ,\n,父：ソラ,\nアオゾラ\n父：ソラ,\n2,ハナミズキ,\nハナミズキ\n",
         u8"馬番,馬名,\n1,アオゾラ,\n,父：ソラ,\n2,ハナミズキ,\n"},
        {"a definition list's terms are fields like its descriptions",
         u8"<dl><dt>11 R</dt><dd>優駿特別</dd></dl>", u8"優駿特別,", u8"11 R,優駿特別,"},
        {"an image stands for its alt text where nothing else is shown",
         u8"<table><tr><td><img src=w.png alt=\"枠1白\"></td><td>1<img src=b.png alt=\"ブリンカー\"></td></tr></table>",
         u8",1,\n", u8"枠1白,1,\n"},
        {"a block holding only text writes a record like a paragraph",
         u8"<div class=race>11R</div><div><span>5/31(日)</span> 東京</div><div><div>x</div><p>p</p></div><div> </div>",
         u8"p\n", u8"11R\n5/31(日) 東京\nx\np\n"},
        {"a block inside a list item or a paragraph is not written twice",
         u8"<ul><li><div>1R</div></li></ul>", u8"1R,", u8"1R,"},
        {"elements hidden by their attributes or by the browser's mark are left out",
         u8"<p hidden>a</p><div style=\"display:none\"><p>b</p></div><p data-tessellan-hidden>c</p><p>d</p>",
         u8"a\nb\nc\nd\n", u8"d\n"},
        {"a hidden row of the table being read keeps its place",
         u8"<table><tr><td>1</td></tr><tr hidden><td>2</td></tr><tr><td>3</td></tr></table>", u8"1,\n2,\n3,\n",
         u8"1,\n2,\n3,\n"},
        {"nothing inside NOSCRIPT is read, in either reading",
         u8"<body><noscript><p>スクリプトを有効にしてください</p><table><tr><td>n</td></tr></table></noscript><p>本文</p>",
         u8"本文\n", u8"本文\n"},
    };
    // The text in what names the pattern when a check fails, since both readings share one row.
    for (const Case& c : cases) {
        EXPECT_EQ(Csv(c.html, false), c.classic) << c.what;
        EXPECT_EQ(Csv(c.html, true), c.extended) << c.what;
    }
}

// The title is trimmed and its inner run of two spaces becomes one.
TEST(ExtendedReading, PageTitleComesWithTheBytes) {
    std::string title;
    // The returned CSV is dropped on purpose, as only the title matters here.
    ExtractCsvFromPageBytes(u8"<html><head><title> 2026年6月1日  出馬表 </title></head><body><p>x</p></body></html>",
                            ExtractOptions{}, {}, &title);
    // The title arrives in code page 932, like the CSV text, and needs converting before the
    // comparison.
    EXPECT_EQ(Cp932ToUtf8(title), u8"2026年6月1日 出馬表");
}
