#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "output/used_cells.h"
#include "output_fixture.h"

using namespace tessellan;

namespace {

// Two racecourse blocks, three races, a navigation row holding "11R" and the
// header rows of the index columns.
//   row 1  navigation            row 2  date
//   row 3  block 0               row 4  1R, horses 1-2 in rows 5-6
//   row 7  2R, horses 1-3 in rows 8-10
//   row 11 block 1               row 12 11R, horse 1 in row 13
Grid MarkGrid() {
    return outtest::MakeGrid({
        {"トップ", "11R", "馬番"},
        {"2024年5月26日"},
        {"2回東京11日"},
        {"1R", "馬番", "指数", "タイム"},
        {"", "1", "52", "1:10.1"},
        {"", "2", "48", "1:10.5"},
        {"2R", "馬番", "指数", "タイム"},
        {"", "1", "60", "1:11.0"},
        {"", "2", "-", "1:11.2"},
        {"", "3", "61", "1:11.9"},
        {"3回中京5日"},
        {"11R", "馬番", "指数", "タイム"},
        {"", "1", "70", "1:09.8"},
        {"メモ", "", "", ""},
    });
}

// What the designations store for that grid with every part designated and
// indexes 1 (column 2) and 3 (column 3).
ProjectRecord MarkRecord() {
    ProjectRecord rec;
    rec.m_strYear = "2024";
    rec.m_strMonth = "5";
    rec.m_strDay = "26";
    rec.m_nDateRow = 2;
    rec.m_strCourseLabel = "無";
    rec.m_nCourseRow = {3, 11, 1};
    rec.m_nCourseCount = 2;
    rec.m_bUseKaiNichi = 1;
    rec.m_nKaiRow = {3, 11, 1};
    rec.m_nNichiRow = {3, 11, 1};
    rec.m_strRaceLabel = "R";
    rec.m_nRaceRow[0] = 4;
    rec.m_nRaceRow[1] = 7;
    rec.m_nRaceRow[2] = 12;
    rec.m_nRaceCount = 3;
    rec.m_strHorseLabel = "馬番";
    rec.m_nHorseCol = 1;
    rec.m_nHorseRow = 5;
    rec.m_nHorseHeadCol = 1;
    rec.m_nHorseHeadRow[0] = 4;
    rec.m_nHorseHeadRow[1] = 7;
    rec.m_nHorseHeadRow[2] = 12;
    rec.m_nHorseHeadCount = 3;
    const char* labels[] = {"指数", "", "タイム"};
    for (int slot : {0, 2}) {
        rec.m_bIndexDesignated[slot] = 1;
        rec.m_nIndexCol[slot] = slot == 0 ? 2 : 3;
        rec.m_nIndexRow[slot] = 5;
        rec.m_strIndexLabel[slot] = labels[slot];
        rec.m_nIndexHeadCol[slot] = rec.m_nIndexCol[slot];
        rec.m_nIndexHeadRow[slot][0] = 4;
        rec.m_nIndexHeadRow[slot][1] = 7;
        rec.m_nIndexHeadRow[slot][2] = 12;
        rec.m_nIndexHeadCount[slot] = 3;
    }
    return rec;
}

using Marks = std::map<std::pair<int, int>, std::uint32_t>;

Marks MarksOf(const ProjectRecord& rec, const Grid& grid) {
    Marks m;
    for (const UsedCell& c : UsedCells(rec, grid)) m[{c.row, c.col}] = c.roles;
    return m;
}

constexpr std::uint32_t kBlock = kRoleRacecourse | kRoleKai | kRoleNichi;
constexpr std::uint32_t kIndex3 = kRoleIndex1 << 2;

}  // namespace

TEST(UsedCells, EveryRoleOnTheRacesExecuteReadsAndNothingElse) {
    const Grid grid = MarkGrid();
    const Marks expected = {
        {{2, 0}, kRoleDate},  {{3, 0}, kBlock},       {{4, 0}, kRoleRace},   {{5, 1}, kRoleHorse},
        {{5, 2}, kRoleIndex1}, {{5, 3}, kIndex3},     {{6, 1}, kRoleHorse},  {{6, 2}, kRoleIndex1},
        {{6, 3}, kIndex3},    {{7, 0}, kRoleRace},    {{8, 1}, kRoleHorse},  {{8, 2}, kRoleIndex1},
        {{8, 3}, kIndex3},    {{9, 1}, kRoleHorse},   {{9, 2}, kRoleIndex1}, {{9, 3}, kIndex3},
        {{10, 1}, kRoleHorse}, {{10, 2}, kRoleIndex1}, {{10, 3}, kIndex3},   {{11, 0}, kBlock},
        {{12, 0}, kRoleRace}, {{13, 1}, kRoleHorse},  {{13, 2}, kRoleIndex1}, {{13, 3}, kIndex3},
    };
    EXPECT_EQ(MarksOf(MarkRecord(), grid), expected);
}

TEST(UsedCells, MarksFollowTheStoredPositions) {
    Grid grid = MarkGrid();
    ProjectRecord rec = MarkRecord();

    // Race 2R's index 3 header lost its label: Execute reads no value there,
    // while its horses and index 1 stay marked.
    grid.SetItemText(7, 3, "上がり");
    Marks m = MarksOf(rec, grid);
    EXPECT_EQ(m.count({8, 3}), 0u);
    EXPECT_EQ(m.at({8, 1}), kRoleHorse);
    EXPECT_EQ(m.at({8, 2}), kRoleIndex1);

    // A race row stored on the navigation row: the mark goes there, and the
    // race's horses are those below its stored header row.
    grid = MarkGrid();
    rec.m_nRaceRow[2] = 1;
    rec.m_nRaceCol = 1;
    m = MarksOf(rec, grid);
    EXPECT_EQ(m.at({1, 1}), kRoleRace);
    EXPECT_EQ(m.count({12, 0}), 0u);
    EXPECT_EQ(m.at({13, 1}), kRoleHorse);

    // Nothing designated: nothing marked. Positions outside the grid are left out.
    EXPECT_TRUE(MarksOf(ProjectRecord(), grid).empty());
    rec = MarkRecord();
    rec.m_nDateRow = 500;
    rec.m_nCourseCol = -3;
    m = MarksOf(rec, grid);
    EXPECT_EQ(m.count({500, 0}), 0u);
    EXPECT_EQ(m.at({3, 0}), kRoleKai | kRoleNichi);
}

TEST(UsedCells, RacesAboveTheFirstRacecourseOfSeveralAreNotMarked) {
    // Several racecourses, the first racecourse row (11) below races 1R and 2R.
    const Grid grid = MarkGrid();
    ProjectRecord rec = MarkRecord();
    rec.m_nCourseMode = kMultiple;
    rec.m_nCourseRow = {11, 1, 1};
    rec.m_nKaiRow = {11, 1, 1};
    rec.m_nNichiRow = {11, 1, 1};
    rec.m_nCourseCount = 1;
    // No index writes those races, whether its files are named per racecourse
    // or not: nothing of them is marked; the date, the racecourse and race 11R are.
    rec.m_strOutDayTemplate[0] = "%Y3%M1%D1_%P2.csv";
    const Marks expected = {
        {{2, 0}, kRoleDate},    {{11, 0}, kBlock},         {{12, 0}, kRoleRace},
        {{13, 1}, kRoleHorse},  {{13, 2}, kRoleIndex1},    {{13, 3}, kIndex3},
    };
    EXPECT_EQ(MarksOf(rec, grid), expected);
}
