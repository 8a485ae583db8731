#include <gtest/gtest.h>

#include "project/recent_urls.h"

using namespace tessellan;

TEST(RecentUrls, PrefixMatchIgnoresCaseOnlyOfLetters) {
    const struct {
        const char* text;
        const char* prefix;
        bool want;
    } cases[] = {
        {"http://race.example/a", "HTTP://RACE", true},
        {"http://race.example/a", "http://race.example/a", true},
        {"http://race.example/a", "http://race.example/ab", false},
        {"http://race.example/a", "", true},
        {"", "h", false},
        {"ＡＢＣ", "ａｂ", true},    // full-width letters fold as well
        {"ソ", "ｿ", false},           // a double-byte character never equals a single byte
        // "ソ" is 0x83 0x5C and "ア" 0x83 0x41: the trail byte 0x41 ('A') is not a letter.
        {"ア", "\x83" "a", false},
        {"アx", "ア", true},
        {"x\x83", "x\x83", true},     // a lone lead byte at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(BeginsWithIgnoringCase(c.text, c.prefix), c.want) << c.text << " / " << c.prefix;
}

TEST(RecentUrls, TypedAddressRules) {
    std::vector<std::string> list = {"http://e/1", "http://e/2", "http://e/3", "http://e/4", "http://e/5"};

    // A new address goes to the top and the fifth drops out.
    EXPECT_TRUE(AddTypedUrl(list, "http://n/"));
    EXPECT_EQ(list, (std::vector<std::string>{"http://n/", "http://e/1", "http://e/2", "http://e/3", "http://e/4"}));

    // An address already listed leaves the order alone.
    EXPECT_FALSE(AddTypedUrl(list, "http://e/3"));
    EXPECT_EQ(list[3], "http://e/3");

    // The beginning of a listed address, in capitals, is not added.
    EXPECT_FALSE(AddTypedUrl(list, "HTTP://E/"));
    EXPECT_EQ(list.size(), 5u);

    // A longer address that merely begins like an entry is new.
    EXPECT_TRUE(AddTypedUrl(list, "http://e/33"));
    EXPECT_EQ(list.front(), "http://e/33");
    EXPECT_EQ(list.size(), 5u);

    // Enter with an empty field and an empty list inserts an empty entry; with
    // any entry listed, the empty text matches it and nothing is added.
    std::vector<std::string> empty;
    EXPECT_TRUE(AddTypedUrl(empty, ""));
    EXPECT_EQ(empty, std::vector<std::string>{""});
    EXPECT_FALSE(AddTypedUrl(list, ""));
}

TEST(RecentUrls, LoadSkipsMissingAndNone) {
    using V = std::optional<std::string>;
    EXPECT_EQ(LoadRecentUrls({V("a"), std::nullopt, V("c"), V("（なし）"), V("e")}),
              (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(LoadRecentUrls({V("a"), V("b"), V("c"), V("d"), V("e"), V("f")}).size(), 5u);
    EXPECT_TRUE(LoadRecentUrls({}).empty());
}
