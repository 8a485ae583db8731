// The proposal of a page's designation, on small invented grids, and its
// application through the designation routines.
#include <gtest/gtest.h>

#include "designation_fixture.h"
#include "project/project_file.h"
#include "designation/proposal.h"

namespace tessellan {
namespace {

using test::FillGrid;
using test::Rows;

// An absent cell is written as "none", so the tables below can hold found and unfound parts alike
// as plain text and a failed check prints both sides readably.
std::string At(const std::optional<CellPos>& c) { return c ? Format("%d,%d", c->row, c->col) : "none"; }
// The corners are written as pressed and released, without sorting them, so a run given from
// bottom to top would not match its expected text.
std::string At(const CellRange& r) { return Format("%d,%d:%d,%d", r.press.row, r.press.col, r.release.row, r.release.col); }

// The grid is local and gone by the time a test reads the proposal, so nothing the tests read from
// it may point into the grid. Expected positions count the first entry of rows as row 1 and the
// first column as 0: a heading in the first entry is "1,0".
Proposal Propose(const Rows& rows, const std::string& breakText = "", const std::string& title = "") {
    Grid grid;
    FillGrid(grid, rows);
    return ProposeDesignation(grid, breakText, title);
}

// Joins the cells of the alternatives kept for one part, in proposal order and parted by a space.
// The result is empty when that part has none, which is how a test states that nothing else was
// offered.
std::string Alternatives(const Proposal& p, const std::string& part) {
    std::string out;
    for (const ProposalAlternative& a : p.alternatives)
        if (a.part == part) out += (out.empty() ? "" : " ") + At(a.cells);
    return out;
}

TEST(Proposal, FindsEachPartOutsideTheNavigationRows) {
    const struct {
        const char* name;
        // Row 1 is the first entry. In the case of the tabs, rows 1 to 3 are navigation, so the
        // date is at 4,0, the header at row 7 and the horse numbers run from 8,1 to 9,1.
        Rows rows;
        // Settles what the grid leaves open. With the tabs 4月4日 and 4月5日 and no other date, a
        // title holding 2026年4月5日 picks the second tab, "1,1".
        std::string title;
        const char* date;
        const char* course;
        // Stands for the kai and the nichi together, since each case has both in one cell. "none"
        // means the page gives just the racecourse name, and the proposal must still be complete.
        const char* kai;
        const char* race;
        const char* horse;
    } cases[] = {
        {"one heading holds everything",
         {{"2025年5月18日 2回東京8日 11R"}, {"馬番", "馬名", "指数"}, {"1", "A", "50"}, {"2", "B", "60"}},
         "", "1,0", "1,0", "1,0", "1,0", "3,0:4,0"},
        {"rows of race, date and racecourse tabs are passed over",
         {{"1R", "2R", "11R", "12R"},
          {"5/17(土)", "5/18(日)"},
          {"東京", "京都"},
          {"2025年5月18日"},
          {"2回東京8日"},
          {"11R 若葉特別"},
          {"着順", "馬番", "馬名"},
          {"1", "3", "A"},
          {"2", "1", "B"}},
         "", "4,0", "5,0", "5,0", "6,0", "8,1:9,1"},
        {"a date only among tabs: the tab the title names",
         {{"4月4日(土)", "4月5日(日)"}, {"2回阪神4日"}, {"11R"}, {"馬番", "馬名"}, {"1", "A"}},
         "結果 2026年4月5日 阪神11R", "1,1", "2,0", "2,0", "3,0", "5,0:5,0"},
        {"a heading word holding 馬番 is no column title",
         {{"オッズ（馬番順）2026年3月22日 2回中山8日 11レース"}, {"枠", "馬番", "単勝"}, {"1", "1", "2.0"}, {"", "2", "3.5"}},
         "", "1,0", "1,0", "1,0", "1,0", "3,1:4,1"},
        {"a full date before a month and day; no meeting and day",
         {{"6月1日"}, {"2025年6月1日"}, {"東京競馬場"}, {"11R"}, {"馬番"}, {"1"}, {"2"}},
         "", "2,0", "3,0", "none", "4,0", "6,0:7,0"},
        {"a payout 10/8/15 is no date where the title states the day: the tab of that day",
         {{"8月23日(土)", "8月24日(日)"},
          {"2回新潟10日 3R"},
          {"着順", "馬番", "単勝"},
          {"1", "10", "4.2"},
          {"2", "8", "2.1"},
          {"複勝", "10/8/15", "150円"}},
         "2025年8月24日 新潟3R レース結果", "1,1", "2,0", "2,0", "2,0", "4,1:5,1"},
        {"a title naming two racecourses: the tab of the one written with the race",
         {{"新潟", "中京"}, {"2024年8月18日(日)"}, {"11R"}, {"馬番", "単勝"}, {"1", "3.1"}},
         "小倉記念(G3) 出馬表 | 2024年8月18日 中京11R", "2,0", "1,1", "none", "3,0", "5,0:5,0"},
        {"a notice naming another racecourse: the title writes the race with its own",
         {{"京都競馬場 開催のお知らせ"}, {"2024年5月26日(日)"}, {"東京"}, {"11R"}, {"馬番", "単勝"}, {"1", "3.1"}},
         "2024年5月26日 東京11R 出馬表", "2,0", "3,0", "none", "4,0", "6,0:6,0"},
        {"a one-horse side table under the same header is not the race's",
         {{"2024年5月26日(日) 東京11R"},
          {"馬番", "馬名"},
          {"4", "D"},
          {"本日の注目馬"},
          {"馬番", "馬名"},
          {"1", "A"},
          {"2", "B"},
          {"3", "C"}},
         "", "1,0", "1,0", "none", "1,0", "6,0:8,0"},
        {"a repeated number ends the run; a number with a space is a number",
         {{"2024年5月26日(日) 東京11R"}, {"馬番", "馬名"}, {"1", "A"}, {"2 ", "B"}, {"1", "Z"}},
         "", "1,0", "1,0", "none", "1,0", "3,0:4,0"},
    };
    // The horse runs show where a table stops and which one wins. The numbers 1, "2 ", 1 at rows 3
    // to 5 give 3,0:4,0, because the second 1 repeats. Where a table of one horse precedes one of
    // three under the same header, the run is the later 6,0:8,0.
    for (const auto& c : cases) {
        const Proposal p = Propose(c.rows, "", c.title);
        // The missing text is converted from CP932 to UTF-8 just for the failure output.
        EXPECT_TRUE(p.Complete()) << c.name << ": " << Cp932ToUtf8(p.missing);
        EXPECT_EQ(At(p.date), c.date) << c.name;
        EXPECT_EQ(At(p.course), c.course) << c.name;
        EXPECT_EQ(At(p.kai), c.kai) << c.name;
        EXPECT_EQ(At(p.nichi), c.kai) << c.name;
        // The expected text is made a std::string so that its characters are compared, not the
        // address of the literal.
        EXPECT_EQ(p.kaiNichi, std::string(c.kai) != "none") << c.name;
        EXPECT_EQ(At(p.race), c.race) << c.name;
        EXPECT_EQ(p.horse ? At(p.horse->run) : "none", c.horse) << c.name;
        // Race tabs such as 1R, 2R, 11R and 12R must not turn a page of one race into one of
        // several.
        EXPECT_EQ(p.raceMode, kSingle) << c.name;
    }
}

TEST(Proposal, TwoHorseTablesGiveTheNearerOneAndAnAlternative) {
    // The race cell is at 2,0 and the headers at rows 3 and 7, so the first table is one row away
    // and the second five. Both list the horses 1 and 2, so their numbers cannot decide.
    const Proposal p = Propose({{"2025年5月18日 2回東京8日"},
                                {"11R"},
                                {"馬番", "馬名", "指数"},
                                {"1", "A", "50"},
                                {"2", "B", "60"},
                                {"過去の成績"},
                                {"馬番", "馬名", "前走"},
                                {"1", "A", "3着"},
                                {"2", "B", "5着"}});
    EXPECT_EQ(p.raceMode, kSingle);
    // Stops the test here when no run was found, since the next line dereferences it.
    ASSERT_TRUE(p.horse);
    EXPECT_EQ(At(p.horse->run), "4,0:5,0");
    EXPECT_EQ(Alternatives(p, "horse"), "8,0:9,0");
}

// One race on a page of several tables: of every table and race cell, the
// pair with a race cell at or above the header before one below it, then one
// the title names, then the race's heading, then the nearest (a column away
// weighs 64 rows), then the first table and the first race cell.
TEST(Proposal, OneRaceAmongSeveralTablesAndRaceCells) {
    // Worked distances: for the header at 3,3, the 5R at 1,3 is 2 rows away, while the 6R at 2,0
    // is 1 row and 3 columns, 1 + 3 * 64 = 193, so 5R wins until the title names 6R. For the 5R at
    // 1,1, the headers at 2,0 and 2,2 both weigh 65, and the first table is taken.
    const struct {
        const char* name;
        Rows rows;
        std::string title;
        const char* race;
        const char* horse;
    } cases[] = {
        {"above a later table before below an earlier one",
         {{"馬番"}, {"1"}, {"2"}, {"5R"}, {""}, {"馬番"}, {"1"}, {"2"}}, "", "4,0", "7,0:8,0"},
        {"a column away weighs more than rows",
         {{"", "", "", "5R"}, {"6R"}, {"", "", "", "馬番"}, {"", "", "", "1"}, {"", "", "", "2"}}, "", "1,3",
         "4,3:5,3"},
        {"the race the title names, however far",
         {{"", "", "", "5R"}, {"6R"}, {"", "", "", "馬番"}, {"", "", "", "1"}, {"", "", "", "2"}}, "6R", "2,0",
         "4,3:5,3"},
        {"equally near: the first table",
         {{"", "5R", ""}, {"馬番", "", "馬番"}, {"1", "", "1"}, {"2", "", "2"}}, "", "1,1", "3,0:4,0"},
        {"the heading before a nearer lone number",
         {{"2024年5月1日 11R"}, {""}, {"11R"}, {"馬番"}, {"1"}}, "", "1,0", "5,0:5,0"},
        {"only below",
         {{"馬番"}, {"1"}, {"2"}, {""}, {"", "", "9R"}, {"3R"}}, "", "6,0", "2,0:3,0"},
    };
    // These grids name no racecourse, so completeness is not checked here, just the chosen pair.
    for (const auto& c : cases) {
        const Proposal p = Propose(c.rows, "", c.title);
        EXPECT_EQ(p.raceMode, kSingle) << c.name;
        EXPECT_EQ(At(p.race), c.race) << c.name;
        ASSERT_TRUE(p.horse) << c.name;
        EXPECT_EQ(At(p.horse->run), c.horse) << c.name;
    }
}

TEST(Proposal, SeveralRacesAndRacecourses) {
    // The race number shares a row with its header here: 1R is at 3,0 and its horses start at 4,1.
    // Rows 8 to 10 repeat 1R under 京都, so a race number alone does not identify a block.
    const Proposal p = Propose({{"2024年5月26日(日)"},
                                {"3回東京8日"},
                                {"1R", "馬番", "馬名", "指数"},
                                {"", "1", "A", "85"},
                                {"", "2", "B", "66"},
                                {"2R", "馬番", "馬名", "指数"},
                                {"", "1", "C", "90"},
                                {"3回京都8日"},
                                {"1R", "馬番", "馬名", "指数"},
                                {"", "1", "D", "70"}});
    EXPECT_TRUE(p.Complete());
    // 1R and 2R make the races several, and 東京 and 京都 do the same for the racecourses. The cells
    // proposed below are those of the first block.
    EXPECT_EQ(p.raceMode, kMultiple);
    EXPECT_EQ(p.courseMode, kMultiple);
    EXPECT_EQ(At(p.race), "3,0");
    EXPECT_EQ(At(p.horse->run), "4,1:5,1");
    EXPECT_EQ(Alternatives(p, "course"), "");  // the other block is no alternative
}

// Each grid leaves out one needed part, so the message can be tied to it. The first has a number
// column headed "No.", which does not count as 馬番. The third lacks the kai and nichi too, yet the
// message is about the racecourse.
TEST(Proposal, SaysWhichPartIsMissing) {
    const struct {
        Rows rows;
        const char* message;
    } cases[] = {
        {{{"2026/5/3 2回京都4日 11R"}, {"No.", "馬名"}, {"1", "A"}, {"2", "B"}}, "馬番のセルが見つかりません"},
        {{{"2回京都4日 11R"}, {"馬番", "馬名"}, {"1", "A"}}, "日付のセルが見つかりません"},
        {{{"2026/5/3 11R"}, {"馬番", "馬名"}, {"1", "A"}}, "競馬場のセルが見つかりません"},
        {{{"2026/5/3 2回京都4日"}, {"馬番", "馬名"}, {"1", "A"}}, "レース番号のセルが見つかりません"},
    };
    for (const auto& c : cases) EXPECT_EQ(Propose(c.rows).missing, c.message) << c.message;
}

TEST(Proposal, IndexCandidatesAndTheirHeaders) {
    const Proposal p = Propose({{"2025年5月18日 2回東京8日 11R"},
                                {"着/順", "馬/番", "馬名 / 単勝", "単勝", "", "複勝"},
                                {"", "", "", "", "", "(3着払い)"},
                                {"1", "2", "A/2.5", "2.5", "", "1.1-1.3"},
                                {"2", "1", "B/7.0", "7.0", "", "2.0-2.4"},
                                {"3", "3", "C/9.9", "9.9", "", "3.0-3.3"},
                                {"4", "4", "D/1.2", "1.2", "", "1.0-1.1"}},
                               "/");
    // Six columns give four candidates: the horse number column and the blank one are left out.
    // Candidates 0 to 3 are therefore columns 0, 2, 3 and 5, and the indexes expected below count
    // candidates, not columns.
    ASSERT_EQ(p.candidates.size(), 4u);
    const IndexCandidate& pieces = p.candidates[1];
    EXPECT_EQ(At(pieces.run), "4,2:7,2");
    EXPECT_EQ(pieces.header, "馬名 / 単勝");
    // The run has four rows but the values stop at three, so D/1.2 is absent.
    EXPECT_EQ(pieces.values, (std::vector<std::string>{"A/2.5", "B/7.0", "C/9.9"}));
    // Set because the cells hold the break text "/", as in "A/2.5"; the plain 単勝 column has none.
    EXPECT_TRUE(pieces.severalLines);
    EXPECT_FALSE(p.candidates[2].severalLines);
    // A header spread over two rows is joined with a space.
    EXPECT_EQ(p.candidates[3].header, "複勝 (3着払い)");

    const struct {
        const char* text;
        // Positions in the candidate list, in rising order. An empty list means no match, and more
        // than one entry leaves the choice open.
        std::vector<int> found;
    } byHeader[] = {
        {"着順", {0}},            // the break ignored
        {"馬名/単勝", {1}},       // spaces and the break ignored
        {"単勝", {2}},            // the same header before a containing one
        {"複勝", {3}},            // contained in one header only
        {"着", {0, 3}},           // contained in two: not chosen
        {"馬体重", {}},
    };
    for (const auto& c : byHeader)
        EXPECT_EQ(CandidatesWithHeader(p.candidates, c.text, "/"), c.found) << Cp932ToUtf8(c.text);

    // Digits name a column unless they are a date or a time.
    std::vector<IndexCandidate> numbered(4);
    // Matching by name needs just the headers, so the other fields stay at their defaults. The
    // text 指数1 is a piece of 指数12, but the numbers 1 and 12 differ, so it must find nothing.
    numbered[0].header = "指数12";
    numbered[1].header = "1走前";
    numbered[2].header = "単勝(15:45現在)";
    numbered[3].header = "12/21 指数";
    const struct {
        const char* text;
        std::vector<int> found;
    } byName[] = {
        {"指数1", {}},             // not inside 指数12
        {"2走前", {}},             // not 1走前
        {"単勝(15:40現在)", {2}},  // the time aside, the same header
        {"12/20 指数", {3}},       // the date aside, the same header
        {"指数", {0, 3}},          // inside two names: not chosen
    };
    for (const auto& c : byName)
        EXPECT_EQ(CandidatesWithHeader(numbered, c.text, ""), c.found) << Cp932ToUtf8(c.text);
}

// The proposal applied as the user would press the buttons gives the record
// the same presses by hand give.
TEST(Proposal, AppliedThroughTheDesignationsAsByHand) {
    const Rows rows = {{"2026年4月12日"}, {"3回中山6日"}, {"11R"}, {"馬番", "馬名", "指数"}, {"1", "A", "66"},
                       {"2", "B", "32"}};
    // Two fixtures from the same rows keep the presses of one from reaching the record of the
    // other.
    test::DesignationFixture byHand(rows), proposed(rows);
    // Switched on by hand on this side alone; for the other fixture, ApplyProposal has to bring
    // about the same setting from the proposal.
    OnCheckKaiNichi(byHand.ctx, true);
    DesignationPresses hand;
    hand.date = CellPos{1, 0};
    hand.course = hand.kai = hand.nichi = CellPos{2, 0};
    hand.race = CellPos{3, 0};
    // The run covers the numbers at rows 5 and 6 without the header at row 4, and the index below
    // spans the same rows.
    hand.horse = CellRange{{5, 0}, {6, 0}};
    hand.index[0] = CellRange{{5, 2}, {6, 2}};
    ASSERT_TRUE(PressDesignations(byHand.ctx, byHand.sel, hand));

    const Proposal p = ProposeDesignation(proposed.grid, "", "");
    ASSERT_TRUE(p.Complete());
    // The header 指数 matches one candidate exactly, so the list passed on holds a single index
    // column, like index[0] above.
    ASSERT_TRUE(ApplyProposal(proposed.ctx, proposed.sel, p, CandidatesWithHeader(p.candidates, "指数", "")));
    // Comparing the saved bytes covers whatever the project file stores, so a new saved field is
    // checked without a change here.
    EXPECT_EQ(SaveProjectBytes(proposed.rec), SaveProjectBytes(byHand.rec));
    EXPECT_EQ(byHand.Message(), "");
}

}  // namespace
}  // namespace tessellan
