/*
 * Checks that a racecourse is found in free text by table order, and by a code that is its table
 * index plus one.
 */
#include <gtest/gtest.h>

#include "readings/racecourse.h"

using namespace tessellan;

TEST(Racecourse, LookupInTextByTableOrder) {
    struct Case { const char* text; int code; };
    // Table order decides, not position in the text: 中山 stands first in 中山と東京, yet 東京 gives 5, and
    // 東京都 also contains 京都 (8).
    const Case cases[] = {
        {"1回中京2日", 7}, {"園田", 0}, {"中山と東京", 5}, {"東京都", 5}, {"京都", 8},
        {"", 0}, {"小倉11R", 10},
    };
    for (const Case& c : cases) EXPECT_EQ(FindRacecourseCode(c.text), c.code) << c.text;
}

TEST(Racecourse, AccessByCode) {
    const Racecourse* r = RacecourseByCode(7);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "中京");
    EXPECT_STREQ(r->kanji, "名");
    EXPECT_STREQ(r->romaji, "chukyo");
    EXPECT_STREQ(RacecourseByCode(1)->kanji, "札");
    EXPECT_STREQ(RacecourseByCode(2)->kanji, "函");
    EXPECT_EQ(RacecourseByCode(0), nullptr);
    EXPECT_EQ(RacecourseByCode(11), nullptr);
    for (int i = 0; i < kRacecourseCount; ++i) EXPECT_EQ(Racecourses()[i].code, i + 1);
}
