// Single-cell designations: date, racecourse, race number, meeting and day.
#include <gtest/gtest.h>

#include "designation_fixture.h"

using namespace tessellan;
using tessellan::test::DesignationFixture;
using tessellan::test::kNotProcessable;
using tessellan::test::Rows;

namespace {

// Each routine gives this same text outside the CSV list, whichever kind of cell it designates.
const char kSwitchView[] = "CSVビューに切り替えてください";

}  // namespace

// ---- the rules every designation shares ----------------------------------------

TEST(DesignationRules, EveryRoutineRefusesOutsideTheCsvList) {
    using Routine = bool (*)(DesignationContext&);
    // DesignateIndex takes the index number as a second argument, so a lambda without captures
    // adapts it to the plain function pointer type of the others.
    const Routine routines[] = {
        DesignateDate, DesignateRacecourse, DesignateKai, DesignateNichi, DesignateRaceNumber, DesignateHorseNumbers,
        [](DesignationContext& c) { return DesignateIndex(c, 0); }};
    for (int mode : {kModeBrowser, kModeIndexOut}) {
        for (Routine routine : routines) {
            // A new fixture for each pair of mode and routine: Message() answers "several
            // messages" as soon as a sink holds more than one, so a shared one would spoil the
            // second round.
            DesignationFixture f({{"2010/1/5", "東京", "11R"}});
            f.Press(1, 0);
            // With the box ticked, DesignateKai and DesignateNichi cannot refuse for the missing
            // tick, so the view mode alone explains the refusal.
            f.ctx.m_bCheckKaiNichi = true;
            f.ctx.m_nViewMode = mode;
            // Update mode is switched on beforehand so that the expected 0 proves the refusal
            // ended it. A valid cell is pressed too, which leaves the view mode as the one
            // obstacle.
            f.ctx.m_bUpdating = 1;
            ProjectRecord before = f.rec;
            EXPECT_FALSE(routine(f.ctx));
            EXPECT_EQ(f.Message(), kSwitchView);
            EXPECT_EQ(f.ctx.m_bUpdating, 0);
            EXPECT_EQ(f.rec, before);
        }
    }
}

// The fixture starts without a selection and no test step presses a cell. Each routine must then
// name its own kind of cell in the message and leave the record as it was.
TEST(DesignationRules, EveryRoutineAsksForASelection) {
    using Routine = bool (*)(DesignationContext&);
    const struct {
        Routine routine;
        const char* message;
    } cases[] = {
        {DesignateDate, "年月日のセルを選択して下さい"},
        {DesignateRacecourse, "競馬場のセルを選択して下さい"},
        {DesignateKai, "回次のセルを選択して下さい"},
        {DesignateNichi, "日次のセルを選択して下さい"},
        {DesignateRaceNumber, "レース番号のセルを選択して下さい"},
        {DesignateHorseNumbers, "馬番のセルを選択して下さい"},
        {[](DesignationContext& c) { return DesignateIndex(c, 2); }, "指数のセルを選択して下さい"},
    };
    for (const auto& c : cases) {
        DesignationFixture f({{"3回東京5日", "11R", "1"}});
        // DesignateKai and DesignateNichi ask for this box when it is not ticked, and that message
        // would hide the one about the selection.
        f.ctx.m_bCheckKaiNichi = true;
        ProjectRecord before = f.rec;
        EXPECT_FALSE(c.routine(f.ctx));
        EXPECT_EQ(f.Message(), c.message);
        EXPECT_EQ(f.rec, before) << c.message;
    }
}

// ---- date ------------------------------------------------------------------------

TEST(DesignateDate, ReadsTheDateFormsOfTheCell) {
    // The count depends on what follows the day: "2010/01/05" ends with it and gives 2, while
    // "2010/1/5(火)" goes on and gives 3. An era year is stored as written, so 平成22年 becomes "22"
    // and is not converted. In "第1回 2010/1/5" the 1 before 回 is passed over and the date behind it
    // is read.
    const struct {
        const char* text;
        const char* year;
        const char* month;
        const char* day;
        const char* sep;
        int count;
    } cases[] = {
        {"2010/01/05", "2010", "01", "05", "/", 2},
        {"2010/1/5(火)", "2010", "1", "5", "/", 3},
        {"12/25", "", "12", "25", "/", 1},
        {"2010年1月5日", "2010", "1", "5", "年", 3},
        {"1月5日", "prior", "1", "5", "年", 2},
        {"平成22年1月5日(土)", "22", "1", "5", "年", 3},
        {"第1回 2010/1/5", "2010", "1", "5", "/", 2},
        // The scan stops after the day: meeting and day numbers later are not read.
        {"2010年1月5日(火) 1回中山1日", "2010", "1", "5", "年", 3},
        {"2024年5月26日", "2024", "5", "26", "年", 3},
    };
    for (const auto& c : cases) {
        DesignationFixture f({{"", ""}, {"", c.text}});
        // A known old year tells the two short forms apart: "12/25" empties the year, while "1月5日"
        // leaves the stored one standing.
        f.rec.m_strYear = "prior";
        f.Press(2, 1);
        ASSERT_TRUE(DesignateDate(f.ctx)) << c.text << f.Message();
        EXPECT_EQ(f.rec.m_strYear, c.year) << c.text;
        EXPECT_EQ(f.rec.m_strMonth, c.month) << c.text;
        EXPECT_EQ(f.rec.m_strDay, c.day) << c.text;
        EXPECT_EQ(f.rec.m_strDateSep, c.sep) << c.text;
        EXPECT_EQ(f.rec.m_nDateFieldCount, c.count) << c.text;
        // The edit fields follow the record, not just the text: after "1月5日" the edit year is
        // "prior" as well, though the cell holds no year.
        EXPECT_EQ(f.ctx.m_strEditYear, c.year);
        EXPECT_EQ(f.ctx.m_strEditMonth, c.month);
        EXPECT_EQ(f.ctx.m_strEditDay, c.day);
        // Row and column differ on purpose, so that swapped coordinates would be noticed.
        EXPECT_EQ(f.rec.m_nDateRow, 2);
        EXPECT_EQ(f.rec.m_nDateCol, 1);
        EXPECT_TRUE(f.sink.messages.empty());
    }
}

// The three messages stand for three stages. A text without half-width digits is a wrong
// selection, digits without one of the marks /, 年 or 月 lack a separator, and "2010年" has a mark
// but no month and day to complete a date.
TEST(DesignateDate, RefusesTextsThatAreNoDateAndStoresNothing) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"１２/２５", "年月日のセルの選択が不正です"},  // full-width digits are no digits
        {"", "年月日のセルの選択が不正です"},
        {"2010-01-05", "年月日の区切り文字（/、年、月）がありません"},
        {"H22.1.5", "年月日の区切り文字（/、年、月）がありません"},
        {"2010年", "年月日が正しいフォーマット(yyyy/mm/dd,mm/dd,yyyy年mm月dd日,mm月dd日）になっていません"},
    };
    for (const auto& c : cases) {
        DesignationFixture f({{c.text}});
        // Values other than the empty default make a field that was cleared before the refusal
        // show up in the comparison with the earlier record.
        f.rec.m_strYear = "1999";
        f.rec.m_strDateSep = "/";
        f.Press(1, 0);
        ProjectRecord before = f.rec;
        EXPECT_FALSE(DesignateDate(f.ctx));
        EXPECT_EQ(f.Message(), c.message) << c.text;
        EXPECT_EQ(f.rec, before) << c.text;
        EXPECT_EQ(f.ctx.m_strEditYear, "");
    }
}

TEST(DesignateDate, UpdateModeRereadsTheStoredCellWithoutMovingIt) {
    DesignationFixture f({{"x", "2024/5/26"}, {"2010/1/5"}});
    f.rec.m_nDateRow = 1;
    f.rec.m_nDateCol = 1;
    f.Press(2, 0);  // ignored in update mode
    f.UpdateMode();
    ASSERT_TRUE(DesignateDate(f.ctx));
    // The parts are joined without separators, "2024" + "5" + "26", which also shows that month
    // and day get no leading zero.
    EXPECT_EQ(f.rec.m_strYear + f.rec.m_strMonth + f.rec.m_strDay, "2024526");
    EXPECT_EQ(f.rec.m_nDateRow, 1);
    EXPECT_EQ(f.rec.m_nDateCol, 1);
    // Success leaves update mode on, so the second call below rereads the stored cell (1, 1) again
    // and not the pressed one. A failure sets the flag to 0.
    EXPECT_EQ(f.ctx.m_bUpdating, 1);

    // A new page without a date there fails the update step.
    f.grid.SetItemText(1, 1, "開催なし");
    EXPECT_FALSE(DesignateDate(f.ctx));
    EXPECT_EQ(f.Message(), "年月日のセルの選択が不正です");
    EXPECT_EQ(f.ctx.m_bUpdating, 0);
}

// ---- racecourse --------------------------------------------------------------------

TEST(DesignateRacecourse, FindsTheFirstNameOfTheTableAndFormsThePattern) {
    // The pattern is the text without its digits and without each occurrence of the name found.
    // Other names stay: "中山・東京" leaves "中山・", and "東京東京1" leaves nothing. The label is "競馬場" where
    // the cell contains that word, otherwise "無".
    const struct {
        const char* text;
        const char* name;
        const char* pattern;
        const char* label;
    } cases[] = {
        {"1回東京2日目", "東京", "回日目", "無"},
        {"東京都", "東京", "都", "無"},                // 東京 is tried before 京都
        {"中山・東京", "東京", "中山・", "無"},        // the table order decides, not the text
        {"小倉競馬場", "小倉", "競馬場", "競馬場"},
        {"3回京都8日 11R", "京都", "回日 R", "無"},
        {"東京東京1", "東京", "", "無"},
    };
    for (const auto& c : cases) {
        // Rows is written out because two C strings in nested braces could also be taken for a
        // pair of iterators, which makes the constructor call ambiguous. Rows of one or three
        // texts do not have this problem.
        DesignationFixture f(Rows{{"", c.text}});
        f.Press(1, 1);
        ASSERT_TRUE(DesignateRacecourse(f.ctx)) << c.text;
        EXPECT_EQ(f.ctx.m_strEditCourse, c.name) << c.text;
        EXPECT_EQ(f.ctx.m_strCoursePattern, c.pattern) << c.text;
        EXPECT_EQ(f.rec.m_strCourseLabel, c.label) << c.text;
        EXPECT_EQ(f.rec.m_nCourseCol, 1);
        EXPECT_EQ(f.rec.m_nCourseRow[0], 1);
        EXPECT_EQ(f.rec.m_nCourseCount, 1);
    }
}

TEST(DesignateRacecourse, RefusesACellWithoutRacecourseName) {
    DesignationFixture f({{"大井"}});
    f.Press(1, 0);
    ProjectRecord before = f.rec;
    EXPECT_FALSE(DesignateRacecourse(f.ctx));
    EXPECT_EQ(f.Message(), "有効な競馬場名がありません");
    // The name is looked up before anything is stored, so neither the position nor the label of
    // the pressed cell reaches the record.
    EXPECT_EQ(f.rec, before);
    EXPECT_EQ(f.ctx.m_strEditCourse, "");
}

TEST(DesignateRacecourse, SeveralRacecoursesFindTheRowsOfTheSameShape) {
    DesignationFixture f({{"1回東京2日目"},
                          {"東京1R"},
                          {"1回中山2日目"},
                          {"1回中山2日"},     // another pattern
                          {"1回京都2日目"},
                          {"大井1回2日目"}});  // no name of the table
    // The pressed cell gives the pattern "回日目", and a further row counts when its own text reduces
    // to the same. Rows 3 and 5 do; row 2 leaves "R" and row 4 leaves "回日". With the pressed row
    // that makes 3.
    f.rec.m_nCourseMode = kMultiple;
    f.Press(1, 0);
    ASSERT_TRUE(DesignateRacecourse(f.ctx));
    EXPECT_EQ(f.rec.m_nCourseCount, 3);
    EXPECT_EQ(f.rec.m_nCourseRow[1], 3);
    EXPECT_EQ(f.rec.m_nCourseRow[2], 5);

    // Back to one racecourse: no row is examined and the count is 1 again.
    f.rec.m_nCourseMode = kSingle;
    ASSERT_TRUE(DesignateRacecourse(f.ctx));
    EXPECT_EQ(f.rec.m_nCourseCount, 1);
}

TEST(DesignateRacecourse, AFourthBlockIsADetectionErrorKeepingTheFirstThree) {
    DesignationFixture f({{"2回東京1日"}, {"2回中山1日"}, {"2回京都1日"}, {"2回阪神1日"}});
    f.rec.m_nCourseMode = kMultiple;
    f.Press(1, 0);
    // All four texts reduce to "回日", so the fourth finds no free place among the three rows.
    // Unlike the refusals above, this failure comes after storing, and the rows found so far
    // remain in the record.
    EXPECT_FALSE(DesignateRacecourse(f.ctx));
    EXPECT_EQ(f.Message(), "競馬場検出エラーしました");
    EXPECT_EQ(f.rec.m_nCourseCount, 3);
    EXPECT_EQ(f.rec.m_nCourseRow[0], 1);
    EXPECT_EQ(f.rec.m_nCourseRow[1], 2);
    EXPECT_EQ(f.rec.m_nCourseRow[2], 3);
    EXPECT_EQ(f.ctx.m_bUpdating, 0);
}

TEST(DesignateRacecourse, TheLabelMakesTheScanStricter) {
    // The pressed cell leaves "競馬場" once 東京 is taken out. "中山" alone leaves an empty text and is
    // skipped, although it is a racecourse name; "中山競馬場" matches.
    DesignationFixture f({{"東京競馬場"}, {"中山"}, {"中山競馬場"}});
    f.rec.m_nCourseMode = kMultiple;
    f.Press(1, 0);
    ASSERT_TRUE(DesignateRacecourse(f.ctx));
    EXPECT_EQ(f.ctx.m_strCoursePattern, "競馬場");
    EXPECT_EQ(f.rec.m_nCourseCount, 2);
    EXPECT_EQ(f.rec.m_nCourseRow[1], 3);
}

TEST(DesignateRacecourse, UpdateModeKeepsLabelAndPositionAndRedoesTheRest) {
    DesignationFixture f({{"東京競馬場"}, {"2回京都3日"}, {"2回阪神3日"}});
    f.rec.m_nCourseMode = kMultiple;
    // Only the first row is an input in update mode. The 7s lie outside this grid of rows 0 to 3
    // and, like the count of 3, must give way to what the new scan finds.
    f.rec.m_nCourseRow = {2, 7, 7};
    f.rec.m_nCourseCol = 0;
    f.rec.m_strCourseLabel = "無";
    f.rec.m_nCourseCount = 3;
    f.UpdateMode();
    ASSERT_TRUE(DesignateRacecourse(f.ctx));
    EXPECT_EQ(f.ctx.m_strEditCourse, "京都");
    EXPECT_EQ(f.rec.m_strCourseLabel, "無");
    EXPECT_EQ(f.rec.m_nCourseRow[0], 2);
    // Row 2 gives the pattern "回日" and row 3 matches it. Row 1 leaves "競馬場" and is not counted.
    EXPECT_EQ(f.rec.m_nCourseCount, 2);
    EXPECT_EQ(f.rec.m_nCourseRow[1], 3);

    f.grid.SetItemText(2, 0, "開催中止");
    // No cell was pressed in this test, so a message about the name and not about a missing
    // selection shows that the stored row 2 was read.
    EXPECT_FALSE(DesignateRacecourse(f.ctx));
    EXPECT_EQ(f.Message(), "有効な競馬場名がありません");
}

// ---- race number -----------------------------------------------------------------

TEST(RaceNumberDigits, TakesTheDigitsJustBeforeRLetters) {
    // The digits must touch the letter, so the date in "2010/1/5 11R" is dropped and "12 R" gives
    // nothing. The letter may be R or the full-width Ｒ, but not r. In CP932 コ is the byte pair 83
    // 52, and 52 alone is the code of R; the text therefore has to be walked by characters, not
    // bytes.
    const struct {
        const char* text;
        const char* digits;
    } cases[] = {
        {"11R", "11"},
        {"第11Ｒ", "11"},
        {"東京11R", "11"},
        {"2010/1/5 11R", "11"},
        {"R11", ""},
        {"11r", ""},
        {"1R 12R", "12"},   // a later letter replaces the run
        {"12R R", "12"},    // a letter after no digit changes nothing
        {"12 R", ""},
        {"1コ", ""},        // the second byte of コ is no letter R
        {"１１R", ""},      // full-width digits are no digits
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RaceNumberDigits(c.text), c.digits) << c.text;
}

// The offsets are the header position minus the race cell (3, 1). A header at (4, 2) gives column
// offset 1 and row offset 1, one at (2, 1) gives 0 and -1.
TEST(DesignateRaceNumber, FindsTheHorseNumberHeaderAroundTheRaceCell) {
    // The race cell is (3, 1); the header stands in one of five places.
    const struct {
        int row, col;
        int colOffset, rowOffset;
    } cases[] = {
        {2, 1, 0, -1}, {2, 2, 1, -1}, {3, 2, 1, 0}, {4, 2, 1, 1}, {4, 1, 0, 1},
    };
    for (const auto& c : cases) {
        DesignationFixture f({{"", "", ""}, {"", "", ""}, {"", "第11Ｒ", ""}, {"", "", ""}});
        f.grid.SetItemText(c.row, c.col, "馬番");
        // This second header is present in every case and must not be taken, even when the proper
        // one is only found at a later place.
        f.grid.SetItemText(2, 0, "馬番");  // above left is not a place
        f.Press(3, 1);
        ASSERT_TRUE(DesignateRaceNumber(f.ctx)) << c.row << "," << c.col;
        EXPECT_EQ(f.rec.m_nHorseHeadColOffset, c.colOffset);
        EXPECT_EQ(f.rec.m_nHorseHeadRowOffset, c.rowOffset);
        EXPECT_EQ(f.rec.m_strRaceNo, "11");
        EXPECT_EQ(f.ctx.m_strEditRaceNo, "11");
        // The label keeps the width of the letter in the cell: Ｒ here, R in the next test.
        EXPECT_EQ(f.rec.m_strRaceLabel, "Ｒ");
        EXPECT_EQ(f.rec.m_nRaceRow[0], 3);
        EXPECT_EQ(f.rec.m_nRaceCol, 1);
        EXPECT_EQ(f.rec.m_nRaceCount, 1);
    }
}

// Above row 1 lies the fixed header row, whose texts are "列 0" and "列 1". They are no match, and
// the search goes on to the cell on the right, offset (1, 0).
TEST(DesignateRaceNumber, ARaceCellInRowOneLooksPastTheHeaderRow) {
    DesignationFixture f(Rows{{"1R", "馬番"}});
    f.Press(1, 0);
    ASSERT_TRUE(DesignateRaceNumber(f.ctx));
    EXPECT_EQ(f.rec.m_nHorseHeadColOffset, 1);
    EXPECT_EQ(f.rec.m_nHorseHeadRowOffset, 0);
    EXPECT_EQ(f.rec.m_strRaceLabel, "R");
}

TEST(DesignateRaceNumber, RefusesCellsWithoutNumberOrLetter) {
    // Digits are asked for first, then the letter: "第Ｒ" fails as a wrong selection, while "11"
    // passes the first step and fails the second. The コ of "11コ" must not pass for an R by its
    // second byte.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"第Ｒ", "レース番号のセルの選択が不正です"},
        {"11", "レース番号の区切り文字（R、Ｒ）がありません"},
        {"11コ", "レース番号の区切り文字（R、Ｒ）がありません"},
        {"11r", "レース番号の区切り文字（R、Ｒ）がありません"},
    };
    for (const auto& c : cases) {
        // The header stands right next to the cell, so the refusal can only come from the race
        // text itself.
        DesignationFixture f(Rows{{c.text, "馬番"}});
        f.Press(1, 0);
        ProjectRecord before = f.rec;
        EXPECT_FALSE(DesignateRaceNumber(f.ctx));
        EXPECT_EQ(f.Message(), c.message) << c.text;
        EXPECT_EQ(f.rec, before);
    }
}

TEST(DesignateRaceNumber, NoHeaderKeepsNumberAndPositionButNotTheOffsets) {
    DesignationFixture f({{"", ""}, {"", "R11"}});
    // Several races need the header offset to find the further rows, which turns the missing
    // header into a failure. With a single race the same layout succeeds, as the next test shows.
    f.rec.m_nRaceMode = kMultiple;
    // Offsets of 1 and -1 cannot be mistaken for a fresh result here, since no header exists to
    // produce them.
    f.rec.m_nHorseHeadColOffset = 1;
    f.rec.m_nHorseHeadRowOffset = -1;
    f.Press(2, 1);  // the last column: the cells to the right are outside
    EXPECT_FALSE(DesignateRaceNumber(f.ctx));
    EXPECT_EQ(f.Message(), "レース番号を処理できるフォーマットではありません");
    // "R11" has both digits and a letter and so passes the text checks, but no digit stands before
    // the R. The empty number is stored, with position and label, before the header search fails.
    EXPECT_EQ(f.rec.m_strRaceNo, "");
    EXPECT_EQ(f.rec.m_nRaceRow[0], 2);
    EXPECT_EQ(f.rec.m_nRaceCol, 1);
    EXPECT_EQ(f.rec.m_strRaceLabel, "R");
    EXPECT_EQ(f.rec.m_nHorseHeadColOffset, 1);
    EXPECT_EQ(f.rec.m_nHorseHeadRowOffset, -1);
}

TEST(DesignateRaceNumber, OneRaceNeedsNoHeader) {
    // A single race looks for no further race rows, so it needs no offset to
    // the "馬番" header: the designation succeeds and the offsets stay.
    DesignationFixture f({{"", ""}, {"", "11R"}});
    f.rec.m_nHorseHeadColOffset = 1;
    f.rec.m_nHorseHeadRowOffset = -1;
    f.Press(2, 1);
    EXPECT_TRUE(DesignateRaceNumber(f.ctx));
    // Contrast with the test above: "11R" has its digits in front of the letter, so a number is
    // stored from the same cell position.
    EXPECT_EQ(f.rec.m_strRaceNo, "11");
    EXPECT_EQ(f.rec.m_nRaceCount, 1);
    EXPECT_EQ(f.rec.m_nHorseHeadColOffset, 1);
    EXPECT_EQ(f.rec.m_nHorseHeadRowOffset, -1);
}

TEST(DesignateRaceNumber, SeveralRacesFindEveryRaceRowWithItsHeader) {
    DesignationFixture f({{"1R", "馬番"},
                          {"", "1"},
                          {"2R", "馬番"},
                          {"3R", "馬名"},   // no header next to it
                          {"結果", "馬番"},  // no letter R
                          {"第4Ｒ", "馬番"}});
    // A further race row needs both a letter R and the header beside it. Rows 3 and 6 have them;
    // the full-width Ｒ in row 6 counts although the pressed cell has a half-width R.
    f.rec.m_nRaceMode = kMultiple;
    f.Press(1, 0);
    ASSERT_TRUE(DesignateRaceNumber(f.ctx));
    EXPECT_EQ(f.rec.m_nRaceCount, 3);
    EXPECT_EQ(f.rec.m_nRaceRow[1], 3);
    EXPECT_EQ(f.rec.m_nRaceRow[2], 6);
}

TEST(DesignateRaceNumber, TheThirtySeventhRaceRowIsADetectionError) {
    tessellan::test::Rows rows;
    // Race i lands in grid row i because row 0 is the header row. Each row has its own "馬番", so
    // the limit on races is the only thing that can stop the scan.
    for (int i = 1; i <= 37; ++i) rows.push_back({Format("%dR", i), "馬番"});
    DesignationFixture f(rows);
    f.rec.m_nRaceMode = kMultiple;
    f.Press(1, 0);
    EXPECT_FALSE(DesignateRaceNumber(f.ctx));
    EXPECT_EQ(f.Message(), "レース番号検出エラーしました");
    // The rows found before the error stay stored: places 0 to 35 hold grid rows 1 to 36.
    EXPECT_EQ(f.rec.m_nRaceCount, 36);
    EXPECT_EQ(f.rec.m_nRaceRow[35], 36);

    // Thirty-six races fit.
    f.grid.SetRowCount(37);
    // A row count of 37 keeps grid rows 0 to 36, the header row and 36 races, and drops the 37th.
    // The earlier press on (1, 0) still applies.
    f.sink.messages.clear();
    EXPECT_TRUE(DesignateRaceNumber(f.ctx));
    EXPECT_EQ(f.rec.m_nRaceCount, 36);
}

TEST(DesignateRaceNumber, AClearedLabelFailsASeveralRaceUpdate) {
    DesignationFixture f({{"1R", "馬番"}, {"", ""}});
    // Clearing comes first, because it empties the race label and the fields set below must
    // survive it. Update mode takes the label from the record and not from the cell, so the scan
    // for further races has no marker to look for.
    ClearProject(f.rec);
    f.rec.m_nRaceMode = kMultiple;
    f.rec.m_nRaceCol = 0;
    f.rec.m_nRaceRow[0] = 1;
    f.UpdateMode();
    EXPECT_FALSE(DesignateRaceNumber(f.ctx));
    EXPECT_EQ(f.Message(), kNotProcessable);
    EXPECT_EQ(f.rec.m_strRaceLabel, "");
    // The number is read from the cell before the scan is refused, so it is new even though the
    // call fails.
    EXPECT_EQ(f.rec.m_strRaceNo, "1");

    // With nothing below the race cell there is no row to scan.
    f.grid.SetRowCount(2);
    // Set again so that the call surely runs in update mode; no cell is pressed here, and a normal
    // designation would ask for one. The label is still empty, but with only rows 0 and 1 it is
    // not needed.
    f.ctx.m_bUpdating = 1;
    EXPECT_TRUE(DesignateRaceNumber(f.ctx));
}

// ---- meeting and day numbers ----------------------------------------------------

TEST(KaiNichi, ReadsMeetingAndDayNumbers) {
    // The meeting number is the digit run before 回, so the numbers of a date in front of it are
    // not taken. The day number depends on 回 as well as 日: "東京5日" gives none. In "3回 東京 5日(日)" the
    // weekday 日 does not disturb the 5.
    const struct {
        const char* text;
        const char* kai;
        const char* nichi;
    } cases[] = {
        {"3回東京5日", "3", "5"},
        {"第3回中山1日目", "3", "1"},
        {"2010年1月5日 3回中山5日", "3", "5"},
        {"12回小倉10日", "12", "10"},
        {"3回 東京 5日(日)", "3", "5"},
        // A day cell without "回" gives no day number (as Execute reads it).
        {"東京5日", "", ""},
        {"3回東京", "3", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KaiDigits(c.text), c.kai) << c.text;
        EXPECT_EQ(NichiDigits(c.text), c.nichi) << c.text;
    }
}

TEST(KaiNichi, NormalisingRemovesDigitsCoursesAndWeekdays) {
    // 月 and 日 are weekday characters too, so they vanish even where they mean month or day:
    // "2024年5月26日" leaves only "年", and "3回東京5日" leaves "回". This differs from the racecourse
    // pattern, which keeps 日.
    const struct {
        const char* text;
        const char* normalised;
    } cases[] = {
        {"3回東京5日", "回"},
        {"3回中山5日", "回"},
        {"東京11R", "R"},
        {"第1回京都2日目(土)", "第回目()"},
        {"2024年5月26日", "年"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseKaiNichiText(c.text), c.normalised) << c.text;
}

TEST(DesignateKai, StoresTheNumberAndTheCell) {
    DesignationFixture f(Rows{{"", "2010年1月5日 3回中山5日"}});
    f.ctx.m_bCheckKaiNichi = true;
    f.Press(1, 1);
    ASSERT_TRUE(DesignateKai(f.ctx));
    EXPECT_EQ(f.rec.m_strKai, "3");
    EXPECT_EQ(f.ctx.m_strEditKai, "3");
    EXPECT_EQ(f.rec.m_strKaiSep, "回");
    EXPECT_EQ(f.rec.m_nKaiCol, 1);
    EXPECT_EQ(f.rec.m_nKaiRow[0], 1);
    EXPECT_EQ(f.rec.m_nKaiCount, 1);

    // The same pressed cell serves both routines, but each stores into its own fields, so a
    // meeting and a day may also stand in different cells.
    ASSERT_TRUE(DesignateNichi(f.ctx));
    EXPECT_EQ(f.rec.m_strNichi, "5");
    EXPECT_EQ(f.ctx.m_strEditNichi, "5");
    EXPECT_EQ(f.rec.m_strNichiSep, "日");
    EXPECT_EQ(f.rec.m_nNichiCol, 1);
    EXPECT_EQ(f.rec.m_nNichiRow[0], 1);
}

TEST(DesignateKai, FailuresStoreOnlyTheSeparator) {
    // Without any digit the call stops before the separator is stored. With a digit, the separator
    // is written first and only then is a number in front of it looked for, so "回3" fails with 回
    // already in the record.
    const struct {
        bool kai;  // meeting designation, else day
        const char* text;
        const char* message;
        const char* sep;
    } cases[] = {
        {true, "回東京", "回次のセルの選択が不正です", ""},
        {true, "回3", "回次の区切り文字（回）がありません", "回"},
        {true, "東京3日", "回次の区切り文字（回）がありません", "回"},
        {false, "東京日", "日次のセルの選択が不正です", ""},
        {false, "3回東京", "日次の区切り文字（日）がありません", "日"},
    };
    for (const auto& c : cases) {
        DesignationFixture f({{c.text}});
        f.ctx.m_bCheckKaiNichi = true;
        f.Press(1, 0);
        // Comparing the whole record with a copy that differs in one separator also proves that
        // number, row and column were not stored.
        ProjectRecord expected = f.rec;
        (c.kai ? expected.m_strKaiSep : expected.m_strNichiSep) = c.sep;
        EXPECT_FALSE(c.kai ? DesignateKai(f.ctx) : DesignateNichi(f.ctx));
        EXPECT_EQ(f.Message(), c.message) << c.text;
        EXPECT_EQ(f.rec, expected) << c.text;
        EXPECT_EQ(f.ctx.m_bUpdating, 0);
    }
}

TEST(DesignateKai, BothNeedTheKaiNichiBox) {
    DesignationFixture f({{"3回東京5日"}});
    f.rec.m_bUseKaiNichi = 1;  // the box decides, not the record
    f.Press(1, 0);
    EXPECT_FALSE(DesignateKai(f.ctx));
    EXPECT_FALSE(DesignateNichi(f.ctx));
    // Both messages are read from the sink directly, since Message() merges more than one into
    // "several messages". The size is asserted first because the next checks index into the list.
    ASSERT_EQ(f.sink.messages.size(), 2u);
    EXPECT_EQ(f.sink.messages[0], "回次日次使用のチェックボタンをチェックして下さい");
    EXPECT_EQ(f.sink.messages[1], "回次日次使用のチェックボタンをチェックして下さい");
}

TEST(DesignateKai, SeveralRacecoursesFindTheOtherBlocks) {
    DesignationFixture f({{"3回東京5日"}, {"東京11R"}, {"3回中山5日"}, {"2回京都8日"}, {"第3回東京5日"}});
    f.ctx.m_bCheckKaiNichi = true;
    // The scan for meeting and day rows is governed by the racecourse mode. Rows 3 and 4 reduce to
    // "回" like the pressed cell, whatever their numbers; row 2 leaves "R" and row 5 leaves "第回".
    f.rec.m_nCourseMode = kMultiple;
    f.Press(1, 0);
    ASSERT_TRUE(DesignateKai(f.ctx));
    ASSERT_TRUE(DesignateNichi(f.ctx));
    EXPECT_EQ(f.ctx.m_strKaiPattern, "回");
    EXPECT_EQ(f.ctx.m_strNichiPattern, "回");
    for (const auto& rows : {f.rec.m_nKaiRow, f.rec.m_nNichiRow}) {
        EXPECT_EQ(rows[1], 3);
        EXPECT_EQ(rows[2], 4);
    }
    EXPECT_EQ(f.rec.m_nKaiCount, 3);
    EXPECT_EQ(f.rec.m_nNichiCount, 3);
}

TEST(DesignateKai, AFourthBlockIsReportedByEachRoutine) {
    DesignationFixture f({{"1回札幌1日"}, {"1回函館1日"}, {"1回福島1日"}, {"1回新潟1日"}});
    f.ctx.m_bCheckKaiNichi = true;
    f.rec.m_nCourseMode = kMultiple;
    f.Press(1, 0);
    EXPECT_FALSE(DesignateKai(f.ctx));
    EXPECT_EQ(f.rec.m_nKaiCount, 3);
    // The day designation runs in spite of the failed meeting one and makes its own scan, so it
    // meets the fourth row itself and also stops with three stored.
    EXPECT_FALSE(DesignateNichi(f.ctx));
    EXPECT_EQ(f.rec.m_nNichiCount, 3);
    ASSERT_EQ(f.sink.messages.size(), 2u);
    EXPECT_EQ(f.sink.messages[0], "回次検出エラーしました");
    EXPECT_EQ(f.sink.messages[1], "競馬場検出エラーしました");
}

TEST(DesignateKai, OneRacecourseFormsNoPatternAndScansNothing) {
    // Row 2 reduces to the same "回" as row 1 and would be counted if a scan took place.
    DesignationFixture f({{"3回東京5日"}, {"3回中山5日"}});
    f.ctx.m_bCheckKaiNichi = true;
    // An old count from several racecourses must fall back to 1.
    f.rec.m_nKaiCount = 3;
    f.Press(1, 0);
    ASSERT_TRUE(DesignateKai(f.ctx));
    EXPECT_EQ(f.rec.m_nKaiCount, 1);
    EXPECT_EQ(f.ctx.m_strKaiPattern, "");
}

TEST(DesignateRaceNumber, OtherRaceMarkersAndSplitHeaders) {
    // "1レース" has no R after a digit: the marker is stored as the label and
    // marks the further races; the header reads 馬/番 with the break character.
    DesignationFixture f({{"1レース", "馬/番"},
                          {"", "1"},
                          {"2 レース", "馬/番"},
                          {"レース結果", "馬/番"},  // no number before the marker: still a race row
                          {"3レース", "馬名"}});
    f.rec.m_nRaceMode = kMultiple;
    // In this mode the break character "/" is disregarded when a header is compared, so "馬/番"
    // counts as "馬番". The race search and the horse designation both depend on it.
    f.rec.m_nCellBreakMode = kCellBreakReplace;
    f.rec.m_strCellBreakChar = "/";
    f.Press(1, 0);
    ASSERT_TRUE(DesignateRaceNumber(f.ctx)) << f.Message();
    EXPECT_EQ(f.rec.m_strRaceNo, "1");
    EXPECT_EQ(f.rec.m_strRaceLabel, "レース");
    EXPECT_EQ(f.rec.m_nHorseHeadColOffset, 1);
    EXPECT_EQ(f.rec.m_nHorseHeadRowOffset, 0);
    // Rows 1, 3 and 4 count. Row 5 has the marker too, but "馬名" beside it is not the header.
    EXPECT_EQ(f.rec.m_nRaceCount, 3);
    EXPECT_EQ(f.rec.m_nRaceRow[1], 3);
    EXPECT_EQ(f.rec.m_nRaceRow[2], 4);

    // The horse designation finds the same header above its run.
    f.Drag(2, 1, 2, 1);
    // The dragged run is the single cell (2, 1), right below the header in row 1. The label is
    // stored without the break character, and the three headers are those in rows 1, 3 and 4 of
    // that column.
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx)) << f.Message();
    EXPECT_EQ(f.rec.m_strHorseLabel, "馬番");
    EXPECT_EQ(f.rec.m_nHorseHeadRow[0], 1);
    EXPECT_EQ(f.rec.m_nHorseHeadCount, 3);
}
