// Run designations: horse numbers and index cells.
#include <gtest/gtest.h>

#include <climits>

#include "designation_fixture.h"

using namespace tessellan;
using tessellan::test::DesignationFixture;
using tessellan::test::kNotProcessable;
using tessellan::test::Rows;

namespace {

// Both designations refuse a bad selection with this same text, so the horse-number and index
// tests share it.
const char kBadRange[] = "選択領域が不正です";

// A race table: a header row with 馬番 in column 1 and the index title in
// column 3, then one row per horse.
Rows RaceBlock(int horses, const std::string& raceCell = "1R") {
    // The first vector row lands in grid row 1, because grid row 0 is the grid's own header. Horse
    // h of a first block is therefore in row h + 1, and a block of n horses takes n + 1 rows.
    Rows rows;
    rows.push_back({raceCell, "馬番", "馬名", "指数A"});
    // Index values start at 51, so they can't be mistaken for a horse number of 1 to 18.
    for (int h = 1; h <= horses; ++h) rows.push_back({"", Format("%d", h), "馬", Format("%d", 50 + h)});
    return rows;
}

Rows Concat(std::initializer_list<Rows> parts) {
    Rows all;
    // Blocks are stacked in argument order without a gap, so a block's header row is 1 plus the
    // rows of all blocks before it.
    for (const Rows& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

// ---- horse numbers --------------------------------------------------------------

TEST(DesignateHorseNumbers, AColumnRunStoresItsFirstCellWhicheverWayItWasDragged) {
    for (bool upwards : {false, true}) {
        // The header is in row 1 and the twelve horses in rows 2 to 13.
        DesignationFixture f(RaceBlock(12));
        if (upwards) f.Drag(13, 1, 2, 1);
        else f.Drag(2, 1, 13, 1);
        ASSERT_TRUE(DesignateHorseNumbers(f.ctx)) << f.Message();
        // A run down a column is stored as 1; a run along a row is stored as 2.
        EXPECT_EQ(f.rec.m_nHorseDir, 1);
        EXPECT_EQ(f.rec.m_nHorseCol, 1);
        // The smaller row is stored even when the drag began at row 13, so later reads can walk
        // downwards from it.
        EXPECT_EQ(f.rec.m_nHorseRow, 2);
        EXPECT_EQ(f.ctx.m_strEditHorseFrom, "1");
        EXPECT_EQ(f.ctx.m_strEditHorseTo, "12");
        EXPECT_EQ(f.rec.m_strHorseLabel, "馬番");
        EXPECT_EQ(f.rec.m_nHorseHeadCol, 1);
        EXPECT_EQ(f.rec.m_nHorseHeadRow[0], 1);
        EXPECT_EQ(f.rec.m_nHorseHeadCount, 1);
    }
}

TEST(DesignateHorseNumbers, SmallestAndLargestStartFromEighteenAndOne) {
    // The smallest starts at 18 and the largest at 1, and each cell then narrows or widens them.
    // For 20 and 21 the smallest stays 18, while the largest becomes 21.
    const struct {
        std::vector<std::string> cells;
        const char* from;
        const char* to;
    } cases[] = {
        {{"20", "21"}, "18", "21"},
        {{"5"}, "5", "5"},
        {{"3", "(3)", "1"}, "1", "3"},     // (3) has a digit but no leading number: repeats 3
        {{"(7)", "2"}, "0", "2"},           // ... and gives 0 when it is the first
        {{" 4", "+6", "-2"}, "-2", "6"},    // read as "%d" reads: blanks and a sign
        {{"12番", "3"}, "3", "12"},
    };
    for (const auto& c : cases) {
        Rows rows;
        for (const auto& t : c.cells) rows.push_back({t});
        DesignationFixture f(rows);
        f.Drag(1, 0, static_cast<int>(c.cells.size()), 0);
        ASSERT_TRUE(DesignateHorseNumbers(f.ctx)) << c.cells[0];
        EXPECT_EQ(f.ctx.m_strEditHorseFrom, c.from) << c.cells[0];
        EXPECT_EQ(f.ctx.m_strEditHorseTo, c.to) << c.cells[0];
    }
}

TEST(DesignateHorseNumbers, ARowRunFindsItsHeaderToTheLeft) {
    // The run is in row 2, columns 2 to 5, with its header in column 1. The drag goes leftwards,
    // so the stored column must be the smaller end.
    DesignationFixture f({{"", "", "", ""}, {"", "馬番", "1", "2", "3", "4"}});
    f.Drag(2, 5, 2, 2);
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.rec.m_nHorseDir, 2);
    EXPECT_EQ(f.rec.m_nHorseCol, 2);
    EXPECT_EQ(f.rec.m_nHorseRow, 2);
    EXPECT_EQ(f.ctx.m_strEditHorseTo, "4");
    EXPECT_EQ(f.rec.m_strHorseLabel, "馬番");
    EXPECT_EQ(f.rec.m_nHorseHeadCol, 1);
    EXPECT_EQ(f.rec.m_nHorseHeadRow[0], 2);
}

TEST(DesignateHorseNumbers, HeaderSearchReachesThreeCellsBack) {
    const struct {
        int headerRow;  // above the first horse cell in row 5
        const char* label;
        int headRow;
    } cases[] = {
        {5, "馬番", 5},  // the first horse-number cell itself: "馬番1"
        {4, "馬番", 4},
        {3, "馬番", 3},  // two rows above, an empty cell between
        {2, "馬番", 2},
        {1, "無", 5},    // four rows above is too far
    };
    for (const auto& c : cases) {
        // The run is in rows 5 and 6. The search looks at the run's first cell and then up to
        // three rows above it, so rows 5 to 2 are within reach and row 1 is not.
        DesignationFixture f({{""}, {""}, {""}, {""}, {"1"}, {"2"}});
        // The digit stays in the text because a run cell without any digit would fail the
        // designation.
        if (c.headerRow == 5) f.grid.SetItemText(5, 0, "馬番1");
        else f.grid.SetItemText(c.headerRow, 0, "馬番");
        f.Drag(5, 0, 6, 0);
        ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
        EXPECT_EQ(f.rec.m_strHorseLabel, c.label) << c.headerRow;
        // When no header is found, the label becomes 無 and the header row falls back to the run's
        // own first row, here 5.
        EXPECT_EQ(f.rec.m_nHorseHeadRow[0], c.headRow) << c.headerRow;
        EXPECT_EQ(f.rec.m_nHorseHeadCol, 0);
    }
}

TEST(DesignateHorseNumbers, BadSelectionsStoreNothing) {
    DesignationFixture f(RaceBlock(20));
    // Values that differ from what a designation would store make a partial write visible when the
    // record is compared below.
    f.rec.m_nHorseDir = kAlongRow;
    f.rec.m_nHorseRow = 9;
    ProjectRecord before = f.rec;

    f.Drag(2, 1, 3, 2);  // two by two
    EXPECT_FALSE(DesignateHorseNumbers(f.ctx));
    // Rows 2 to 20 are 19 cells, one more than the limit of 18.
    f.Drag(2, 1, 20, 1);  // nineteen cells: longer than any race
    EXPECT_FALSE(DesignateHorseNumbers(f.ctx));
    ASSERT_EQ(f.sink.messages.size(), 2u);
    EXPECT_EQ(f.sink.messages[0], kBadRange);
    EXPECT_EQ(f.sink.messages[1], kBadRange);
    EXPECT_EQ(f.rec, before);

    f.Drag(2, 1, 19, 1);  // eighteen cells are fine
    EXPECT_TRUE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.ctx.m_strEditHorseTo, "18");
}

TEST(DesignateHorseNumbers, ACellWithoutDigitKeepsOnlyTheNewRun) {
    DesignationFixture f({{"馬番"}, {"1"}, {"取消"}, {"3"}});
    // These old values show which fields a failing call leaves untouched.
    f.ctx.m_strEditHorseFrom = "old";
    f.rec.m_strHorseLabel = "old";
    f.rec.m_nHorseHeadRow[0] = 7;
    f.Drag(2, 0, 4, 0);
    EXPECT_FALSE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.Message(), "指定されたセルに数値がありません");
    // Direction and position are stored before the cells are read, so they change even though the
    // call fails. The range texts, label and header row are written only after every cell has
    // passed.
    EXPECT_EQ(f.rec.m_nHorseDir, 1);
    EXPECT_EQ(f.rec.m_nHorseRow, 2);
    EXPECT_EQ(f.rec.m_nHorseCol, 0);
    EXPECT_EQ(f.ctx.m_strEditHorseFrom, "old");
    EXPECT_EQ(f.rec.m_strHorseLabel, "old");
    EXPECT_EQ(f.rec.m_nHorseHeadRow[0], 7);
}

TEST(DesignateHorseNumbers, UpdateModeReadsUntilTheFirstCellWithoutDigit) {
    // The extra row gives the run an empty cell in row 14 to stop at, right after the twelfth
    // horse in row 13.
    DesignationFixture f(Concat({RaceBlock(12), {{""}}}));
    // Update mode takes the run from the record instead of a selection, so direction, column and
    // row must be set before the call.
    f.rec.m_nHorseDir = kDownColumn;
    f.rec.m_nHorseCol = 1;
    f.rec.m_nHorseRow = 2;
    f.UpdateMode();
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
    // Thirteen cells read, the empty one repeating twelve.
    EXPECT_EQ(f.ctx.m_strEditHorseFrom, "1");
    EXPECT_EQ(f.ctx.m_strEditHorseTo, "12");
    EXPECT_EQ(f.rec.m_nHorseRow, 2);

    // A first cell without digit: one cell read, 0 ～ 1.
    f.grid.SetItemText(2, 1, "除外");
    // The cell has no leading number and counts as 0, which gives min(18, 0) = 0 and max(1, 0) =
    // 1. Unlike a run selected by hand, a cell without a digit ends the reading here and is no
    // failure.
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.ctx.m_strEditHorseFrom, "0");
    EXPECT_EQ(f.ctx.m_strEditHorseTo, "1");

    // At most eighteen cells are read.
    DesignationFixture g({{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}, {"9"}, {"10"}, {"11"}, {"12"},
                          {"13"}, {"14"}, {"15"}, {"16"}, {"17"}, {"18"}, {"30"}});
    // Only the row is set; the record's default direction and column must lead down column 0. The
    // 30 in row 19 would show up as the largest if a nineteenth cell were read.
    g.rec.m_nHorseRow = 1;
    g.UpdateMode();
    ASSERT_TRUE(DesignateHorseNumbers(g.ctx));
    EXPECT_EQ(g.ctx.m_strEditHorseTo, "18");
}

TEST(DesignateHorseNumbers, SeveralRacesFindEveryHeaderRow) {
    // The headers fall in rows 1, 5, 8 and 9: four rows for the first block, three for the second,
    // then the single row 馬番/枠, then the third block.
    DesignationFixture f(Concat({RaceBlock(3, "1R"), RaceBlock(2, "2R"), {{"", "馬番/枠"}}, RaceBlock(4, "3R")}));
    f.rec.m_nRaceMode = kMultiple;
    // Only the first race is selected; the scan for further headers covers the header's whole
    // column.
    f.Drag(2, 1, 4, 1);
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.rec.m_nHorseHeadCount, 4);  // any text containing 馬番 counts
    EXPECT_EQ(f.rec.m_nHorseHeadRow[0], 1);
    EXPECT_EQ(f.rec.m_nHorseHeadRow[1], 5);
    EXPECT_EQ(f.rec.m_nHorseHeadRow[2], 8);
    EXPECT_EQ(f.rec.m_nHorseHeadRow[3], 9);

    // Several racecourses scan as well.
    f.rec.m_nRaceMode = kSingle;
    f.rec.m_nCourseMode = kMultiple;
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.rec.m_nHorseHeadCount, 4);

    // With both modes single there is no scan, and the count goes back to the one header found
    // beside the run.
    f.rec.m_nCourseMode = kSingle;
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.rec.m_nHorseHeadCount, 1);
}

TEST(DesignateHorseNumbers, NoHeaderFailsASeveralRaceScan) {
    DesignationFixture f({{"1"}, {"2"}, {"x"}});
    f.rec.m_nRaceMode = kMultiple;
    f.Drag(1, 0, 2, 0);
    EXPECT_FALSE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.Message(), kNotProcessable);
    // The fallback label and a count of 1 are already in the record when the scan fails, so a
    // caller can't take a failed call as having changed nothing.
    EXPECT_EQ(f.rec.m_strHorseLabel, "無");
    EXPECT_EQ(f.rec.m_nHorseHeadCount, 1);
}

TEST(DesignateHorseNumbers, TheThirtySeventhHeaderIsADetectionError) {
    Rows rows;
    // Each block has two rows, so race n has its header in row 2n - 1: the 36th in row 71 and the
    // 37th in row 73.
    for (int race = 1; race <= 37; ++race) rows = Concat({rows, RaceBlock(1, Format("%dR", race))});
    DesignationFixture f(rows);
    f.rec.m_nRaceMode = kMultiple;
    f.Press(2, 1);
    EXPECT_FALSE(DesignateHorseNumbers(f.ctx));
    EXPECT_EQ(f.Message(), "馬番検出エラーしました");
    // The first 36 headers stay stored; the call fails on meeting one more than the record holds.
    EXPECT_EQ(f.rec.m_nHorseHeadCount, 36);
    EXPECT_EQ(f.rec.m_nHorseHeadRow[35], 71);
}

// ---- index cells -------------------------------------------------------------------

TEST(DesignateIndex, AColumnRunTakesTheNearestTextAboveAsItsHeader) {
    // The nearest non-empty cell up to three rows above the run is the header, and grid row 0
    // counts as one of them. A run starting in row 4 still reaches row 1, but one starting in row
    // 5 does not and falls back to 無 and its own row.
    const struct {
        Rows rows;
        int press, release;  // rows in column 1
        const char* label;
        int headRow;
    } cases[] = {
        {{{"", "51"}, {"", "52"}}, 1, 2, "列 1", 0},                 // the grid's own header row
        {{{"", "指数"}, {"", ""}, {"", "51"}}, 3, 3, "指数", 1},     // an empty cell between
        {{{"", "指数"}, {"", ""}, {"", ""}, {"", "51"}}, 4, 4, "指数", 1},
        {{{"", "指数"}, {"", ""}, {"", ""}, {"", ""}, {"", "51"}}, 5, 5, "無", 5},
        {{{"", "指数"}, {"", "51"}, {"", "52"}}, 3, 2, "指数", 1},   // dragged upwards
    };
    for (const auto& c : cases) {
        DesignationFixture f(c.rows);
        f.Drag(c.press, 1, c.release, 1);
        ASSERT_TRUE(DesignateIndex(f.ctx, 0));
        EXPECT_EQ(f.rec.m_nIndexDir[0], 1);
        EXPECT_EQ(f.rec.m_nIndexCol[0], 1);
        EXPECT_EQ(f.rec.m_nIndexRow[0], std::min(c.press, c.release));
        EXPECT_EQ(f.rec.m_strIndexLabel[0], c.label);
        EXPECT_EQ(f.rec.m_nIndexHeadCol[0], 1);
        EXPECT_EQ(f.rec.m_nIndexHeadRow[0][0], c.headRow);
        EXPECT_EQ(f.rec.m_nIndexHeadCount[0], 1);
    }
}

TEST(DesignateIndex, ARowRunFindsItsHeaderToTheLeftAndScansItsColumn) {
    // Left of the run, column 1 is empty and column 0 holds the header, so column 0 is the one
    // scanned. Rows 2, 4 and 5 match once spaces are dropped; row 6 does not.
    DesignationFixture f({{"", "", "", ""},
                          {"指数", "", "70", "71"},
                          {"x", "", "", ""},
                          {"指数", "", "60", "61"},
                          {"指数 ", "", "", ""},
                          {"指数1", "", "", ""}});
    f.rec.m_nRaceMode = kMultiple;
    f.Drag(2, 3, 2, 2);
    ASSERT_TRUE(DesignateIndex(f.ctx, 4));
    EXPECT_EQ(f.rec.m_nIndexDir[4], 2);
    EXPECT_EQ(f.rec.m_nIndexCol[4], 2);
    EXPECT_EQ(f.rec.m_nIndexRow[4], 2);
    EXPECT_EQ(f.rec.m_strIndexLabel[4], "指数");
    EXPECT_EQ(f.rec.m_nIndexHeadCol[4], 0);
    EXPECT_EQ(f.rec.m_nIndexHeadRow[4][0], 2);
    EXPECT_EQ(f.rec.m_nIndexHeadCount[4], 3);  // equal texts, spaces aside; a digit makes another header
    EXPECT_EQ(f.rec.m_nIndexHeadRow[4][1], 4);
    EXPECT_EQ(f.rec.m_nIndexHeadRow[4][2], 5);
}

TEST(DesignateIndex, SeveralRacesFindTheRepeatedHeader) {
    // The headers fall in rows 1, 5 and 9, with 指数AB in row 8. An index header must equal the
    // designated text, so row 8 is passed by, whereas 馬番 is matched anywhere in a cell.
    DesignationFixture f(Concat({RaceBlock(3, "1R"), RaceBlock(2, "2R"), {{"", "", "", "指数AB"}}, RaceBlock(2, "3R")}));
    f.rec.m_nCourseMode = kMultiple;
    f.Drag(2, 3, 4, 3);
    ASSERT_TRUE(DesignateIndex(f.ctx, 1));
    EXPECT_EQ(f.rec.m_strIndexLabel[1], "指数A");
    EXPECT_EQ(f.rec.m_nIndexHeadCol[1], 3);
    EXPECT_EQ(f.rec.m_nIndexHeadCount[1], 3);
    EXPECT_EQ(f.rec.m_nIndexHeadRow[1][1], 5);
    EXPECT_EQ(f.rec.m_nIndexHeadRow[1][2], 9);
}

TEST(DesignateIndex, NoHeaderFailsASeveralRaceScan) {
    DesignationFixture f({{"", "", "", "", ""}, {"", "", "", "", "51"}, {"", "", "", "", "52"}});
    f.rec.m_nRaceMode = kMultiple;
    f.Drag(2, 4, 3, 4);  // row 1 above is empty, the grid's header row 0 is within reach
    ASSERT_TRUE(DesignateIndex(f.ctx, 0));
    EXPECT_EQ(f.rec.m_strIndexLabel[0], "列 4");

    // The run starts in row 4, so the three cells within reach are all empty and grid row 0 is one
    // too far. No label is found and the scan has nothing to look for.
    DesignationFixture g({{"", ""}, {"", ""}, {"", ""}, {"", "51"}, {"", "52"}});
    g.rec.m_nRaceMode = kMultiple;
    g.Drag(4, 1, 5, 1);
    EXPECT_FALSE(DesignateIndex(g.ctx, 0));
    EXPECT_EQ(g.Message(), kNotProcessable);
    EXPECT_EQ(g.rec.m_strIndexLabel[0], "無");
    EXPECT_EQ(g.rec.m_nIndexHeadRow[0][0], 4);
}

TEST(DesignateIndex, ChangesOnlyItsOwnSlot) {
    DesignationFixture f(RaceBlock(3));
    f.Drag(2, 3, 4, 3);
    // The copy is taken after the selection, so any difference found below comes from the
    // designation itself.
    ProjectRecord before = f.rec;
    ASSERT_TRUE(DesignateIndex(f.ctx, 2));
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(f.rec.m_nIndexRow[i], before.m_nIndexRow[i]);
        EXPECT_EQ(f.rec.m_strIndexLabel[i], before.m_strIndexLabel[i]);
        EXPECT_EQ(f.rec.m_nIndexHeadRow[i], before.m_nIndexHeadRow[i]);
    }
    EXPECT_EQ(f.rec.m_strIndexLabel[2], "指数A");
    EXPECT_EQ(f.rec.m_nIndexCol[2], 3);
    EXPECT_EQ(f.rec.m_nIndexRow[2], 2);
}

TEST(DesignateIndex, BadSelectionStoresNothingAndTheSlotMustExist) {
    DesignationFixture f(RaceBlock(3));
    ProjectRecord before = f.rec;
    f.Drag(2, 2, 3, 3);
    EXPECT_FALSE(DesignateIndex(f.ctx, 0));
    EXPECT_EQ(f.Message(), kBadRange);
    EXPECT_EQ(f.rec, before);
    // This selection is valid, so the slot number alone makes the next two calls fail. Slots run
    // from 0 to 4, and the check must come before any write to the slot arrays.
    f.Drag(2, 3, 3, 3);
    EXPECT_FALSE(DesignateIndex(f.ctx, 5));
    EXPECT_FALSE(DesignateIndex(f.ctx, -1));
    EXPECT_EQ(f.rec, before);
}

TEST(DesignateIndex, TheThirtySeventhHeaderIsADetectionError) {
    Rows rows;
    for (int race = 1; race <= 37; ++race) rows = Concat({rows, RaceBlock(1, Format("%dR", race))});
    DesignationFixture f(rows);
    f.rec.m_nRaceMode = kMultiple;
    f.Press(2, 3);
    EXPECT_FALSE(DesignateIndex(f.ctx, 3));
    EXPECT_EQ(f.Message(), "指数検出エラーしました");
    // As with horse numbers, the first 36 header rows remain in the slot after the failure.
    EXPECT_EQ(f.rec.m_nIndexHeadCount[3], 36);
    EXPECT_EQ(f.rec.m_nIndexHeadRow[3][35], 71);
}

// Positions from a project file may be anything; the designations read such
// cells as empty and never walk outside the grid.
TEST(DesignateRuns, StrayStoredPositionsReadAsEmptyCells) {
    DesignationFixture f(RaceBlock(3));
    f.rec.m_nRaceMode = kMultiple;
    // One step beyond INT_MAX or INT_MIN overflows int, so a position has to be checked against
    // the grid before an offset is added to it.
    f.rec.m_nHorseRow = INT_MAX;
    f.rec.m_nHorseCol = INT_MIN;
    f.rec.m_nIndexRow[0] = INT_MIN;
    f.rec.m_nIndexCol[0] = INT_MAX;
    // A direction that is neither 1 nor 2 must be tolerated as well.
    f.rec.m_nIndexDir[0] = 7;
    f.rec.m_nRaceRow[0] = INT_MAX;
    f.rec.m_nRaceCol = INT_MAX;
    f.rec.m_nCourseRow[0] = INT_MIN;
    f.rec.m_nCourseMode = kMultiple;
    f.UpdateMode();
    EXPECT_TRUE(DesignateHorseNumbers(f.ctx));
    // The stray cell reads as empty and therefore as 0, which gives the same 0 and 1 as a first
    // cell without a digit.
    EXPECT_EQ(f.ctx.m_strEditHorseFrom + "-" + f.ctx.m_strEditHorseTo, "0-1");
    EXPECT_FALSE(DesignateIndex(f.ctx, 0));
    // Update mode is set again after each failed call, so the next designation also reads the
    // stored positions and not a selection.
    f.UpdateMode();
    EXPECT_FALSE(DesignateRaceNumber(f.ctx));
    f.UpdateMode();
    EXPECT_FALSE(DesignateRacecourse(f.ctx));
    EXPECT_EQ(f.rec.m_nHorseHeadCount, 1);
    EXPECT_EQ(f.rec.m_nIndexHeadCount[0], 1);
}

// OK counts the pieces of the index cells designated by hand, once the
// delimiter is known: the count most of them hold.
TEST(DesignateIndex, OkCountsThePiecesOfTheDesignatedCells) {
    // A cell's pieces are the parts between delimiters. In "a tie takes the larger" the cells give
    // 2, 3 and nothing to cut, so 2 and 3 are equally frequent and 3 wins. Cells without the
    // delimiter give 0, not 1.
    const struct {
        const char* what;
        std::vector<std::string> cells;
        bool multi;
        const char* delim;
        int pieces;
    } cases[] = {
        {"three lines", {"436(+20)/18.3/5人気", "392(-6)/7.2/3人気", "462(+8)/2.6/1人気"}, true, "/", 3},
        {"one cell short", {"188.3/15人気", "392(-6)/7.2/3人気", "462(+8)/2.6/1人気"}, true, "/", 3},
        {"a tie takes the larger", {"7.2/3人気", "392(-6)/7.2/3人気", ""}, true, "/", 3},
        {"another delimiter", {"18.3-28.2", "11.6-17.9"}, true, "-", 2},
        {"nothing cut", {"52", "48"}, true, "/", 0},
        {"one number a cell", {"436(+20)/18.3/5人気"}, false, "/", 0},
    };
    for (const auto& c : cases) {
        Rows rows = {{"馬番", "指数"}};
        for (std::size_t i = 0; i < c.cells.size(); ++i) rows.push_back({Format("%d", static_cast<int>(i) + 1), c.cells[i]});
        DesignationFixture f(rows);
        // The box must be ticked first, because the designate button refuses an index whose box is
        // not ticked.
        OnCheckIndex(f.ctx, 0, true);
        f.Drag(2, 1, static_cast<int>(c.cells.size()) + 1, 1);
        ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 0)) << c.what;
        // The multi box and the delimiter are set only after the designation, so the cells
        // designated earlier have to be kept until they can be cut.
        OnCheckIndexMulti(f.ctx, 0, c.multi);
        f.ctx.m_strComboIndexDelim[0] = c.delim;
        f.ctx.m_strComboIndexOrdinal[0] = "2";
        // The count is made here, when OK stores the delimiter, and not by the button.
        StoreComboTexts(f.ctx);
        EXPECT_EQ(f.rec.m_nIndexPieceCount[0], c.pieces) << c.what;
    }

    // A later OK without a new designation keeps the count while the delimiter
    // stays, and forgets it when the delimiter changes or the run is another.
    DesignationFixture f({{"馬番", "指数"}, {"1", "436(+20)/18.3/5人気"}, {"2", "392(-6)/7.2/3人気"}});
    OnCheckIndex(f.ctx, 0, true);
    f.Drag(2, 1, 3, 1);
    ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 0));
    OnCheckIndexMulti(f.ctx, 0, true);
    f.ctx.m_strComboIndexDelim[0] = "/";
    StoreComboTexts(f.ctx);
    ASSERT_EQ(f.rec.m_nIndexPieceCount[0], 3);
    ProjectRecord opened = f.rec;  // the project as a later session opens it
    // This page has a single value without a delimiter, so a count of 3 below can only come from
    // the record.
    DesignationFixture later({{"馬番", "指数"}, {"1", "7.2"}});
    later.rec = opened;
    // The combos have to be filled from the record before OK; otherwise OK would store an empty
    // delimiter, which is a change and would drop the count.
    LoadControlsFromProject(later.ctx);
    StoreComboTexts(later.ctx);
    EXPECT_EQ(later.rec.m_nIndexPieceCount[0], 3);
    later.ctx.m_strComboIndexDelim[0] = "-";
    StoreComboTexts(later.ctx);
    // The count of 3 belonged to "/". With no cells designated in this session there is nothing to
    // recount for "-", so it becomes 0.
    EXPECT_EQ(later.rec.m_nIndexPieceCount[0], 0);
    // The cells in hand were designated from row 2. Cut at "+", the first would give 2 pieces, so
    // the 0 below shows that they are not used for a run starting elsewhere.
    f.rec.m_nIndexRow[0] = 3;  // another run than the cells counted
    f.ctx.m_strComboIndexDelim[0] = "+";
    StoreComboTexts(f.ctx);
    EXPECT_EQ(f.rec.m_nIndexPieceCount[0], 0);
}
