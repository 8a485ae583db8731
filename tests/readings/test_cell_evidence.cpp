// The evidence the update, Execute and the proposal ask before they use a cell.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "readings/cell_evidence.h"
#include "table/grid.h"

using namespace tessellan;

namespace {

Grid MakeGrid(const std::vector<std::vector<std::string>>& rows) {
    Grid g;
    std::size_t cols = 1;
    for (const auto& r : rows) cols = std::max(cols, r.size());
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    g.SetColumnCount(static_cast<int>(cols));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            g.SetItemText(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);
    return g;
}

}  // namespace

TEST(CellEvidence, OneRuleOfAHorseNumber) {
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"1", 1},    {"18", 18}, {"2 ", 2},    {" 7", 7},  {"　3　", 3}, {"01", 1},
        {"0", 0},    {"19", 0},  {"1 2", 0},   {"2番", 0}, {"１", 0},    {"", 0},
        {"馬番", 0}, {"-1", 0},  {"1000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HorseNumberOf(c.text), c.number) << "[" << c.text << "]";
}

TEST(CellEvidence, HeaderIdentity) {
    const struct {
        const char* cell;
        const char* label;
        HeaderMatch match;
    } cases[] = {
        {"単勝", "単勝", HeaderMatch::Equal},
        {"単 勝", "単勝", HeaderMatch::Equal},
        {"単勝(15:40現在)", "単勝(15:10現在)", HeaderMatch::Equal},
        {"12/21 指数", "12/14 指数", HeaderMatch::Equal},
        {"8月24日指数", "8月17日指数", HeaderMatch::Equal},
        {"前日単勝", "単勝", HeaderMatch::Contains},
        {"単勝オッズ", "単勝", HeaderMatch::Contains},
        {"指数12", "指数1", HeaderMatch::None},
        {"指数1", "指数12", HeaderMatch::None},
        {"2走前", "1走前", HeaderMatch::None},
        {"11走前", "1走前", HeaderMatch::None},
        {"指数", "指数1", HeaderMatch::None},
        {"複勝", "単勝", HeaderMatch::None},
        {"馬番", "馬番", HeaderMatch::Equal},
        {"馬/番", "馬番", HeaderMatch::Equal},
        {"馬番▼", "馬番", HeaderMatch::Contains},
        {"馬名", "馬番", HeaderMatch::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchHeader(c.cell, c.label, "/"), c.match) << c.cell << " / " << c.label;

    // In a row, a cell holding the label counts only where no cell is the label.
    Grid g = MakeGrid({{"馬番", "前日単勝", "単勝"}, {"馬番", "単勝オッズ", "複勝"}});
    EXPECT_FALSE(IsHeaderInRow(g, 1, 1, "単勝", ""));
    EXPECT_TRUE(IsHeaderInRow(g, 1, 2, "単勝", ""));
    EXPECT_TRUE(IsHeaderInRow(g, 2, 1, "単勝", ""));
}

TEST(CellEvidence, TheTitleAsAWitness) {
    const struct {
        const char* title;
        int month, day, course, race;
        bool withCourse;
    } cases[] = {
        {"2025年8月24日 新潟3R 出馬表", 8, 24, 4, 3, true},
        {"小倉記念(G3) 出馬表 | 2024年8月18日 中京11R", 8, 18, 7, 11, true},
        {"東京 11R 日本ダービー", 0, 0, 5, 11, true},
        {"出馬表 2024/05/26 | 5/26", 5, 26, 0, 0, false},
        {"5月26日と6月2日の指数", 0, 0, 0, 0, false},
        {"指数一覧", 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const TitleWitness w = ReadTitleWitness(c.title);
        EXPECT_EQ(w.date.month, c.month) << c.title;
        EXPECT_EQ(w.date.day, c.day) << c.title;
        EXPECT_EQ(w.courseCode, c.course) << c.title;
        EXPECT_EQ(w.raceNumber, c.race) << c.title;
        EXPECT_EQ(w.raceWithCourse, c.withCourse) << c.title;
    }

    const TitleWitness title = ReadTitleWitness("2025年8月24日 新潟3R");
    EXPECT_EQ(TitleDisagreement(title, ReadRace{2010, 8, 15, 4, 3}, 2026),
              "ページのタイトル（2025年8月24日 新潟3R）と読み取ったレース（2010年8月15日）が一致しません");
    EXPECT_EQ(TitleDisagreement(title, ReadRace{2025, 8, 24, 4, 3}, 2026), "");
    EXPECT_EQ(TitleDisagreement(title, ReadRace{0, 8, 24, 4, 3}, 2026), "");  // a date without a year
    EXPECT_EQ(TitleDisagreement(title, ReadRace{2025, 8, 24, 0, 0}, 2026), "");  // several races: not compared
    EXPECT_EQ(TitleDisagreement(title, ReadRace{2025, 8, 24, 7, 3}, 2026),
              "ページのタイトル（2025年8月24日 新潟3R）と読み取ったレース（中京3R）が一致しません");
    EXPECT_EQ(TitleDisagreement(ReadTitleWitness("指数一覧"), ReadRace{2010, 8, 15, 4, 3}, 2026), "");
}

TEST(CellEvidence, TheRankerRefusesATieOrListsIt) {
    CandidateRanker r;
    r.Offer({5, 1}, 1, 0);
    r.Offer({3, 1}, 0, 2);
    r.Offer({7, 1}, 0, 2);
    const Decision refused = r.Decide(TieRule::Refuse);
    EXPECT_EQ(refused.kind, Decision::Kind::Ambiguous);
    const Decision listed = r.Decide(TieRule::ListAlternatives);
    EXPECT_TRUE(listed.found());
    EXPECT_EQ(listed.cell, (GridCell{3, 1}));
    EXPECT_EQ(listed.alternatives, (std::vector<GridCell>{{7, 1}}));

    r.Offer({4, 1}, 0, 1);
    const Decision nearest = r.Decide(TieRule::Refuse);
    EXPECT_TRUE(nearest.found());
    EXPECT_EQ(nearest.cell, (GridCell{4, 1}));
    EXPECT_EQ(CandidateRanker().Decide(TieRule::Refuse).kind, Decision::Kind::None);
}

TEST(CellEvidence, TheRunnersOfARace) {
    const struct {
        const char* name;
        std::vector<std::string> cells;
        bool passOver;
        long long firstReach;
        std::vector<int> numbers;
        int doubtfulAfter;  // 0: the run ended plainly
    } cases[] = {
        {"a plain run", {"1", "2", "3", ""}, false, 0, {1, 2, 3}, 0},
        {"spaces around", {"1 ", "2 ", "3 "}, false, 0, {1, 2, 3}, 0},
        {"a repeated number ends it", {"1", "2", "3", "1", "2"}, true, 0, {1, 2, 3}, 0},
        {"the first horse under a dropped header row", {"1", "2"}, false, 1, {1, 2}, 0},
        {"the first horse below a second header row", {"", "1", "2"}, false, 1, {1, 2}, 0},
        {"no horse within the reach", {"", "", "1"}, false, 1, {}, 0},
        {"an ad row passed over", {"1", "PR 注目馬", "2", "3"}, true, 0, {1, 2, 3}, 0},
        {"an ad row ends it without pass-over", {"1", "PR 注目馬", "2", "3"}, false, 0, {1}, 0},
        {"a split table joined", {"8", "9", "馬番", "10", "11"}, true, 0, {8, 9, 10, 11}, 0},
        {"finishing order with the header repeated", {"5", "2", "馬番", "7", "1"}, true, 0, {5, 2}, 7},
        {"a picks table after the race", {"1", "2", "3", "馬番", "9"}, true, 0, {1, 2, 3}, 9},
        {"the header repeated in a whole field in finishing order", {"5", "2", "馬番", "4", "1", "3", ""}, true, 0,
         {5, 2, 4, 1, 3}, 0},
        {"repeated twice", {"5", "馬番", "2", "4", "馬番", "1", "3"}, true, 0, {5, 2, 4, 1, 3}, 0},
        {"a field the numbers after the copy leave incomplete", {"5", "2", "馬番", "4", "1", ""}, true, 0, {5, 2},
         4},
        {"another table's numbers past a whole race", {"2", "1", "3", "馬番", "5", "4", "2"}, true, 0, {2, 1, 3},
         5},
        {"a number that is no horse ends it", {"1", "0", "2"}, true, 0, {1}, 0},
        {"eighteen at most", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
                              "17", "18", "1"},
         true, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 0},
    };
    for (const auto& c : cases) {
        RunnerRules rules;
        rules.cellAt = [&](long long k) {
            return k >= 0 && k < static_cast<long long>(c.cells.size()) ? c.cells[static_cast<std::size_t>(k)]
                                                                        : std::string();
        };
        rules.passOver = c.passOver;
        rules.firstReach = c.firstReach;
        rules.isHeaderCopy = [](const std::string& t) { return RepeatsRunHeader(t, "", ""); };
        const RunnerRun run = ReadRunnerRun(rules);
        std::vector<int> numbers;
        for (const Runner& r : run.runners) numbers.push_back(r.number);
        EXPECT_EQ(numbers, c.numbers) << c.name;
        EXPECT_EQ(run.doubtful ? run.numberAfter : 0, c.doubtfulAfter) << c.name;
    }
    // The header "馬" of a split race is repeated between its two tables.
    EXPECT_TRUE(RepeatsRunHeader("馬", "馬", ""));
    EXPECT_FALSE(RepeatsRunHeader("", "", ""));
}

TEST(CellEvidence, TheLongestRunIsTheRace) {
    std::size_t chosen = 9;
    const std::vector<std::vector<Runner>> runs = {{{9, 0}}, {{1, 0}, {2, 1}, {3, 2}}, {}};
    EXPECT_TRUE(LongestRun(runs, nullptr, chosen).found());
    EXPECT_EQ(chosen, 1u);
    const std::vector<std::vector<Runner>> two = {{{1, 0}, {2, 1}}, {{1, 0}, {2, 1}}};
    EXPECT_EQ(LongestRun(two, [](std::size_t, std::size_t) { return false; }, chosen).kind,
              Decision::Kind::Ambiguous);
    EXPECT_TRUE(LongestRun(two, [](std::size_t, std::size_t) { return true; }, chosen).found());
}

// The header repeated inside a result in finishing order is passed over: the
// table's own header heads the race, not the copy. Where a payout row's horse
// number follows the table, the copy's own run would take it in and the run
// from the table's header is cut at the copy: which is the race's cannot be
// told.
TEST(CellEvidence, AHeaderRepeatedInsideTheTableHeadsNoTableOfItsOwn) {
    const std::vector<std::string> head = {"着順", "馬番", "単勝"};
    Grid g = MakeGrid({head, {"1", "3", "6.8"}, head, {"2", "2", "1.9"}, {"3", "1", "15.0"}, {"払戻金"}});
    const Decision d = LongestHorseTable(g, {1, 1}, 1, 0, true, "");
    ASSERT_TRUE(d.found()) << d.why;
    EXPECT_EQ(d.cell, (GridCell{1, 1}));
    std::vector<int> numbers;
    for (const Runner& r : RunUnderHeader(g, {1, 1}, 1, 0, true, "").runners) numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<int>{3, 2, 1}));

    Grid payout = MakeGrid({head, {"1", "3", "6.8"}, head, {"2", "2", "1.9"}, {"3", "1", "15.0"}, {"単勝", "3", "680円"}});
    EXPECT_EQ(LongestHorseTable(payout, {1, 1}, 1, 0, true, "").kind, Decision::Kind::Ambiguous);

    // A picks table above the runners' table, its horse among them: the
    // runners' table heads the race.
    Grid picks = MakeGrid({head, {"", "2", "1.9"}, head, {"1", "1", "6.8"}, {"2", "2", "1.9"}, {"3", "3", "15.0"}});
    const Decision runners = LongestHorseTable(picks, {1, 1}, 1, 0, true, "");
    ASSERT_TRUE(runners.found()) << runners.why;
    EXPECT_EQ(runners.cell, (GridCell{3, 1}));

    // A field that is not whole after the copy (horses 2 and 4 missing): the
    // copy's longer run would lose horse 3, so the race is in doubt.
    Grid partial = MakeGrid({{"着順", "馬番", "単勝"},
                             {"1", "3", "6.8"},
                             {"着順", "馬番", "単勝"},
                             {"2", "1", "1.9"},
                             {"3", "5", "15.0"}});
    EXPECT_EQ(LongestHorseTable(partial, {1, 1}, 1, 0, true, "").kind, Decision::Kind::Ambiguous);
}

// On a page of several races each race takes only the headers in its own rows:
// 2R lost its horse header (its race cell is named, not paired), 3R lost its
// index header.
TEST(CellEvidence, EachRaceOwnsItsRows) {
    Grid g = MakeGrid({{"1R", "馬番", "指数"}, {"", "1", "50"},
                       {"2R", "番号", "指数"}, {"", "1", "60"},
                       {"3R", "馬番", "評価"}, {"", "1", "70"},
                       {"4R", "馬番", "指数"}, {"", "1", "80"}});
    ProjectRecord rec;
    rec.m_nRaceMode = kMultiple;
    rec.m_nRaceCol = 0;
    rec.m_strRaceLabel = "R";
    rec.m_nHorseHeadRowOffset = 0;
    rec.m_nRaceCount = 3;
    rec.m_nRaceRow[0] = 1, rec.m_nRaceRow[1] = 5, rec.m_nRaceRow[2] = 7;
    rec.m_nHorseHeadCount = 3;
    rec.m_nHorseHeadRow[0] = 1, rec.m_nHorseHeadRow[1] = 5, rec.m_nHorseHeadRow[2] = 7;
    rec.m_nIndexHeadCount[0] = 3;
    rec.m_nIndexHeadRow[0][0] = 1, rec.m_nIndexHeadRow[0][1] = 3, rec.m_nIndexHeadRow[0][2] = 7;
    const RaceLayout layout = LayOutRaces(rec, g);
    ASSERT_EQ(layout.races.size(), 3u);
    EXPECT_EQ(layout.races[0].horseHeadRow, 1);
    EXPECT_EQ(layout.races[0].indexHeadRow[0], 1);
    EXPECT_EQ(layout.races[1].horseHeadRow, 5);
    EXPECT_EQ(layout.races[1].indexHeadRow[0], -1);
    EXPECT_EQ(layout.races[2].indexHeadRow[0], 7);
    ASSERT_EQ(layout.unlisted.size(), 1u);
    EXPECT_EQ(layout.unlisted[0].row, 3);
    EXPECT_EQ(layout.unlisted[0].number, 2);
    EXPECT_EQ(layout.unlisted[0].before, 1);
}

// Where the update found the first of several races below its designated row,
// the rows it passed over holding runners name a race that lost its race cell
// (its header row dropped, or its table a column off); rows of notices do not.
TEST(CellEvidence, RunnersPassedOverByTheFirstRace) {
    const std::vector<std::string> banner = {"お知らせ"}, race2 = {"2R", "馬番", "指数"}, horse = {"", "1", "60"};
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> above;  // the rows from the designated row to 2R
        int fromRow;                                  // the designated race row
        int expected;                                 // runnersWithoutRace
    } cases[] = {
        {"header row dropped", {{"", "1", "50"}, {"", "2", "51"}, {"", "3", "52"}}, 1, 1},
        {"a column added", {{"印", "1R", "馬番", "指数"}, {"◎", "", "1", "50"}}, 1, 1},
        {"rows of notices", {banner, {"本日の注目馬"}, {"天候：晴"}}, 1, -1},
        {"a lone number", {{"", "5", "お知らせ"}}, 1, -1},
        {"runners above the designated row", {{"", "1", "50"}, {"", "2", "51"}, banner}, 3, -1},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> rows = c.above;
        const int raceRow = static_cast<int>(rows.size()) + 1;
        rows.push_back(race2);
        rows.push_back(horse);
        Grid g = MakeGrid(rows);
        ProjectRecord rec;
        rec.m_nRaceMode = kMultiple;
        rec.m_nRaceCol = 0;
        rec.m_strRaceLabel = "R";
        rec.m_nHorseCol = 1;
        rec.m_nHorseHeadCol = 1;
        rec.m_nRaceCount = 1;
        rec.m_nRaceRow[0] = raceRow;
        rec.m_nHorseHeadCount = 1;
        rec.m_nHorseHeadRow[0] = raceRow;
        rec.m_followed.push_back({FollowRole::Race, 0, c.fromRow, 0, raceRow, 0});
        EXPECT_EQ(LayOutRaces(rec, g).runnersWithoutRace, c.expected) << c.what;
        // Without a follow the rows above the first race are not the update's to judge.
        rec.m_followed.clear();
        EXPECT_EQ(LayOutRaces(rec, g).runnersWithoutRace, -1) << c.what;
    }
}

// A first race row far above the grid (a position a project may hold) reads
// the race column from the grid's top, as rows above it read as empty, and
// does not walk the billions of rows between, nor count past the lowest row.
TEST(CellEvidence, RaceRowFarAboveTheGrid) {
    Grid g = MakeGrid({{"1R", "馬番"}, {"", "1"}, {"2R", "馬番"}, {"", "1"}});
    ProjectRecord rec;
    rec.m_nRaceMode = kMultiple;
    rec.m_nRaceCol = 0;
    rec.m_strRaceLabel = "R";
    rec.m_nRaceCount = 1;
    rec.m_nRaceRow[0] = INT_MIN;
    rec.m_nHorseHeadRowOffset = -1;  // the header above the race row: the race starts a row higher still
    const auto start = std::chrono::steady_clock::now();
    const RaceLayout layout = LayOutRaces(rec, g);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    ASSERT_EQ(layout.unlisted.size(), 2u);
    EXPECT_EQ(layout.unlisted[0].row, 1);
    EXPECT_EQ(layout.unlisted[1].row, 3);
    EXPECT_EQ(layout.unlisted[1].number, 2);
    EXPECT_EQ(layout.unlisted[1].before, 1);
}
