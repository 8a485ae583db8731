#include <gtest/gtest.h>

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
// converts in time proportional to its length, and the short windows used
// after a bad character never split a good one: every mixture of good
// two-, three- and four-byte characters and bad ones converts as it does alone.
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
