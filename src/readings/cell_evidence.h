// The evidence that a cell of a page is the one a project designated. The
// project update, Execute and the proposal of a designation all settle on
// cells; they ask the same questions here, so that a cell is used only where
// the page shows it is the designated one:
//  - what a cell reads as: a horse number, a header holding a label, the
//    shape of a text (what stays of it from one page of a site to the next);
//  - what the page's title says of the race (its date, racecourse and race
//    number), a witness a cell must agree with;
//  - which of several candidate cells is the one, with the reason, and what to
//    do when two rank alike (refuse for an update, list them for a proposal);
//  - the runners of a race: the first horse under the header, a run of
//    distinct horse numbers, the longest run between tables of one header.
#pragma once

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_record.h"
#include "readings/cell_readings.h"
#include "table/grid.h"

namespace tessellan {

// ---- what a cell reads as ----------------------------------------------------------

// A text without the spaces around it: ASCII spaces, tabs, line ends and the
// ideographic space (the extraction writes a no-break space as an ASCII space).
std::string_view TrimCellSpaces(std::string_view text);

// The horse number a cell holds: ASCII digits only, spaces around them aside,
// from 1 to 18; 0 for any other text ("2 " is 2; "2番", "1 2", "19" are 0).
// The one rule of a horse number for the designations, the update, Execute and
// the proposal.
int HorseNumberOf(std::string_view text);
inline bool IsHorseNumberText(std::string_view text) { return HorseNumberOf(text) != 0; }

// A cell text reduced to what stays from one page of a site to the next:
// digits, racecourse names and weekday kanji removed.
std::string CellShape(std::string_view text);
// Whether two texts have the same shape.
bool SameShape(std::string_view a, std::string_view b);
// How unlike two shapes are: the characters to change, add or remove to make
// one shape the other (at most the first 256 characters of each count).
int ShapeDistance(std::string_view a, std::string_view b);

// The first racecourse name of the table that text contains; nullptr when none.
const char* FindCourseName(std::string_view text);
// The racecourse pattern of a cell: its racecourse name and every digit
// removed. The cells of the other racecourse blocks of a page share it.
std::string RacecoursePattern(std::string_view text);

// ---- header identity ---------------------------------------------------------------

// A header text as headers are compared: spaces and the in-cell break removed,
// and each digit run that is part of a date or a time ("12/21", "15:40",
// "8月24日") written as one "#". Other digits stay: "指数1" is not "指数12".
std::string HeaderName(std::string_view text, std::string_view breakChar);

enum class HeaderMatch {
    None,
    Contains,  // the cell holds the label inside a longer name ("単勝(前日)" for "単勝")
    Equal,     // the cell is the label, as HeaderName compares
};

// How a header cell holds a label. "馬番" is held as ContainsHorseHeader reads
// it (馬番, 馬 番, 馬/番 with the break character), equal when nothing else
// stands in the cell. A label is held inside a cell only as a whole name: a
// digit of the label never continues into a digit of the cell ("指数1" is not
// in "指数12"), nor does a word start inside another digit run.
HeaderMatch MatchHeader(std::string_view cell, std::string_view label, std::string_view breakChar);

// Whether the cell (row, col) is the header labelled label, its row considered:
// equal to the label, or holding it when no cell of the row is equal to it
// ("単勝" beside "前日単勝" is the one, not "前日単勝").
bool IsHeaderInRow(const GridReader& grid, int row, int col, std::string_view label, std::string_view breakChar);

// ---- the page's title as a witness -------------------------------------------------

// What a page's title states of its race. Each part is 0 where the title does
// not state it (or states it twice, differently).
struct TitleWitness {
    std::string text;    // the title (code page 932)
    DateReading date;    // month 0: no date, or two different dates
    int courseCode = 0;  // the racecourse written with the race number ("中京11R"), else the only one named
    int raceNumber = 0;  // the race number written with a racecourse, or the only one
    bool raceWithCourse = false;  // the race number stands right after a racecourse name
};
TitleWitness ReadTitleWitness(std::string_view title);

// What a project read of a race, for comparing with the title.
struct ReadRace {
    int year = 0, month = 0, day = 0;  // year 0: the date cell gave none
    int courseCode = 0;                // 0: not read (or not compared)
    int raceNumber = 0;                // 0: not read (or not compared)
};

// "" when the title and the race read agree (or the title states nothing the
// race read can be compared with); else the refusal message, naming what the
// title states and what was read:
// "ページのタイトル（2025年8月24日 新潟3R）と読み取ったレース（2010年8月15日）が一致しません".
// thisYear completes a year written with one or two digits.
std::string TitleDisagreement(const TitleWitness& title, const ReadRace& race, int thisYear);

// The same for the cells a project read: the date cell's date (a year given
// with one or two digits completed against today's), the racecourse named in
// courseText and the race number ("" and 0: not compared, as for several races).
std::string TitleDisagreement(std::string_view title, std::string_view dateText, std::string_view courseText,
                              int raceNumber);

// ---- candidates, their ranking and the decision --------------------------------------

struct GridCell {
    int row = -1;
    int col = -1;
    bool operator==(const GridCell& o) const { return row == o.row && col == o.col; }
};

// What to do when the best candidates rank alike: an update refuses (a guess
// could write another race's line), a proposal lists the others as alternatives.
enum class TieRule { Refuse, ListAlternatives };

struct Decision {
    enum class Kind { Found, None, Ambiguous };
    Kind kind = Kind::None;
    GridCell cell;                       // Found (and ListAlternatives' pick on a tie)
    std::vector<GridCell> alternatives;  // the others of the best rank
    std::string why;                     // what decided, or why nothing was
    bool found() const { return kind == Kind::Found; }
};

// Candidates offered with a rank (smaller is better evidence) and a distance
// from where the cell is expected (smaller is nearer); the best rank wins, the
// distance decides within a rank. Two candidates alike in both: a tie.
class CandidateRanker {
public:
    void Offer(GridCell cell, long long rank, long long distance);
    Decision Decide(TieRule rule) const;
    bool empty() const { return offered_.empty(); }

private:
    struct Offered {
        GridCell cell;
        long long rank, distance;
    };
    std::vector<Offered> offered_;
};

// How far a cell lies from another: rows, and a column away as many rows (rows
// added or removed above a cell are the common change, a column moved rarer).
long long CellDistance(GridCell a, GridCell b);

// In one row, the header of a label nearest column expectedCol: a cell that is
// the label beats one holding it, then the nearer; two alike: Ambiguous.
Decision FindHeaderInRow(const GridReader& grid, int row, int expectedCol, std::string_view label,
                         std::string_view breakChar);

// ---- the runners of a race -----------------------------------------------------------

// One horse of a run: its number and its place, counted in cells from the
// run's first cell.
struct Runner {
    int number;
    long long offset;
};

// How to read a run of horse numbers. cellAt(k) gives the k-th cell from the
// run's first cell ("" outside the grid; for a horse cell holding several
// numbers the piece the project reads).
struct RunnerRules {
    std::function<std::string(long long)> cellAt;
    // A row that is not a horse (an advertisement, the header repeated, the
    // header of the second table of a split race) inside the run is passed
    // over when the numbers after it continue the race with numbers not yet
    // read (on a page of several races, cellAt reads nothing past the race's
    // own rows).
    bool passOver = false;
    // Cells the first horse may stand below the first cell (the rows the
    // designation had between the header and the first horse).
    long long firstReach = 0;
    // Whether a cell repeats the header (the horse header, or the cell above
    // the first horse). Past a header copy the run goes on with the next
    // number (1-9, then 10-16 under a header of their own), or, in finishing
    // order, where the numbers before it leave some out, those after it
    // repeat none of them and the whole run is then every number from 1 to
    // its last (12 | header | 3, 9 ... 4 of a field of 12). Other numbers
    // there may be another table's (a picks table below or above) and make
    // the run doubtful. Null: no cell is a header copy.
    std::function<bool(const std::string&)> isHeaderCopy;
};

// Whether a cell inside a run of horse numbers repeats the run's header, as
// the second table of a race split over two side by side does: a horse header
// (ContainsHorseHeader), or the text of the cell above the run's first horse
// (a header written "馬"). The one rule of the designation, the update and
// Execute for joining the two tables.
bool RepeatsRunHeader(std::string_view cell, std::string_view aboveFirst, std::string_view breakChar);

// The run: the first horse within firstReach cells, then every horse number
// after it; a repeated number ends the run (another table's numbers), as does
// the end of the numbers. At most 18 horses.
std::vector<Runner> ReadRunners(const RunnerRules& rules);

// The run with what ended it.
struct RunnerRun {
    std::vector<Runner> runners;
    // The run ended at a header copy followed by numbers not yet read that do
    // not continue it: whether they are the race's cannot be told.
    bool doubtful = false;
    int numberAfter = 0;             // doubtful: the first number after the header copy
    long long numberAfterAt = -1;    // doubtful: where it stands, in cells from the run's first cell
    // doubtful: the numbers after the header copy hold one of the run's and go
    // on past it, a table of its own (the runners' below a picks table).
    bool afterRepeats = false;
};
RunnerRun ReadRunnerRun(const RunnerRules& rules);

// A cell by a position computed in 64 bits (stored positions may be anything
// a project file holds): "" outside the grid and outside the int range.
const std::string& CellAt(const GridReader& grid, long long row, long long col);

// Whether the runs under two headers read alike (a copy of a table, or a
// picks table that is one): as many horses with the same numbers, each
// horse's line (its row, its column across) the same in every cell. The runs
// start as RunUnderHeader's with the same firstRow, firstCol and down.
bool RunsReadAlike(const GridReader& grid, int firstRow, int firstCol, bool down, GridCell headA,
                   const std::vector<Runner>& a, GridCell headB, const std::vector<Runner>& b);

// Several runs under one horse header label: the race's is the one with the
// most horses. Found with its index; Ambiguous when two are equally long and
// differ (sameValues(a, b) false); None when no run holds a horse.
Decision LongestRun(const std::vector<std::vector<Runner>>& runs,
                    const std::function<bool(std::size_t, std::size_t)>& sameValues, std::size_t& chosen);

// The run of horse numbers under a horse header at head, whose first horse the
// designation had (firstRow, firstCol) from its header, down the column or
// along the row: from the cell after the header (the first horse within the
// cells the designation had between them), a header copy joining a split table.
RunnerRun RunUnderHeader(const GridReader& grid, GridCell head, int firstRow, int firstCol, bool down,
                         std::string_view breakChar);

// In a single race, the horse header whose run (RunUnderHeader) is the
// longest; of several alike (their rows read the same), the nearest to
// expected. A header repeated inside another's run is no table of its own.
// None when no header has a run; Ambiguous when two equally long runs differ
// (a picks table and the runners' table, an earlier copy), or when the longest
// starts at a header copy that made the run above it doubtful (the horses
// above the copy would be lost).
Decision LongestHorseTable(const GridReader& grid, GridCell expected, int firstRow, int firstCol, bool down,
                           std::string_view breakChar);

// ---- the races of a page ---------------------------------------------------------------

// The parts of one race of a page: its race row and the header rows of its
// horse numbers and of each index, each found in the race's own stretch of rows;
// -1 where the race has none (or two) there. endRow: the first row past the
// race's stretch (the next race's), INT_MAX for the last race or one race.
struct RaceParts {
    int raceRow = -1;
    int horseHeadRow = -1;
    std::array<int, kIndexCount> indexHeadRow{{-1, -1, -1, -1, -1}};
    int endRow = INT_MAX;
};

// A cell of the race column that reads as a race of its own ("2R") but is not
// among the project's races (its horse header was not found beside it).
struct UnlistedRace {
    int row;
    int number;  // its race number
    int before;  // the project's race it stands before (m_nRaceCount: after the last)
};

// The page as Execute walks it: per race of the record (m_nRaceRow) its parts.
// With several races, each race owns the rows from its race cell (or the
// header beside it) to the next race's, and takes the headers found in them;
// a header row in another race's rows is never paired with it. With one race
// the parts are the record's first rows.
// Where the update found the first of several races below the row it was
// designated in, the rows it passed over must not hold a race's runners (a
// horse header with a number under it, or two horse numbers one under the
// other in the horse column): that race lost its race cell, or its table
// moved, and the race found is not the page's first. runnersWithoutRace is
// the row of the first such runner (-1: none).
struct RaceLayout {
    std::vector<RaceParts> races;
    std::vector<UnlistedRace> unlisted;
    int runnersWithoutRace = -1;
};
RaceLayout LayOutRaces(const ProjectRecord& rec, const GridReader& grid);

// The first row of [from, to) where a race's runners stand: a horse header
// with a horse number in one of the three cells under it, or a horse number in
// horseCol with another one under it. -1 when none.
int FirstRunnerRow(const GridReader& grid, int from, int to, int horseCol, std::string_view breakChar);

}  // namespace tessellan
