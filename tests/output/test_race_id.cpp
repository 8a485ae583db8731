#include <gtest/gtest.h>

#include "output/execute.h"
#include "output_fixture.h"
#include "../designation/designation_fixture.h"

using namespace tessellan;

TEST(RaceId, DateStringsAndTwoDigitYear) {
    struct Case { const char* y; const char* m; const char* d; const char* year; const char* month; const char* day; const char* year2; };
    const Case cases[] = {
        {"2024", "5", "26", "2024", "05", "26", "24"},
        {"1998", "12", "1", "1998", "12", "01", "98"},
        {"2000", "01", "09", "2000", "01", "09", "00"},
        // A date designated without a year leaves an empty year text.
        {"", "5", "26", "0000", "05", "26", "-1900"},
        {" 2024年", "５", "x", "2024", "00", "00", "24"},
    };
    for (const Case& c : cases) {
        ProjectRecord rec;
        rec.m_strYear = c.y;
        rec.m_strMonth = c.m;
        rec.m_strDay = c.d;
        RunContext doc;
        PrepareDateStrings(doc, rec);
        PrepareYear2(doc);
        EXPECT_EQ(doc.m_strIdYear, c.year) << c.y;
        EXPECT_EQ(doc.m_strIdMonth, c.month) << c.m;
        EXPECT_EQ(doc.m_strIdDay, c.day) << c.d;
        EXPECT_EQ(doc.m_strIdYear2, c.year2) << c.y;
    }
}

TEST(RaceId, CellReadings) {
    struct Case { const char* text; int course; int kai; int nichi; };
    const Case cases[] = {
        {"2回東京3日", 5, 2, 3},
        {"3回東京5日", 5, 3, 5},
        {"第3回中山1日目", 6, 3, 1},
        {"2010年1月5日 3回中山5日", 6, 3, 5},
        {"中山・東京", 5, 0, 0},
        {"園田", 10, 0, 0},
        {"", 10, 0, 0},
        {"回3", 10, 0, 0},
        {"12回小倉11日", 10, 12, 11},
        // The day is read between the first "回" and the "日" after it: a cell
        // without "回" reads day 0, as the day designation reads it.
        {"5日", 10, 0, 0},
        {"東京5日", 5, 0, 0},
        // Full-width digits are no digits.
        {"３回東京５日", 5, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CourseCodeOfCell(c.text), c.course) << c.text;
        EXPECT_EQ(KaiNumberOfCell(c.text), c.kai) << c.text;
        EXPECT_EQ(NichiNumberOfCell(c.text), c.nichi) << c.text;
    }
}

TEST(RaceId, RaceNumberCells) {
    struct Case { const char* text; int race; };
    const Case cases[] = {
        // The digits right before the letter, as the race designation shows them.
        {"11R", 11}, {"第3Ｒ", 3}, {"R", 0}, {"2回東京11R", 11}, {"11", 0}, {"", 0},
        {"1R 12R", 12}, {"Ｒ5", 0}, {"r11", 0}, {"2026年3月22日 11R", 11},
        // Where no letter follows a digit: other markers, spaces before them.
        {"11レース", 11}, {"11 R", 11}, {"第11競走", 11}, {"2回中山8日 11　レース", 11},
        // The second byte of "コ" is the byte of "R": no letter.
        {"コ11R", 11}, {"コ11", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RaceNumberOfCell(c.text), c.race) << c.text;
}

TEST(RaceId, BlockAndRaceFromGrid) {
    Grid g = outtest::MakeGrid({
        {"2024年5月26日"},
        {"2回東京3日"},
        {"11R"},
        {"3回中京12日"},
        {"第1Ｒ"},
    });
    ProjectRecord rec;
    rec.m_nCourseRow = {2, 4, 1};
    rec.m_nRaceRow[0] = 3;
    rec.m_nRaceRow[1] = 5;
    rec.m_bUseKaiNichi = 1;
    rec.m_nKaiRow = {2, 4, 1};
    rec.m_nNichiRow = {2, 4, 1};
    rec.m_strKaiSep = "回";
    rec.m_strNichiSep = "日";
    RunContext doc;
    ReadBlockValues(doc, rec, g, 0);
    ReadRaceNumber(doc, rec, g, 0);
    EXPECT_EQ(doc.m_strIdCourse, "05");
    EXPECT_EQ(doc.m_strIdKai, "02");
    EXPECT_EQ(doc.m_strIdNichi, "03");
    EXPECT_EQ(doc.m_strIdRace, "11");
    ReadBlockValues(doc, rec, g, 1);
    ReadRaceNumber(doc, rec, g, 1);
    EXPECT_EQ(doc.m_strIdCourse, "07");
    EXPECT_EQ(doc.m_strIdKai, "03");
    EXPECT_EQ(doc.m_strIdNichi, "12");
    EXPECT_EQ(doc.m_strIdRace, "01");

    // Without meeting and day numbers the last ones read stay.
    rec.m_bUseKaiNichi = 0;
    ReadBlockValues(doc, rec, g, 0);
    EXPECT_EQ(doc.m_strIdCourse, "05");
    EXPECT_EQ(doc.m_strIdKai, "03");
    EXPECT_EQ(doc.m_strIdNichi, "12");
}

TEST(RaceId, SixLayouts) {
    RunContext doc;
    doc.m_strIdYear = "2024";
    doc.m_strIdMonth = "05";
    doc.m_strIdDay = "26";
    doc.m_strIdCourse = "05";
    doc.m_strIdKai = "02";
    doc.m_strIdNichi = "12";
    doc.m_strIdRace = "11";
    struct Case { int format; const char* id; };
    const Case cases[] = {
        {1, "05242c11"}, {2, "05242c11"}, {3, "2024052605021211"}, {4, "2024052605021211"},
        {5, "202405260511"}, {6, "202405260511"}, {0, ""}, {7, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildRaceId(doc, c.format), c.id) << c.format;
    // Formatting never changes the stored meeting and day texts.
    EXPECT_EQ(doc.m_strIdKai, "02");
    EXPECT_EQ(doc.m_strIdNichi, "12");

    // A meeting number of 16 or more takes two hexadecimal digits.
    doc.m_strIdKai = "16";
    EXPECT_EQ(BuildRaceId(doc, 1), "052410c11");
    EXPECT_EQ(BuildRaceId(doc, 3), "2024052605161211");
}

TEST(RaceId, MeetingAndDayNeverRead) {
    // A new document without meeting and day numbers.
    RunContext doc;
    doc.m_strIdYear = "2024";
    doc.m_strIdMonth = "05";
    doc.m_strIdDay = "26";
    doc.m_strIdCourse = "05";
    doc.m_strIdRace = "11";
    EXPECT_EQ(BuildRaceId(doc, 1), "05240011");
    EXPECT_EQ(BuildRaceId(doc, 4), "2024052605000011");
}

TEST(RaceId, DatesMadeWhole) {
    const CalendarDay december{2026, 12, 15};
    const CalendarDay january{2027, 1, 10};
    const struct {
        const char* what;
        const char* dateCell;
        const char* title;
        const char* otherCell;
        CalendarDay today;
        const char* id;  // year, month, day
    } cases[] = {
        {"four-digit year: the record's texts", "2010年1月5日", "", "", december, "20100105"},
        {"month and day: the title's year", "6月1日(日)", "2025年6月1日 東京11R", "", december, "20250601"},
        {"month and day: a date on the page with the same day", "5/31(日)", "",
         "前走 2025年4月20日 今回 2024年5月31日", december, "20240531"},
        {"month and day: else the first date on the page", "5/31(日)", "", "2023年1月8日", december, "20230531"},
        {"month and day: else this year", "12月1日", "", "", december, "20261201"},
        {"month and day more than a month ahead: last year", "12月20日", "", "", january, "20261220"},
        {"month and day less than a month ahead: this year", "1月31日", "", "", january, "20270131"},
        {"two-digit year", "22/5/3", "", "", december, "20220503"},
        {"era year", "平成22年1月5日(土)", "", "", december, "20100105"},
    };
    for (const auto& c : cases) {
        Grid g = outtest::MakeGrid({{c.dateCell}, {c.otherCell}});
        // What the date designation reads from the cell.
        tessellan::test::DesignationFixture f({{c.dateCell}});
        f.Press(1, 0);
        ASSERT_TRUE(DesignateDate(f.ctx)) << c.what;
        RunContext doc;
        PrepareDateStrings(doc, f.rec, g, PageFacts{c.title, c.today});
        EXPECT_EQ(doc.m_strIdYear + doc.m_strIdMonth + doc.m_strIdDay, c.id) << c.what;
    }
}

TEST(RaceId, ShortYearsAreNeverMoreThanAYearAhead) {
    // A year written with one or two digits is 2000 + n unless that lies more
    // than a year after today's, then 1900 + n.
    const struct {
        const char* dateCell;  // designated as the date; "" leaves the record's texts alone
        const char* yearText;  // the record's year text when no cell is designated
        int thisYear;
        const char* id;  // year, month, day
    } cases[] = {
        {"98/5/3", "", 2026, "19980503"},     {"25/5/3", "", 2026, "20250503"},
        {"26/5/3", "", 2026, "20260503"},     {"27/5/3", "", 2026, "20270503"},
        {"28/5/3", "", 2026, "19280503"},     {"28/5/3", "", 2027, "20280503"},
        {"00/1/5", "", 2026, "20000105"},     {"99/12/31", "", 2000, "19991231"},
        {"01/1/5", "", 1999, "19010105"},     {"99年5月3日", "", 2026, "19990503"},
        {"5年5月3日", "", 2026, "20050503"},  {"", "98", 2026, "19980503"},
        {"", "27", 2026, "20270503"},         {"", "3", 2026, "20030503"},
        // Four digits and era years are not completed.
        {"2098/5/3", "", 2026, "20980503"},   {"平成10年5月3日", "", 2026, "19980503"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.dateCell) + c.yearText + " in " + std::to_string(c.thisYear);
        tessellan::test::DesignationFixture f({{c.dateCell}});
        if (*c.dateCell) {
            f.Press(1, 0);
            ASSERT_TRUE(DesignateDate(f.ctx)) << what;
        } else {
            f.rec.m_strYear = c.yearText;
            f.rec.m_strMonth = "5";
            f.rec.m_strDay = "3";
        }
        RunContext doc;
        PrepareDateStrings(doc, f.rec, outtest::MakeGrid({{c.dateCell}}), PageFacts{"", {c.thisYear, 6, 1}});
        EXPECT_EQ(doc.m_strIdYear + doc.m_strIdMonth + doc.m_strIdDay, c.id) << what;
    }
}
