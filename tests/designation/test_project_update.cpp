// The project update, the dialog's check boxes and buttons, OK and Clear.
#include <gtest/gtest.h>

#include "designation_fixture.h"
#include "project/project_file.h"

using namespace tessellan;
using tessellan::test::DesignationFixture;
using tessellan::test::Rows;

namespace {

const char kUpdateFailed[] =
    "指数情報サイトの構成が変わった可能性があります\nサイトを確認しプロジェクトの再設定と保存をお願い致します";

// One race day of two racecourses with two races each: a date line, then per
// racecourse a line "N回COURSE D日" and per race a race line above its horse table.
Rows TwoCoursePage() {
    Rows rows;
    rows.push_back({"2024年5月26日"});
    const char* courses[] = {"3回東京8日", "2回京都10日"};
    for (const char* course : courses) {
        rows.push_back({course});
        for (int race = 1; race <= 2; ++race) {
            rows.push_back({Format("%dR", race), "馬番", "馬名", "指数", "偏差"});
            for (int h = 1; h <= 3; ++h)
                rows.push_back({"", Format("%d", h), "馬", Format("%d", 60 + h), Format("%d", 40 + h)});
        }
    }
    return rows;
}

// Designates everything on TwoCoursePage by hand, as a user would.
void DesignateAll(DesignationFixture& f) {
    f.rec.m_nRaceMode = kMultiple;
    f.rec.m_nCourseMode = kMultiple;
    OnCheckKaiNichi(f.ctx, true);
    OnCheckIndex(f.ctx, 0, true);
    OnCheckIndex(f.ctx, 1, true);
    f.Press(1, 0);
    ASSERT_TRUE(DesignateDate(f.ctx));
    f.Press(2, 0);
    ASSERT_TRUE(DesignateRacecourse(f.ctx));
    ASSERT_TRUE(DesignateKai(f.ctx));
    ASSERT_TRUE(DesignateNichi(f.ctx));
    f.Press(3, 0);
    ASSERT_TRUE(DesignateRaceNumber(f.ctx));
    f.Drag(4, 1, 6, 1);
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
    f.Drag(4, 3, 6, 3);
    ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 0));
    f.Drag(4, 4, 6, 4);
    ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 1));
    ASSERT_TRUE(f.sink.messages.empty()) << f.sink.messages[0];
}

}  // namespace

TEST(UpdateProject, ReappliesEveryDesignationToANewPage) {
    DesignationFixture f(TwoCoursePage());
    DesignateAll(f);
    EXPECT_EQ(f.rec.m_nCourseCount, 2);
    EXPECT_EQ(f.rec.m_nRaceCount, 4);
    EXPECT_EQ(f.rec.m_nHorseHeadCount, 4);
    EXPECT_EQ(f.rec.m_nIndexHeadCount[1], 4);

    // The next page of the same site: other date, racecourses and numbers.
    Rows next = TwoCoursePage();
    next[0][0] = "2024年6月2日";
    next[1][0] = "3回東京10日";
    next[10][0] = "2回京都12日";
    tessellan::test::FillGrid(f.grid, next);
    f.ctx.m_nViewMode = kModeBrowser;
    int shown = 0;
    ProjectRecord designated = f.rec;
    EXPECT_TRUE(UpdateProject(f.ctx, [&] {
        ++shown;
        f.ctx.m_nViewMode = kModeCsvList;
    }));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(f.sink.messages.empty());
    EXPECT_EQ(f.ctx.m_bUpdateOk, 1);
    EXPECT_EQ(f.ctx.m_bUpdating, 0);
    EXPECT_EQ(f.rec.m_strMonth + "/" + f.rec.m_strDay, "6/2");
    EXPECT_EQ(f.rec.m_strNichi, "10");
    EXPECT_EQ(f.ctx.m_strEditNichi, "10");
    EXPECT_EQ(f.ctx.m_strEditCourse, "東京");
    EXPECT_EQ(f.rec.m_nCourseRow[1], 11);
    EXPECT_EQ(f.rec.m_nLastDesignatedIndex, 0);  // the update reopens the controls
    // Positions stay as designated.
    EXPECT_EQ(f.rec.m_nHorseRow, designated.m_nHorseRow);
    EXPECT_EQ(f.rec.m_nIndexCol, designated.m_nIndexCol);

    // Already in the CSV list: the list is not shown again.
    EXPECT_TRUE(UpdateProject(f.ctx, [&] { ++shown; }));
    EXPECT_EQ(shown, 1);
}

TEST(UpdateProject, APageWhoseRowsMovedIsFollowedAndSavedAsDesignated) {
    DesignationFixture f(TwoCoursePage());
    DesignateAll(f);
    ASSERT_TRUE(UpdateProject(f.ctx, nullptr));
    const ProjectRecord designated = f.rec;
    const std::string designatedBytes = SaveProjectBytes(f.rec);

    // Two notice rows at the top and a new first column everywhere.
    Rows next = TwoCoursePage();
    for (auto& row : next) row.insert(row.begin(), "");
    next.insert(next.begin(), {{"お知らせ"}, {"キャンペーン実施中"}});
    f.grid = Grid();
    tessellan::test::FillGrid(f.grid, next);
    ASSERT_TRUE(UpdateProject(f.ctx, nullptr)) << f.sink.messages[0];
    EXPECT_EQ(FollowedNotes(f.rec),
              (std::vector<std::string>{"date 1,0 → 3,1", "course 2,0 → 4,1", "kai 2,0 → 4,1", "nichi 2,0 → 4,1",
                                        "race 3,0 → 5,1", "horse header 3,1 → 5,2", "index 1 header 3,3 → 5,4",
                                        "index 2 header 3,4 → 5,5"}));
    EXPECT_EQ(FollowedSummary(f.rec), "日付セル 1,0 → 3,1 ほか7件を追従しました");
    // Execute reads the cells found; every further race and block moved along.
    EXPECT_EQ(f.rec.m_nHorseRow, designated.m_nHorseRow + 2);
    EXPECT_EQ(f.rec.m_nIndexCol[1], designated.m_nIndexCol[1] + 1);
    EXPECT_EQ(f.rec.m_nRaceCount, 4);
    EXPECT_EQ(f.rec.m_nCourseRow[1], designated.m_nCourseRow[1] + 2);
    EXPECT_EQ(f.rec.m_nIndexHeadCount[1], 4);
    EXPECT_EQ(f.rec.m_strIndexLabel, designated.m_strIndexLabel);

    // A file keeps the designated cells: on the designated page it reads as
    // the designation did.
    ProjectRecord saved;
    ASSERT_EQ(LoadProjectBytes(SaveProjectBytes(f.rec), saved), ProjectLoad::Loaded);
    EXPECT_EQ(saved.m_nDateRow, designated.m_nDateRow);
    EXPECT_EQ(saved.m_nIndexCol, designated.m_nIndexCol);
    // And the next page is followed from the designated cells again.
    f.grid = Grid();
    tessellan::test::FillGrid(f.grid, TwoCoursePage());
    ASSERT_TRUE(UpdateProject(f.ctx, nullptr));
    EXPECT_TRUE(f.rec.m_followed.empty());
    EXPECT_EQ(SaveProjectBytes(f.rec), designatedBytes);
}

TEST(UpdateProject, AnIndexHeaderIsItsDesignatedLabelDigitsAside) {
    const struct {
        const char* designated;  // the text of every "指数" header on the designated page
        const char* next;        // and on the next page
        const char* message;     // the failing step's message; null: the update succeeds
    } cases[] = {
        {"指数(5/26)", "指数(6/2)", nullptr},
        {"指数", "評価", "指数１のセルが見つかりません"},
    };
    auto page = [](const char* header) {
        Rows rows = TwoCoursePage();
        for (auto& row : rows)
            if (row.size() > 3 && row[3] == "指数") row[3] = header;
        return rows;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        DesignationFixture f(page(c.designated));
        DesignateAll(f);
        tessellan::test::FillGrid(f.grid, page(c.next));
        EXPECT_EQ(UpdateProject(f.ctx, nullptr), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(f.sink.messages.size(), 2u);
            EXPECT_EQ(f.sink.messages[0], c.message);
            EXPECT_EQ(f.sink.messages[1], kUpdateFailed);
        } else {
            EXPECT_EQ(f.rec.m_nIndexHeadCount[0], 4);
        }
        // An update never takes the page's text for the label.
        EXPECT_EQ(f.rec.m_strIndexLabel[0], c.designated);
    }
}

TEST(UpdateProject, AFailingMeetingDesignationStopsBeforeTheDay) {
    DesignationFixture f(TwoCoursePage());
    DesignateAll(f);
    f.grid.SetItemText(2, 0, "東京 第8日");  // still a racecourse, but no meeting number
    f.rec.m_nNichiRow[0] = 5;  // the day would fail too if it ran
    ProjectRecord before = f.rec;
    EXPECT_FALSE(UpdateProject(f.ctx, nullptr));
    ASSERT_EQ(f.sink.messages.size(), 2u);
    EXPECT_EQ(f.sink.messages[0], "回次の区切り文字（回）がありません");
    EXPECT_EQ(f.sink.messages[1], kUpdateFailed);
    EXPECT_EQ(f.ctx.m_bUpdateOk, 0);
    EXPECT_EQ(f.ctx.m_bUpdating, 0);
    // The racecourse before it ran (its pattern changed, so one block now).
    EXPECT_EQ(f.rec.m_nCourseCount, 1);
    EXPECT_EQ(f.rec.m_nNichiCount, before.m_nNichiCount);
}

TEST(UpdateProject, IndexTwoFailingStopsThreeToFive) {
    DesignationFixture f(TwoCoursePage());
    DesignateAll(f);
    OnCheckIndex(f.ctx, 2, true);
    f.Drag(4, 3, 6, 3);
    ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 2));
    // On the new page index 2's column has no header: its designated label is
    // nowhere to be found.
    for (int row = 1; row < f.grid.GetRowCount(); ++row)
        if (f.grid.GetItemText(row, 4) == "偏差") f.grid.SetItemText(row, 4, "");
    f.rec.m_nIndexHeadCount[2] = 9;  // would be reset to 1 if index 3 ran
    EXPECT_FALSE(UpdateProject(f.ctx, nullptr));
    ASSERT_EQ(f.sink.messages.size(), 2u);
    EXPECT_EQ(f.sink.messages[0], "指数２のセルが見つかりません");
    EXPECT_EQ(f.sink.messages[1], kUpdateFailed);
    EXPECT_EQ(f.rec.m_strIndexLabel[1], "偏差");
    EXPECT_EQ(f.rec.m_nIndexHeadCount[2], 9);
}

TEST(UpdateProject, SkipsUntickedIndexesAndKaiNichiWhenUnused) {
    DesignationFixture f(TwoCoursePage());
    DesignateAll(f);
    OnCheckIndex(f.ctx, 1, false);
    EXPECT_EQ(f.rec.m_bIndexEnabled[1], 0);
    EXPECT_EQ(f.rec.m_bIndexDesignated[1], 0);
    OnCheckKaiNichi(f.ctx, false);
    // Each would fail or reset the count if it ran.
    f.rec.m_nIndexRow[1] = 30;
    f.rec.m_nIndexHeadCount[1] = 5;
    f.rec.m_nKaiRow[0] = 30;
    EXPECT_TRUE(UpdateProject(f.ctx, nullptr));
    EXPECT_EQ(f.rec.m_nIndexHeadCount[1], 5);
    EXPECT_TRUE(f.sink.messages.empty());
}

TEST(UpdateProject, TheKaiNichiRecordFlagTicksTheBoxForTheUpdate) {
    // A project loaded from a file: the box was never clicked in this dialog.
    DesignationFixture f(Rows{{""}});
    f.rec.m_bUseKaiNichi = 1;
    f.rec.m_nDateRow = 1;
    f.grid.SetItemText(1, 0, "2024/5/26 3回東京5日 11R");
    f.grid.SetColumnCount(2);
    f.grid.SetItemText(1, 1, "馬番");
    f.rec.m_nHorseRow = 2;
    f.grid.SetRowCount(3);
    f.grid.SetItemText(2, 1, "1");
    f.rec.m_nHorseCol = 1;
    EXPECT_TRUE(UpdateProject(f.ctx, nullptr)) << f.sink.messages[0];
    EXPECT_TRUE(f.ctx.m_bCheckKaiNichi);
    EXPECT_EQ(f.rec.m_strKai, "3");
    EXPECT_EQ(f.rec.m_strNichi, "5");
    EXPECT_EQ(f.rec.m_strRaceNo, "11");
}

TEST(UpdateProject, ExecuteRunsOnlyAfterASuccessfulUpdate) {
    DesignationFixture f(TwoCoursePage());
    DesignateAll(f);
    int executed = 0;
    EXPECT_TRUE(UpdateProjectAndExecute(f.ctx, nullptr, [&] {
        ++executed;
        EXPECT_EQ(f.ctx.m_bUpdateOk, 1);
    }));
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(f.ctx.m_bUpdateOk, 0);

    f.grid.SetItemText(1, 0, "");
    EXPECT_FALSE(UpdateProjectAndExecute(f.ctx, nullptr, [&] { ++executed; }));
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(f.ctx.m_bUpdateOk, 0);
    ASSERT_EQ(f.sink.messages.size(), 2u);
    EXPECT_EQ(f.sink.messages[0], "年月日のセルの選択が不正です\n日付のセルが見つかりません");
}

TEST(UpdateProject, OutsideTheCsvListWithoutSwitchingFailsAtTheDate) {
    DesignationFixture f(TwoCoursePage());
    f.ctx.m_nViewMode = kModeIndexOut;
    EXPECT_FALSE(UpdateProject(f.ctx, [] {}));
    ASSERT_EQ(f.sink.messages.size(), 2u);
    EXPECT_EQ(f.sink.messages[0], "CSVビューに切り替えてください");
    EXPECT_EQ(f.sink.messages[1], kUpdateFailed);
}

// ---- check boxes, buttons, opening, OK and Clear ----------------------------------

// Positions as far out as a project file may hold them, on either side of the
// grid, reach the update through the file: it follows the header cells it
// finds on the page and fails on the rest, without any sum of positions
// leaving int (the sanitizer build checks).
TEST(UpdateProject, PositionsAtTheFileBoundReachTheUpdateWhole) {
    for (int sign : {1, -1}) {
        DesignationFixture f(TwoCoursePage());
        DesignateAll(f);
        // The horse header stored far away, its run one row below it: the
        // update finds the header on the page and moves the run with it.
        const int far = sign * kMaxStoredPosition - (sign > 0 ? 1 : 0);
        f.rec.m_strDocType = "tsp";
        f.rec.m_nHorseHeadRow[0] = far;
        f.rec.m_nHorseRow = far + 1;
        f.rec.m_nIndexHeadRow[0][0] = -far;
        f.rec.m_nIndexRow[0] = far;
        f.rec.m_nIndexHeadCol[1] = far;
        f.rec.m_nIndexCol[1] = -far;
        f.rec.m_nHorseHeadRowOffset = far;
        f.rec.m_nHorseHeadColOffset = -far;
        ProjectRecord loaded;
        ASSERT_EQ(LoadProjectBytes(SaveProjectBytes(f.rec), loaded), ProjectLoad::Loaded);
        f.rec = loaded;
        f.sink.messages.clear();
        EXPECT_FALSE(UpdateProject(f.ctx, nullptr)) << sign;
        // The header nearest the stored one: the last table's, or the first's.
        EXPECT_EQ(f.rec.m_nHorseRow, sign > 0 ? 17 : 4) << sign;
        ASSERT_FALSE(f.sink.messages.empty()) << sign;
        EXPECT_EQ(f.sink.messages[0], "指数１のセルが見つかりません") << sign;

        // The run stored far from its header: no header on the page has
        // horse numbers there.
        f.rec = loaded;
        f.rec.m_nHorseHeadCol = -far;
        f.rec.m_nHorseCol = far;
        ASSERT_EQ(LoadProjectBytes(SaveProjectBytes(f.rec), loaded), ProjectLoad::Loaded);
        f.rec = loaded;
        f.sink.messages.clear();
        EXPECT_FALSE(UpdateProject(f.ctx, nullptr)) << sign;
        ASSERT_FALSE(f.sink.messages.empty()) << sign;
        EXPECT_EQ(f.sink.messages[0], "馬番のセルが見つかりません") << sign;
    }
}

TEST(IndexButtons, TickingUntickingAndTheDesignatedFlag) {
    DesignationFixture f(Rows{{"指数"}, {"51"}});
    OnCheckIndex(f.ctx, 3, true);
    f.Press(2, 0);
    ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 3));
    EXPECT_EQ(f.rec.m_bIndexDesignated[3], 1);
    EXPECT_EQ(f.rec.m_nLastDesignatedIndex, 3);

    OnCheckIndex(f.ctx, 3, false);
    EXPECT_EQ(f.rec.m_bIndexEnabled[3], 0);
    EXPECT_EQ(f.rec.m_bIndexDesignated[3], 0);
    OnCheckIndex(f.ctx, 3, true);
    EXPECT_EQ(f.rec.m_bIndexEnabled[3], 1);
    EXPECT_EQ(f.rec.m_bIndexDesignated[3], 0);

    // A failing designation leaves the slot marked designated.
    f.Drag(1, 0, 2, 1);
    EXPECT_FALSE(OnDesignateIndexButton(f.ctx, 3));
    EXPECT_EQ(f.Message(), "選択領域が不正です");
    EXPECT_EQ(f.rec.m_bIndexDesignated[3], 1);
}

TEST(IndexButtons, AnUntickedBoxAsksForItWithTheIndexNumber) {
    const char* messages[] = {
        "指数１のチェックボタンをチェックして下さい", "指数２のチェックボタンをチェックして下さい",
        "指数３のチェックボタンをチェックして下さい", "指数４のチェックボタンをチェックして下さい",
        "指数５のチェックボタンをチェックして下さい"};
    for (int slot = 0; slot < kIndexCount; ++slot) {
        DesignationFixture f(Rows{{"指数"}, {"51"}});
        f.rec.m_bIndexEnabled[slot] = 1;  // the box decides
        f.Press(2, 0);
        f.ctx.m_bUpdating = 1;
        ProjectRecord before = f.rec;
        EXPECT_FALSE(OnDesignateIndexButton(f.ctx, slot));
        EXPECT_EQ(f.ctx.m_bUpdating, 0);
        EXPECT_FALSE(OnOutputFileButton(f.ctx, slot));
        ASSERT_EQ(f.sink.messages.size(), 2u);
        EXPECT_EQ(f.sink.messages[0], messages[slot]);
        EXPECT_EQ(f.sink.messages[1], messages[slot]);
        EXPECT_EQ(f.rec, before);

        f.ctx.m_bCheckIndex[slot] = true;
        f.ctx.m_bUpdating = 1;
        EXPECT_TRUE(OnOutputFileButton(f.ctx, slot));
        EXPECT_EQ(f.rec.m_nOutSetIndex, slot);
        EXPECT_EQ(f.ctx.m_bUpdating, 1);  // the output-file button leaves it alone
    }
}

TEST(DialogState, OpeningTicksBoxesFillsCombosAndClearsTheFlags) {
    DesignationFixture f;
    f.rec.m_bIndexEnabled = {1, 0, 1, 0, 0};
    f.rec.m_bIndexMulti = {0, 1, 0, 0, 0};
    f.rec.m_bHorseMulti = 1;
    f.rec.m_bUseKaiNichi = 1;
    f.rec.m_strHorseDelim = "-";
    f.rec.m_nHorseOrdinal = 2;
    f.rec.m_strIndexDelim[4] = "/";
    f.rec.m_nIndexOrdinal = {0, 0, 0, 0, 9};
    f.rec.m_strCellBreakChar = "@";
    f.rec.m_nLastDesignatedIndex = 4;
    f.ctx.m_bCheckIndex[1] = true;  // left as it is
    f.ctx.m_bUpdating = 1;
    f.ctx.m_bUpdateOk = 1;
    LoadControlsFromProject(f.ctx);
    EXPECT_EQ(f.ctx.m_bCheckIndex, (std::array<bool, 5>{true, true, true, false, false}));
    EXPECT_EQ(f.ctx.m_bCheckIndexMulti, (std::array<bool, 5>{false, true, false, false, false}));
    EXPECT_TRUE(f.ctx.m_bCheckHorseMulti);
    EXPECT_TRUE(f.ctx.m_bCheckKaiNichi);
    EXPECT_EQ(f.ctx.m_strComboHorseDelim, "-");
    EXPECT_EQ(f.ctx.m_strComboHorseOrdinal, "2");
    EXPECT_EQ(f.ctx.m_strComboIndexDelim[4], "/");
    EXPECT_EQ(f.ctx.m_strComboIndexOrdinal[4], "9");
    EXPECT_EQ(f.ctx.m_strComboIndexOrdinal[0], "");
    EXPECT_EQ(f.ctx.m_strComboCellBreak, "@");
    EXPECT_EQ(f.rec.m_nLastDesignatedIndex, 0);
    EXPECT_EQ(f.ctx.m_bUpdating, 0);
    EXPECT_EQ(f.ctx.m_bUpdateOk, 0);
}

TEST(DialogState, OkReadsTheOrdinalCombosAsDecimalNumbers) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0}, {"3", 3}, {"x", 0}, {"一", 0}, {" 7", 7}, {"+2", 2}, {"4番目", 4}, {"９", 0},
        // Outside 0..9 the saved project could not be opened again: stored as 0.
        {"12", 0}, {"-1", 0},
    };
    for (const auto& c : cases) {
        DesignationFixture f;
        f.ctx.m_strComboHorseOrdinal = c.text;
        f.ctx.m_strComboIndexOrdinal[2] = c.text;
        f.ctx.m_strComboIndexDelim[2] = "~";
        f.ctx.m_strComboHorseDelim = "*";
        f.ctx.m_strComboCellBreak = "+";
        StoreComboTexts(f.ctx);
        EXPECT_EQ(f.rec.m_nHorseOrdinal, c.value) << c.text;
        EXPECT_EQ(f.rec.m_nIndexOrdinal[2], c.value) << c.text;
        EXPECT_EQ(f.rec.m_strIndexDelim[2], "~");
        EXPECT_EQ(f.rec.m_strHorseDelim, "*");
        EXPECT_EQ(f.rec.m_strCellBreakChar, "+");
    }
    EXPECT_EQ(ComboNumber("12"), 12);
}

TEST(DialogState, ClearEmptiesTheControlsButKeepsTheDisplayValues) {
    DesignationFixture f(TwoCoursePage());
    DesignateAll(f);
    LoadControlsFromProject(f.ctx);
    f.rec.m_strDocType = "tsp";
    ClearProject(f.ctx);
    ProjectRecord cleared;
    cleared.m_strDocType = "tsp";
    ClearProject(cleared);
    cleared.m_strKaiSep = "回";
    cleared.m_strNichiSep = "日";
    cleared.m_nKaiCount = 2;
    cleared.m_nNichiCount = 2;
    EXPECT_EQ(f.rec, cleared);
    EXPECT_EQ(f.rec.m_strCellBreakChar, "-");
    EXPECT_EQ(f.ctx.m_bCheckIndex, (std::array<bool, 5>{}));
    EXPECT_FALSE(f.ctx.m_bCheckKaiNichi);
    EXPECT_EQ(f.ctx.m_strComboCellBreak, "");
    EXPECT_EQ(f.ctx.m_strEditCourse, "東京");
    EXPECT_EQ(f.ctx.m_strEditYear, "2024");

    // OK after Clear stores the empty combo text.
    StoreComboTexts(f.ctx);
    EXPECT_EQ(f.rec.m_strCellBreakChar, "");
}

// ---- a cell is used only on evidence that it is the designated one ----------------

namespace {

// One race: date, racecourse and race lines above a table 枠, 馬番, 馬名, 単勝,
// 1走前, 2走前 of three horses.
Rows OneRacePage() {
    return {{"2024年5月26日(日)"},
            {"東京"},
            {"11R"},
            {"枠", "馬番", "馬名", "単勝", "1走前", "2走前"},
            {"1", "1", "サクラ", "3.1", "71", "81"},
            {"2", "2", "カエデ", "5.2", "72", "82"},
            {"3", "3", "ススキ", "7.3", "73", "83"}};
}

void DesignateOneRace(DesignationFixture& f) {
    OnCheckIndex(f.ctx, 0, true);
    OnCheckIndex(f.ctx, 1, true);
    f.Press(1, 0);
    ASSERT_TRUE(DesignateDate(f.ctx));
    f.Press(2, 0);
    ASSERT_TRUE(DesignateRacecourse(f.ctx));
    f.Press(3, 0);
    ASSERT_TRUE(DesignateRaceNumber(f.ctx));
    f.Drag(5, 1, 7, 1);
    ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
    f.Drag(5, 3, 7, 3);
    ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 0));
    f.Drag(5, 4, 7, 4);
    ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 1));
    ASSERT_TRUE(f.sink.messages.empty()) << f.sink.messages[0];
}

void InsertRow(Rows& rows, std::size_t before, std::vector<std::string> row) {
    rows.insert(rows.begin() + static_cast<long>(before), std::move(row));
}

void RemoveColumn(Rows& rows, std::size_t col) {
    for (auto& row : rows)
        if (row.size() > col) row.erase(row.begin() + static_cast<long>(col));
}

}  // namespace

// Each edit of the next page a site makes: the update settles on the cells
// that hold what was designated, or refuses with a message naming what is
// missing or disagrees; it never settles on another cell.
TEST(UpdateProject, SettlesOnlyOnTheDesignatedCellsOrRefuses) {
    const struct {
        const char* name;
        std::function<void(Rows&)> edit;
        const char* title;    // the next page's title
        const char* message;  // the first message; null: the update succeeds
    } cases[] = {
        {"unchanged", [](Rows&) {}, "2024年5月26日 東京11R 出馬表", nullptr},
        {"a dated notice above the date",
         [](Rows& r) { InsertRow(r, 0, {"最終更新：2024年5月27日 18:00"}); }, "", nullptr},
        {"a notice naming another racecourse above it",
         [](Rows& r) { InsertRow(r, 1, {"京都競馬場 開催のお知らせ"}); }, "", nullptr},
        {"the next race above the race", [](Rows& r) { InsertRow(r, 2, {"次のレース 12R"}); }, "", nullptr},
        {"another site's statistics where the date stood",
         [](Rows& r) { r[0][0] = "2.0.1.13/0.2.1.3/1.0.0.10"; }, "", "日付のセルが見つかりません"},
        {"a title of another day", [](Rows&) {}, "2010年8月15日 東京11R",
         "ページのタイトル（2010年8月15日 東京11R）と読み取ったレース（2024年5月26日）が一致しません"},
        {"a title of another race", [](Rows&) {}, "2024年5月26日 東京3R",
         "ページのタイトル（2024年5月26日 東京3R）と読み取ったレース（東京11R）が一致しません"},
        {"前日単勝 inserted before 単勝",
         [](Rows& r) {
             r[3].insert(r[3].begin() + 3, "前日単勝");
             for (std::size_t i = 4; i < r.size(); ++i) r[i].insert(r[i].begin() + 3, "9.9");
         },
         "", nullptr},
        {"a column before 1走前 removed", [](Rows& r) { RemoveColumn(r, 2); }, "", nullptr},
        {"one column 指数 for 1走前 and 2走前",
         [](Rows& r) {
             RemoveColumn(r, 5);
             r[3][4] = "走前";
         },
         "", "指数２のセルが見つかりません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignationFixture f(OneRacePage());
        DesignateOneRace(f);
        Rows next = OneRacePage();
        c.edit(next);
        tessellan::test::FillGrid(f.grid, next);
        f.ctx.m_strPageTitle = c.title;
        const bool ok = UpdateProject(f.ctx, nullptr);
        EXPECT_EQ(ok, c.message == nullptr);
        if (c.message) {
            ASSERT_FALSE(f.sink.messages.empty());
            EXPECT_EQ(f.sink.messages[0].substr(0, std::string(c.message).size()), c.message);
            continue;
        }
        const GridReader& g = f.grid;
        EXPECT_EQ(g.GetItemText(f.rec.m_nDateRow, f.rec.m_nDateCol), "2024年5月26日(日)");
        EXPECT_EQ(g.GetItemText(f.rec.m_nCourseRow[0], f.rec.m_nCourseCol), "東京");
        EXPECT_EQ(g.GetItemText(f.rec.m_nRaceRow[0], f.rec.m_nRaceCol), "11R");
        EXPECT_EQ(g.GetItemText(f.rec.m_nHorseHeadRow[0], f.rec.m_nHorseHeadCol), "馬番");
        EXPECT_EQ(g.GetItemText(f.rec.m_nIndexHeadRow[0][0], f.rec.m_nIndexHeadCol[0]), "単勝");
        EXPECT_EQ(g.GetItemText(f.rec.m_nIndexHeadRow[1][0], f.rec.m_nIndexHeadCol[1]), "1走前");
    }
}

// A designated cell the user emptied in the grid is refused, never looked for
// elsewhere (here the neighbouring date tab); one the user edited is read
// while it still reads as designated.
TEST(UpdateProject, AnEditedDesignatedCellIsReadOrRefusedNeverFollowed) {
    auto page = [] {
        Rows rows = OneRacePage();
        rows[0] = {"5/25(土)", "5/26(日)", "5/27(月)"};
        return rows;
    };
    {
        DesignationFixture f(page());
        DesignateOneRace(f);
        f.Press(1, 1);
        ASSERT_TRUE(DesignateDate(f.ctx));
        f.grid.SetItemText(1, 1, "");  // cut
        EXPECT_FALSE(UpdateProject(f.ctx, nullptr));
        ASSERT_FALSE(f.sink.messages.empty());
        EXPECT_NE(f.sink.messages[0].find("日付のセルが見つかりません"), std::string::npos) << f.sink.messages[0];
        EXPECT_TRUE(f.rec.m_followed.empty());
    }
    {
        DesignationFixture f(page());
        DesignateOneRace(f);
        f.Press(1, 1);
        ASSERT_TRUE(DesignateDate(f.ctx));
        f.grid.SetItemText(1, 1, "2024年5月28日");  // typed over
        EXPECT_TRUE(UpdateProject(f.ctx, nullptr));
        EXPECT_EQ(f.rec.m_strDay, "28");
        EXPECT_TRUE(f.rec.m_followed.empty());
    }
}

// A date designated in a row of day tabs is read from the tab the page's title
// names: in its own row, or, where a row of other days' tabs was added above,
// in the row that holds it; a title naming a day no tab holds is refused.
TEST(UpdateProject, ADateTabIsTheOneTheTitleNames) {
    auto page = [] {
        Rows rows = OneRacePage();
        rows[0] = {"5月25日(土)", "5月26日(日)"};
        return rows;
    };
    const struct {
        const char* name;
        std::function<void(Rows&)> edit;
        const char* title;
        const char* day;  // the day read; null: refused
    } cases[] = {
        {"the row as designated", [](Rows&) {}, "2024年5月25日 東京11R", "25"},
        {"other days' tabs added above",
         [](Rows& r) { InsertRow(r, 0, {"12月30日(土)", "12月31日(日)"}); }, "2024年5月26日 東京11R", "26"},
        {"the title's day in no row of tabs",
         [](Rows& r) { InsertRow(r, 0, {"12月30日(土)", "12月31日(日)"}); }, "2024年6月2日 東京11R", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignationFixture f(page());
        DesignateOneRace(f);
        f.Press(1, 1);
        ASSERT_TRUE(DesignateDate(f.ctx));
        Rows next = page();
        c.edit(next);
        tessellan::test::FillGrid(f.grid, next);
        f.ctx.m_strPageTitle = c.title;
        const bool ok = UpdateProject(f.ctx, nullptr);
        ASSERT_EQ(ok, c.day != nullptr) << (f.sink.messages.empty() ? "" : f.sink.messages[0]);
        if (!c.day) {
            EXPECT_NE(f.sink.messages[0].find("日付のセルが見つかりません"), std::string::npos) << f.sink.messages[0];
            continue;
        }
        EXPECT_EQ(f.rec.m_strDay, c.day);
        EXPECT_EQ(f.grid.GetItemText(f.rec.m_nHorseHeadRow[0], f.rec.m_nHorseHeadCol), "馬番");
    }
}

// A run without a horse header ("No." above it) followed directly by a table
// under the same text: the race's is the longest run, as under a horse header.
// A picks table above the runners' is passed by; an identical copy of the
// table above is read where designated; an earlier copy of other values, or
// picks that could be the table's own first rows, are refused.
TEST(UpdateProject, ARunWithoutAHorseHeaderIsTheLongestUnderItsText) {
    auto page = [] {
        return Rows{{"2026/5/3 2回京都4日 11R"},
                    {"No.", "馬名", "スピード"},
                    {"1", "ヒバリ", "60"},
                    {"2", "ツツジ", "47"},
                    {"3", "サクラ", "72"}};
    };
    const struct {
        const char* name;
        std::vector<Rows::value_type> above;  // rows inserted above the table
        int firstRow;                         // where the run is read; 0: refused
    } cases[] = {
        {"unchanged", {}, 3},
        {"a picks table above", {{"No.", "馬名", "スピード"}, {"2", "ツツジ", "47"}}, 5},
        {"an identical copy above",
         {{"No.", "馬名", "スピード"}, {"1", "ヒバリ", "60"}, {"2", "ツツジ", "47"}, {"3", "サクラ", "72"}}, 3},
        {"an earlier copy of other values",
         {{"No.", "馬名", "スピード"}, {"1", "ヒバリ", "58"}, {"2", "ツツジ", "47"}, {"3", "サクラ", "72"}}, 0},
        // 3 | No. | 1 2 3 could as well be one table whose header is repeated
        // after its first row, the last 3 another table's.
        {"a picks table of the last horse above", {{"No.", "馬名", "スピード"}, {"3", "サクラ", "72"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignationFixture f(page());
        OnCheckIndex(f.ctx, 0, true);
        f.Press(1, 0);
        ASSERT_TRUE(DesignateDate(f.ctx));
        f.Drag(3, 0, 5, 0);
        ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
        ASSERT_EQ(f.rec.m_strHorseLabel, "無");
        f.Drag(3, 2, 5, 2);
        ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 0));
        Rows next = page();
        next.insert(next.begin() + 1, c.above.begin(), c.above.end());
        tessellan::test::FillGrid(f.grid, next);
        const bool ok = UpdateProject(f.ctx, nullptr);
        ASSERT_EQ(ok, c.firstRow != 0) << (f.sink.messages.empty() ? "" : f.sink.messages[0]);
        if (!ok) {
            EXPECT_NE(f.sink.messages[0].find("馬番のセルが見つかりません"), std::string::npos) << f.sink.messages[0];
            continue;
        }
        EXPECT_EQ(f.rec.m_nHorseRow, c.firstRow);
        EXPECT_EQ(f.rec.m_nIndexRow[0], c.firstRow);
    }
}

namespace {

// One race whose table has two header rows: 単勝 over 人気 and 1走前 over 着順.
Rows TwoHeaderRowsPage() {
    return {{"2024年5月26日(日)"},
            {"東京"},
            {"11R"},
            {"枠", "馬番", "馬名", "単勝", "1走前"},
            {"", "", "性齢", "人気", "着順"},
            {"1", "1", "サクラ", "3.1", "71"},
            {"2", "2", "カエデ", "5.2", "72"},
            {"3", "3", "ススキ", "7.3", "73"}};
}

}  // namespace

// An index header of a second header row: the header above it is kept, and
// names the column on a page that drops the second header row as a whole;
// a second row still there with another header, or the header above changed
// too, is refused.
TEST(UpdateProject, AHeaderOfADroppedSecondHeaderRowIsTheOneAboveIt) {
    const struct {
        const char* name;
        std::function<void(Rows&)> edit;
        const char* message;  // the first message; null: the update succeeds
        int col1, col2;       // the columns the indexes settle on
    } cases[] = {
        {"unchanged", [](Rows&) {}, nullptr, 3, 4},
        {"second header row dropped", [](Rows& r) { r.erase(r.begin() + 4); }, nullptr, 3, 4},
        {"dropped, and the two columns swapped",
         [](Rows& r) {
             r.erase(r.begin() + 4);
             for (std::size_t i = 3; i < r.size(); ++i) std::swap(r[i][3], r[i][4]);
         },
         nullptr, 4, 3},
        {"second row kept, 人気 renamed", [](Rows& r) { r[4][3] = "オッズ"; }, "指数１のセルが見つかりません", 0, 0},
        {"dropped, and 単勝 renamed",
         [](Rows& r) {
             r.erase(r.begin() + 4);
             r[3][3] = "複勝";
         },
         "指数１のセルが見つかりません", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignationFixture f(TwoHeaderRowsPage());
        OnCheckIndex(f.ctx, 0, true);
        OnCheckIndex(f.ctx, 1, true);
        f.Press(1, 0);
        ASSERT_TRUE(DesignateDate(f.ctx));
        f.Press(2, 0);
        ASSERT_TRUE(DesignateRacecourse(f.ctx));
        f.Press(3, 0);
        ASSERT_TRUE(DesignateRaceNumber(f.ctx));
        f.Drag(6, 1, 8, 1);
        ASSERT_TRUE(DesignateHorseNumbers(f.ctx));
        f.Drag(6, 3, 8, 3);
        ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 0));
        f.Drag(6, 4, 8, 4);
        ASSERT_TRUE(OnDesignateIndexButton(f.ctx, 1));
        ASSERT_EQ(f.rec.m_strIndexLabel[0], "人気");
        ASSERT_EQ(f.rec.m_strIndexHeadAbove[0], "単勝");
        ASSERT_EQ(f.rec.m_strIndexHeadAbove[1], "1走前");
        ASSERT_TRUE(UpdateProject(f.ctx, nullptr));
        const ProjectRecord designated = f.rec;
        // The project file keeps it.
        ProjectRecord loaded;
        ASSERT_EQ(LoadProjectBytes(SaveProjectBytes(f.rec), loaded), ProjectLoad::Loaded);
        EXPECT_EQ(loaded.m_strIndexHeadAbove, designated.m_strIndexHeadAbove);

        Rows next = TwoHeaderRowsPage();
        c.edit(next);
        tessellan::test::FillGrid(f.grid, next);
        const bool ok = UpdateProject(f.ctx, nullptr);
        EXPECT_EQ(ok, c.message == nullptr);
        if (c.message) {
            ASSERT_FALSE(f.sink.messages.empty());
            EXPECT_EQ(f.sink.messages[0], c.message);
            continue;
        }
        EXPECT_EQ(f.rec.m_nIndexCol[0], c.col1);
        EXPECT_EQ(f.rec.m_nIndexCol[1], c.col2);
        // The values stay beside the horses: the run's first row is where it
        // was designated, as the horses' is.
        EXPECT_EQ(f.rec.m_nIndexRow[0], designated.m_nIndexRow[0]);
        EXPECT_EQ(f.rec.m_nHorseRow, designated.m_nHorseRow);
        // A file saved after it keeps the designated cells.
        RestoreDesignatedCells(f.rec);
        EXPECT_EQ(SaveProjectBytes(f.rec), SaveProjectBytes(designated));
    }
}

// A header of the first header row keeps nothing more: the project's bytes
// are as before.
TEST(UpdateProject, AHeaderOfTheFirstHeaderRowKeepsNoHeaderAbove) {
    DesignationFixture f(OneRacePage());
    DesignateOneRace(f);
    EXPECT_EQ(f.rec.m_strIndexHeadAbove, (StrArray<kIndexCount>{}));
}
