/*
 * Runs tables of Japanese race-page texts through the readers for race numbers, horse headers and
 * dates, comparing each result with its row. The rows are independent, and the failing text is
 * printed. Dates go through two steps: FindDate keeps the year as written, then GregorianYear
 * converts it.
 */
#include <gtest/gtest.h>

#include "readings/cell_readings.h"

using namespace tessellan;

TEST(CellReadings, RaceNumberAndItsMarker) {
    const struct {
        const char* text;
        const char* digits;
        const char* marker;
    } cases[] = {
        {"11R", "11", "R"},
        {"第3Ｒ", "3", "Ｒ"},
        {"2026年3月22日 11R", "11", "R"},
        // Where no R follows a digit: other markers, spaces in between.
        {"単勝オッズ 2026年3月22日（日曜）2回中山8日 11レース", "11", "レース"},
        {"11 R", "11", "R"},
        {"第11競走", "11", "競走"},
        {"9　レース目", "9", "レース"},
        {"JRA 11レース", "11", "レース"},
        {"R11", "", ""},
        {"レース結果", "", ""},
        {"11 頭 レース", "", ""},
    };
    for (const auto& c : cases) {
        RaceNumberReading r = ReadRaceNumberText(c.text);
        // Digits need a marker after them, with at most spaces between: "11 頭 レース" gives two empty
        // strings. The marker stays as written, so a full-width Ｒ is not narrowed.
        EXPECT_EQ(r.digits, c.digits) << c.text;
        EXPECT_EQ(r.marker, c.marker) << c.text;
    }
}

TEST(CellReadings, HorseNumberHeader) {
    const struct {
        const char* text;
        const char* breakChar;
        bool header;
    } cases[] = {
        {"馬番", "", true},       {"馬番順", "", true},    {"馬/番", "/", true}, {"馬/番", "", false},
        {"馬 番", "", true},      {"馬　番", "-", true},   {"馬--番", "-", true}, {"馬名", "/", false},
        {"馬/名/番", "/", false}, {"馬", "", false},
    };
    // Spaces inside 馬番 are ignored whatever breakChar is; the break character is ignored only when
    // passed, even when repeated.
    for (const auto& c : cases) EXPECT_EQ(ContainsHorseHeader(c.text, c.breakChar), c.header) << c.text;
}

TEST(CellReadings, DatesInTexts) {
    const struct {
        const char* text;
        bool found;
        int year, month, day, gregorian;
    } cases[] = {
        {"2026年3月22日（日曜） 2回中山8日", true, 2026, 3, 22, 2026},
        {"第1回 2010/1/5", true, 2010, 1, 5, 2010},
        {"6月1日(日)", true, 0, 6, 1, 0},
        {"5/31(日)", true, 0, 5, 31, 0},
        {"平成22年1月5日(土)", true, 22, 1, 5, 2010},
        {"令和元年5月1日", true, 1, 5, 1, 2019},
        {"昭和63年12月25日", true, 63, 12, 25, 1988},
        {"22年5月3日", true, 22, 5, 3, 2022},
        {"22/5/3", true, 22, 5, 3, 2022},
        {"1/2/3", false, 0, 0, 0, 0},
        {"13月5日 11R", false, 0, 0, 0, 0},
        {"3回中山8日", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        DateReading d;
        // ASSERT stops the whole test here, since the fields below mean nothing after a wrong
        // result.
        ASSERT_EQ(FindDate(c.text, d), c.found) << c.text;
        if (!c.found) continue;
        EXPECT_EQ(d.year, c.year) << c.text;
        EXPECT_EQ(d.month, c.month) << c.text;
        EXPECT_EQ(d.day, c.day) << c.text;
        // With 2026 as reference, 平成22 gives 1988 + 22 = 2010, a bare 22 gives 2022, and a missing
        // year stays 0.
        EXPECT_EQ(GregorianYear(d, 2026), c.gregorian) << c.text;
    }
    std::vector<DateReading> dates = DatesWithYear("前走 2025年12月14日 前々走 2025/11/23 平成22年1月5日 6月1日");
    // Only the two four-digit years count; the era date and the yearless one are left out. ASSERT
    // also guards dates[1].
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[1].month, 11);
}
