#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "table/extract.h"
#include "table/page_charset.h"

using namespace tessellan;

namespace {

// UTF-8 text in another charset, for making test pages.
std::string Encode(const std::string& utf8, const char* charset) {
    iconv_t cd = iconv_open(charset, "UTF-8");
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* o = &out[0];
    std::size_t oLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &oLeft);
    iconv_close(cd);
    out.resize(out.size() - oLeft);
    return out;
}

const char kJapanese[] =
    u8"<p>本日の中山競馬場は晴れ、芝コースは良馬場で行われました。馬番と指数を確認してください。</p>"
    u8"<table><tr><td>馬番</td><td>馬名</td></tr><tr><td>１</td><td>テストホース</td></tr></table>";

}  // namespace

TEST(PageCharset, MetaPrescan) {
    struct Case {
        std::string head;
        std::string charset;
    } cases[] = {
        {"<meta charset=\"Shift_JIS\">", "CP932"},
        {"<META CHARSET=windows-31j>", "CP932"},
        {"<meta charset='x-sjis'/>", "CP932"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">", "EUC-JP-MS"},
        {"<meta content='text/html;charset=\"utf-8\"' http-equiv=content-type>", "UTF-8"},
        // content without http-equiv declares nothing.
        {"<meta content=\"text/html; charset=euc-jp\">", ""},
        {"<!-- <meta charset=euc-jp> --><meta charset=cp932>", "CP932"},
        {"<script a=\"<meta charset=euc-jp>\"></script>", ""},
        {"<meta charset=utf-16le>", "UTF-8"},
        {"<meta charset=no-such-thing><meta charset=utf-8>", "UTF-8"},
        {std::string(1100, ' ') + "<meta charset=euc-jp>", ""},
        {"<meta charset=\"euc-jp", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrescanMetaCharset(c.head), c.charset) << c.head;
}

TEST(PageCharset, PagesOfEveryCharsetComeOutTheSame) {
    const std::string expected = "本日の中山競馬場は晴れ、芝コースは良馬場で行われました。馬番と指数を確認してください。\n"
                                 "馬番,馬名,\n１,テストホース,\n";
    const std::string body = kJapanese;
    struct Case {
        std::string bytes;
        const char* charset;
    } cases[] = {
        {body, "UTF-8"},
        {"\xEF\xBB\xBF" + body, "UTF-8"},
        {"\xFF\xFE" + Encode(body, "UTF-16LE"), "UTF-16LE"},
        {"\xFE\xFF" + Encode(body, "UTF-16BE"), "UTF-16BE"},
        {"<meta charset=Shift_JIS>" + Encode(body, "CP932"), "CP932"},
        {"<meta http-equiv=Content-Type content=\"text/html; charset=euc-jp\">" + Encode(body, "EUC-JP"),
         "EUC-JP-MS"},
        // No declaration: detected from the bytes.
        {Encode(body, "CP932"), "SHIFT_JIS"},
        {Encode(body, "EUC-JP"), "EUC-JP"},
        {Encode(body, "ISO-2022-JP"), "ISO-2022-JP"},
        // A declaration the bytes plainly contradict is not believed.
        {"<meta charset=euc-jp>" + body, "UTF-8"},
        {"<meta charset=utf-8>" + Encode(body, "CP932"), "SHIFT_JIS"},
        // A byte order mark beats any declaration.
        {"\xEF\xBB\xBF<meta charset=euc-jp>" + body, "UTF-8"},
    };
    for (const auto& c : cases) {
        std::string detected = DetectPageCharset(c.bytes);
        EXPECT_EQ(CharsetFromLabel(detected), CharsetFromLabel(c.charset)) << c.charset;
        EXPECT_EQ(ExtractCsvFromPageBytes(c.bytes, {}), expected) << c.charset;
    }
}

TEST(PageCharset, UndecodableBytesNeverStopTheRead) {
    EXPECT_EQ(ExtractCsvFromPageBytes("<meta charset=utf-8><p>a\xFF\xFE" "b</p>", {}), "a??b\n");
    EXPECT_EQ(ExtractCsvFromPageBytes(std::string("<p>a\0b</p>", 10), {}).substr(0, 1), "a");
    EXPECT_EQ(ExtractCsvFromPageBytes("", {}), "");
    EXPECT_EQ(ExtractCsvFromPageBytes("<meta charset=shift_jis><p>\x82", {}), "?\n");
    // A page loses one byte where no character starts: "<" after a lead byte still opens a tag.
    EXPECT_EQ(ExtractCsvFromPageBytes("<meta charset=shift_jis><p>\x94\x6E\x81</p><p>b</p>", {}), "馬?\nb\n");
}

// A charset named by the server's response: after a byte order mark, before the
// page's own declaration, and checked against the bytes like that declaration.
TEST(PageCharset, ServerLabelComesBeforeThePagesOwn) {
    const std::string expected = "本日の中山競馬場は晴れ、芝コースは良馬場で行われました。馬番と指数を確認してください。\n"
                                 "馬番,馬名,\n１,テストホース,\n";
    const std::string body = kJapanese;
    const std::string sjis = Encode(body, "CP932");
    struct Case {
        std::string bytes;
        std::string label;
        const char* charset;
    } cases[] = {
        {sjis, "Shift_JIS", "CP932"},
        {"<meta charset=euc-jp>" + sjis, "shift_jis", "CP932"},
        {"<meta charset=euc-jp>" + Encode(body, "EUC-JP"), "nonsense", "EUC-JP-MS"},
        {"\xEF\xBB\xBF" + body, "Shift_JIS", "UTF-8"},
        {sjis, "utf-8", "SHIFT_JIS"},
        {Encode(body, "EUC-JP"), "", "EUC-JP"},
        // UTF-16 as the server names it, with or without a byte order mark
        // (which wins); plain "utf-16" is little-endian. Bytes without a zero
        // byte are no UTF-16 markup.
        {Encode(body, "UTF-16LE"), "utf-16le", "UTF-16LE"},
        {Encode(body, "UTF-16LE"), " UTF-16", "UTF-16LE"},
        {Encode(body, "UTF-16BE"), "utf-16be", "UTF-16BE"},
        {"\xFF\xFE" + Encode(body, "UTF-16LE"), "utf-16le", "UTF-16LE"},
        {"\xFF\xFE" + Encode(body, "UTF-16LE"), "utf-16be", "UTF-16LE"},
        {"\xFE\xFF" + Encode(body, "UTF-16BE"), "utf-16", "UTF-16BE"},
        {body, "utf-16", "UTF-8"},
        {sjis, "utf-16le", "SHIFT_JIS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharsetFromLabel(DetectPageCharset(c.bytes, c.label)), CharsetFromLabel(c.charset)) << c.label;
        EXPECT_EQ(ExtractCsvFromPageBytes(c.bytes, {}, c.label), expected) << c.label;
    }
    EXPECT_EQ(CharsetFromContentType("text/html; charset=\"Shift_JIS\""), "Shift_JIS");
    EXPECT_EQ(CharsetFromContentType("text/html;charset=EUC-JP;x=y"), "EUC-JP");
    EXPECT_EQ(CharsetFromContentType("text/html"), "");
}

// What the window tells of a page's charset and whether it gives the browser
// the charset the bytes are in: a declaration the bytes contradict is
// mislabeled; one they bear out, or none, is not.
TEST(PageCharset, ReadingAgainstTheDeclaration) {
    const std::string body = kJapanese;
    struct Case {
        std::string page;
        const char* label;
        const char* declaredLabel;
        bool mislabeled;
    } cases[] = {
        {"<meta charset=\"EUC-JP\">" + body, "UTF-8", "EUC-JP", true},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">" + Encode(body, "EUC-JP"), "EUC-JP",
         "UTF-8", true},
        {"<meta charset=\"x-sjis\">" + Encode(body, "CP932"), "Shift_JIS", "Shift_JIS", false},
        {"<meta charset=\"euc-jp\">" + Encode(body, "EUC-JP"), "EUC-JP", "EUC-JP", false},
        {body, "UTF-8", "", false},
    };
    for (const auto& c : cases) {
        const PageCharsetReading r = ReadPageCharset(c.page);
        EXPECT_EQ(r.charsetLabel, c.label) << c.page.substr(0, 80);
        EXPECT_EQ(r.declaredLabel, c.declaredLabel) << c.page.substr(0, 80);
        EXPECT_EQ(r.Mislabeled(), c.mislabeled) << c.page.substr(0, 80);
    }
    EXPECT_EQ(CharsetLabel("CP1252"), "windows-1252");
    EXPECT_EQ(CharsetLabel("ISO-2022-JP"), "ISO-2022-JP");
}
