#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>

#include "text/cp932.h"

using namespace tessellan;

TEST(Cp932, CharacterSteppingAndLoneLeadByte) {
    std::string s = "a東\x83";  // ASCII, double-byte, lone lead byte at the end
    EXPECT_EQ(CharLen(s, 0), 1u);
    EXPECT_EQ(CharLen(s, 1), 2u);
    EXPECT_EQ(CharLen(s, 3), 1u);
    EXPECT_EQ(ReverseText(s), "\x83東a");
}

TEST(Cp932, SearchNeverMatchesInsideADoubleByteCharacter) {
    // ソ is 0x83 0x5C (trail byte "\"), コ is 0x83 0x52 (trail byte "R").
    struct Case { std::string hay, needle; std::size_t want; };
    const Case cases[] = {
        {"ソ", "\\", std::string::npos},
        {"コ", "R", std::string::npos},
        {"コR", "R", 2},
        {"11R", "R", 2},
        {"第11Ｒ", "Ｒ", 4},
        {"表\\x", "\\", 2},          // 表 is 0x95 0x5C: the real backslash comes after it
        {"ココR", "R", 4},
        {"abc", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindText(c.hay, c.needle), c.want) << c.hay;
        EXPECT_EQ(ContainsText(c.hay, c.needle), c.want != std::string::npos) << c.hay;
    }
    EXPECT_EQ(FindText("aXbX", "X", 2), 3u);
}

TEST(Cp932, ReversedDigitRun) {
    struct Case { std::string in, want; };
    const Case cases[] = {
        {"", ""}, {"abc", ""}, {"12", "21"}, {"ab123cd45", "321"},
        {"１２3", "3"},                                  // full-width digits are not digits
        {ReverseText("3"), "3"},                          // 3回東京5日: the run reaches the end
        {ReverseText("第12回"), "12"},
        {ReverseText("2回中山8日"), "8"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReversedDigitRun(c.in), c.want) << c.in;
}

TEST(Cp932, IntegerValueAndScan) {
    struct Case { std::string in; int value; bool scanned; };
    const Case cases[] = {
        {"", 0, false},          {"abc", 0, false},     {"  42x", 42, true},   {"-7", -7, true},
        {"+5", 5, true},         {"- 5", 0, false},     {"\t\n 08", 8, true},  {"１２", 0, false},
        {"99999999999", 2147483647, true},               {"-99999999999", -2147483647 - 1, true},
        {"2147483648", 2147483647, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntValue(c.in), c.value) << c.in;
        int v = 1234;
        EXPECT_EQ(ScanInt(c.in, v), c.scanned) << c.in;
        EXPECT_EQ(v, c.scanned ? c.value : 1234) << c.in;
    }
}

TEST(Cp932, NumberFormats) {
    EXPECT_EQ(Format("%02d", 5), "05");
    EXPECT_EQ(Format("%04d", 24), "0024");
    EXPECT_EQ(Format("%x", 11), "b");
    EXPECT_EQ(Format("%X", 11), "B");
    EXPECT_EQ(Format("%s", std::string(200, 'z').c_str()), std::string(200, 'z'));
}

TEST(Cp932, FullWidthForm) {
    EXPECT_EQ(ToFullWidth("2024"), "２０２４");
    EXPECT_EQ(ToFullWidth("aZ B"), "ａＺ　Ｂ");
    EXPECT_EQ(ToFullWidth("-_.~"), "－＿．～");
    EXPECT_EQ(ToFullWidth("東1"), "東１");
    // Every ASCII symbol maps to the code page's form of U+FF01..U+FF5E.
    std::string ascii;
    std::u16string wide;
    for (char c = 0x21; c <= 0x7E; ++c) {
        ascii.push_back(c);
        wide.push_back(static_cast<char16_t>(0xFF01 + (c - 0x21)));
    }
    EXPECT_EQ(ToFullWidth(ascii), Utf16ToCp932(wide));
}

TEST(Cp932, Conversions) {
    EXPECT_EQ(Cp932ToUtf8("馬番"), u8"馬番");
    EXPECT_EQ(Utf8ToCp932(u8"馬番"), "馬番");
    EXPECT_EQ(Utf8ToCp932(u8"a\u00A0b"), "a b");           // no-break space becomes a space
    EXPECT_EQ(Utf8ToCp932(u8"x\u00E9y\U0001F40Ez"), "x?y?z");  // characters the code page lacks
    EXPECT_EQ(Utf8ToCp932("\xff\xfe" "ok"), "??ok");         // invalid UTF-8
    EXPECT_EQ(Cp932ToUtf16("東京"), u"東京");
    EXPECT_EQ(Utf16ToCp932(u"東京\u3000R"), "東京　R");
    EXPECT_EQ(Cp932ToUtf8("\x83"), "?");                      // lone lead byte
    EXPECT_EQ(NativePath("東京.csv"), u8"東京.csv");
}

// Text dense with characters the code page lacks (binary data read as a page)
// converts in time proportional to its length: every mixture of good two-,
// three- and four-byte characters and bad ones converts as it does alone.
TEST(Cp932, DenseBadCharactersConvertWhole) {
    std::string in, expected;
    for (int i = 0; i < 200000; ++i) {
        switch (i % 7) {
            case 0: in += u8"\u00E9"; expected += "?"; break;            // lacking, 2 bytes
            case 1: in += u8"馬"; expected += "馬"; break;                 // 3 bytes
            case 2: in += "\xff"; expected += "?"; break;                // invalid
            case 3: in += u8"\U0001F40E"; expected += "?"; break;        // lacking, 4 bytes
            case 4: in += "a"; expected += "a"; break;
            case 5: in += u8"\u00A0"; expected += " "; break;            // no-break space
            default:
                for (int k = 0; k < i % 50; ++k) {                       // clean runs of every length
                    in += u8"番";
                    expected += "番";
                }
        }
    }
    EXPECT_EQ(Utf8ToCp932(in), expected);
    const std::string cp932 = expected;
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(cp932)), cp932);
}

namespace {

// iconv's own converter over in: at each sequence it rejects, onBad(rest, left,
// out) appends the replacement and returns the bytes to skip.
template <class OnBad>
std::string Iconv(iconv_t cd, std::string_view in, OnBad onBad) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char* p = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char buf[64];
        char* o = buf;
        std::size_t oLeft = sizeof buf;
        std::size_t r = iconv(cd, &p, &left, &o, &oLeft);
        out.append(buf, static_cast<std::size_t>(o - buf));
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        std::size_t skip = onBad(p, left, out);
        p += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string Utf8Of(char32_t c) {
    std::u16string u;
    if (c >= 0x10000) {
        u += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        u += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        u += static_cast<char16_t>(c);
    }
    return Utf16ToUtf8(u);
}

}  // namespace

// The tables are read off iconv's CP932 converter when the library is built;
// here every one- and two-byte sequence and every Unicode scalar value (between
// two ASCII letters) is held against that converter again, with the
// replacements each conversion makes where the converter rejects a sequence.
TEST(Cp932, ConversionsGiveIconvsBytesForEveryCharacter) {
    iconv_t dec = iconv_open("UTF-8", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-8");
    ASSERT_NE(dec, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(enc, reinterpret_cast<iconv_t>(-1));

    int failures = 0;
    std::string in, page;
    for (int first = 0; first < 256 && failures < 10; ++first) {
        for (int second = -1; second < 256; ++second) {
            in.assign(1, static_cast<char>(first));
            if (second >= 0) in += static_cast<char>(second);
            // Text: "?" for the whole character; a page: U+FFFD for one byte.
            std::string text = Iconv(dec, in, [](const char* p, std::size_t left, std::string& out) {
                out += '?';
                return CharLen(std::string_view(p, left), 0);
            });
            bool clean = true;
            std::string pageExpected = Iconv(dec, in, [&](const char*, std::size_t, std::string& out) {
                clean = false;
                out += u8"\uFFFD";
                return std::size_t{1};
            });
            const bool pageClean = Cp932PageToUtf8(in, page);
            if (Cp932ToUtf8(in) != text || page != pageExpected || pageClean != clean) {
                ADD_FAILURE() << "code page 932 bytes " << std::hex << first << " " << second;
                ++failures;
            }
        }
    }

    for (char32_t c = 0; c <= 0x10FFFF && failures < 20; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string ch = Utf8Of(c);
        const std::string utf8 = "x" + ch + "y";
        // A character without a code: "?" (a space for U+00A0) for all its bytes.
        std::string expected = Iconv(enc, utf8, [&](const char*, std::size_t, std::string& out) {
            out += c == 0xA0 ? ' ' : '?';
            return ch.size();
        });
        if (Utf8ToCp932(utf8) != expected) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(c);
            ++failures;
        }
    }
    iconv_close(dec);
    iconv_close(enc);
}

// Invalid, cut-off and unmappable sequences, and the characters the code page
// writes in more than one way.
TEST(Cp932, ReplacementsForSequencesWithoutACharacter) {
    struct Decoded {
        std::string cp932, text, page;
    } decoded[] = {
        {"\x81\x20" "a", "?a", u8"\uFFFD a"},             // a pair that is none: a text loses both bytes, a page one
        {"\x81\x7F", "?", u8"\uFFFD\x7F"},
        {"\x85\x40", "?", u8"\uFFFD@"},                     // an empty row
        {"a\x81", "a?", u8"a\uFFFD"},                       // a lead byte at the end
        {"\x80\xA0\xFD\xFE\xFF", "?????", u8"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xB1\x94\x6E", u8"\uFF71馬", u8"\uFF71馬"},        // half-width katakana
        {"\x87\x40\xED\x40\xFA\x40\xF0\x40", u8"\u2460\u7E8A\u2170\uE000", u8"\u2460\u7E8A\u2170\uE000"},
        {"\\~", "\\~", "\\~"},
    };
    for (const auto& d : decoded) {
        std::string page;
        EXPECT_EQ(Cp932ToUtf8(d.cp932), d.text) << d.text;
        EXPECT_EQ(Cp932PageToUtf8(d.cp932, page), d.page.find(u8"\uFFFD") == std::string::npos) << d.page;
        EXPECT_EQ(page, d.page);
    }

    struct Encoded {
        std::string utf8, cp932;
    } encoded[] = {
        {"\xE3\x81", "?"},                       // cut off
        {"\xE3\x81" "a", "?a"},
        {"\xC2" "A\xC2", "?A?"},
        {"\xC0\x80\xE0\x81\x81", "??"},          // overlong forms
        {"\xED\xA0\x80", "?"},                   // a surrogate
        {"\xF4\x90\x80\x80", "?"},               // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", "??"},          // stray bytes
        {"\x80\xBF", "??"},
        {u8"a\U000E0041b", "ab"},                // tag characters are dropped
        {u8"\uFEFFa", "?a"},
        {u8"\u00A5\u203E", "\\~"},
        {u8"\uFF5E\u301C\u2212\uFF0D\u2015\u2014", "～～－－――"},
        {u8"\uE000", "\xF0\x40"},
    };
    for (const auto& e : encoded) EXPECT_EQ(Utf8ToCp932(e.utf8), e.cp932) << e.cp932;
}
