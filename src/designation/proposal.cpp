#include "designation/proposal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "project/messages.h"
#include "readings/cell_evidence.h"
#include "readings/cell_readings.h"
#include "readings/racecourse.h"
#include "designation/cell_follow.h"
#include "table/csv_grid.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

constexpr int kMaxHorses = 18;
// How many rows a header may stand above the first horse (the horse and index
// designations look back as far).
constexpr int kHeaderReach = 3;
// A column away weighs as much as this many rows when cells are compared by
// distance: the parts of a race stand one above the other far more often than
// side by side.
constexpr long long kColumnWeight = 64;
constexpr std::size_t kFirstValues = 3;
// The most characters a 馬番 header cell holds, spaces and breaks aside ("馬番▼").
constexpr int kHeaderChars = 6;

long long Far(CellPos a, CellPos b) {
    return std::llabs(static_cast<long long>(a.row) - b.row) +
           kColumnWeight * std::llabs(static_cast<long long>(a.col) - b.col);
}

std::string WithoutSpacesAndBreaks(std::string_view text, std::string_view breakText) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = CharLen(text, pos);
        const std::string_view c = text.substr(pos, len);
        if (!breakText.empty() && text.substr(pos, breakText.size()) == breakText) {
            pos += breakText.size();
            continue;
        }
        if (c != " " && c != "\t" && c != "\n" && c != "\r" && c != "　") out.append(c.data(), c.size());
        pos += len;
    }
    return out;
}

// Whether a cell is a 馬番 header and nothing more: a longer text holding the
// word (a heading "オッズ（馬番順）...") is not a column's title.
bool IsHorseHeaderCell(const std::string& text, std::string_view breakText) {
    if (!ContainsHorseHeader(text, breakText)) return false;
    const std::string bare = WithoutSpacesAndBreaks(text, breakText);
    int chars = 0;
    for (std::size_t pos = 0; pos < bare.size(); pos += CharLen(bare, pos)) ++chars;
    return chars <= kHeaderChars;
}

// The runs of horse numbers below a 馬番 header: the first horse within three
// rows below the header, then every horse number straight below it (at most 18).
std::vector<HorseTable> FindHorseTables(const GridReader& grid, std::string_view breakText) {
    std::vector<HorseTable> tables;
    const int cols = grid.GetColumnCount();
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        for (int col = grid.NextFilledColumn(row, 0); col < cols; col = grid.NextFilledColumn(row, col + 1)) {
            if (!IsHorseHeaderCell(grid.GetItemText(row, col), breakText)) continue;
            int first = row + 1;
            while (first <= row + kHeaderReach && !IsHorseNumberText(grid.GetItemText(first, col))) ++first;
            if (first > row + kHeaderReach) continue;
            // Horse numbers of one race are distinct: a repeated number starts
            // another table's run.
            std::vector<bool> seen(kMaxHorses + 1, false);
            seen[static_cast<std::size_t>(HorseNumberOf(grid.GetItemText(first, col)))] = true;
            int last = first;
            while (last - first + 1 < kMaxHorses) {
                const int next = HorseNumberOf(grid.GetItemText(last + 1, col));
                if (next == 0 || seen[static_cast<std::size_t>(next)]) break;
                seen[static_cast<std::size_t>(next)] = true;
                ++last;
            }
            tables.push_back(HorseTable{CellPos{row, col}, CellRange{CellPos{first, col}, CellPos{last, col}}});
        }
    }
    return tables;
}

bool InRun(const HorseTable& t, int row) { return row >= t.run.press.row && row <= t.run.release.row; }

// Which rows of the grid are horse rows of a table, marked once.
std::vector<char> HorseRows(const GridReader& grid, const std::vector<HorseTable>& tables) {
    std::vector<char> rows(static_cast<std::size_t>(std::max(grid.GetRowCount(), 0)), 0);
    for (const HorseTable& t : tables)
        for (int row = t.run.press.row; row <= t.run.release.row; ++row)
            if (row >= 0 && static_cast<std::size_t>(row) < rows.size()) rows[static_cast<std::size_t>(row)] = 1;
    return rows;
}

// The cells that read as a part: those outside the horse rows and outside
// rows of tabs (only those the page's title names too, where plainMustAgree);
// where there are none, the tabs the title names.
std::vector<CellPos> CellsReading(const GridReader& grid, const std::vector<char>& horseRows,
                                  const CellReads& reads, const CellReads& titleNames, bool plainMustAgree = false) {
    std::vector<CellPos> plain, tabs;
    const int cols = grid.GetColumnCount();
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        if (horseRows[static_cast<std::size_t>(row)]) continue;
        int checked = -1;
        bool tabRow = false;
        for (int col = grid.NextFilledColumn(row, 0); col < cols; col = grid.NextFilledColumn(row, col + 1)) {
            const std::string& t = grid.GetItemText(row, col);
            if (t.empty() || !reads(t)) continue;
            if (checked != row) {
                tabRow = IsTabRow(grid, row, reads);
                checked = row;
            }
            if (!tabRow) {
                if (!plainMustAgree || !titleNames || titleNames(t)) plain.push_back(CellPos{row, col});
            }
            else if (titleNames && titleNames(t)) tabs.push_back(CellPos{row, col});
        }
    }
    return plain.empty() ? tabs : plain;
}

// The cell with the smallest key (a rank, then a distance); the others of the
// same rank are kept as alternatives of part (none kept when part is null).
template <class Key>
std::optional<CellPos> Best(const std::vector<CellPos>& cells, Key key, const char* part, Proposal& p) {
    if (cells.empty()) return std::nullopt;
    const CellPos best = *std::min_element(cells.begin(), cells.end(),
                                           [&](CellPos a, CellPos b) { return key(a) < key(b); });
    for (CellPos c : cells)
        if (part && !(c == best) && key(c).first == key(best).first)
            p.alternatives.push_back({part, CellRange{c, c}});
    return best;
}

// Where the 馬番 header stands next to the race cell when the page holds
// several races, as the race designation looks for it.
bool HeaderBeside(CellPos race, CellPos header) {
    static const struct {
        int colOffset, rowOffset;
    } kPlaces[] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& place : kPlaces)
        if (header.row == race.row + place.rowOffset && header.col == race.col + place.colOffset) return true;
    return false;
}

// The race cell of a table: the nearest race cell at or above its header,
// below the table before it (the first of equals). races are in row order:
// only those in the rows between are looked at.
std::optional<CellPos> RaceOfTable(const std::vector<CellPos>& races, const HorseTable& table, int fromRow) {
    std::optional<CellPos> best;
    auto r = std::upper_bound(races.begin(), races.end(), fromRow, [](int row, CellPos c) { return row < c.row; });
    for (; r != races.end() && r->row <= table.header.row; ++r)
        if (!best || Far(*r, table.header) < Far(*best, table.header)) best = *r;
    return best;
}

// For each head, the least distance (Far) to a point in a row above it, at
// its row too when inclusive: a sweep down the rows keeping the points passed
// in two Fenwick trees over their columns, the largest row + 64 * column of
// those at or left of a column and the largest row - 64 * column of those
// right of it. LLONG_MAX where no point qualifies.
std::vector<long long> LeastFarAbove(const std::vector<CellPos>& points, const std::vector<CellPos>& heads,
                                     bool inclusive) {
    std::vector<int> cols;
    for (CellPos p : points) cols.push_back(p.col);
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    const std::size_t n = cols.size();
    constexpr long long kNone = LLONG_MIN;
    std::vector<long long> left(n + 1, kNone), right(n + 1, kNone);  // right is indexed from the last column
    auto raise = [n](std::vector<long long>& tree, std::size_t i, long long v) {
        for (; i <= n; i += i & (~i + 1)) tree[i] = std::max(tree[i], v);
    };
    auto most = [](const std::vector<long long>& tree, std::size_t i) {
        long long m = kNone;
        for (; i > 0; i -= i & (~i + 1)) m = std::max(m, tree[i]);
        return m;
    };
    std::vector<std::size_t> byRow(points.size()), headsByRow(heads.size());
    for (std::size_t i = 0; i < byRow.size(); ++i) byRow[i] = i;
    for (std::size_t i = 0; i < headsByRow.size(); ++i) headsByRow[i] = i;
    std::stable_sort(byRow.begin(), byRow.end(), [&](std::size_t a, std::size_t b) { return points[a].row < points[b].row; });
    std::stable_sort(headsByRow.begin(), headsByRow.end(),
                     [&](std::size_t a, std::size_t b) { return heads[a].row < heads[b].row; });
    std::vector<long long> out(heads.size(), LLONG_MAX);
    std::size_t next = 0;
    for (std::size_t h : headsByRow) {
        const CellPos head = heads[h];
        for (; next < byRow.size(); ++next) {
            const CellPos p = points[byRow[next]];
            if (inclusive ? p.row > head.row : p.row >= head.row) break;
            const std::size_t at = static_cast<std::size_t>(std::lower_bound(cols.begin(), cols.end(), p.col) - cols.begin());
            raise(left, at + 1, p.row + kColumnWeight * p.col);
            raise(right, n - at, p.row - kColumnWeight * p.col);
        }
        // Columns at or left of the head's, and right of it.
        const std::size_t upto = static_cast<std::size_t>(std::upper_bound(cols.begin(), cols.end(), head.col) - cols.begin());
        const long long l = most(left, upto), r = most(right, n - upto);
        if (l != kNone) out[h] = std::min(out[h], head.row + kColumnWeight * head.col - l);
        if (r != kNone) out[h] = std::min(out[h], head.row - kColumnWeight * head.col - r);
    }
    return out;
}

// The race cell and table of one race: of every pair, the one with the
// smallest (rank, distance), the first table and then the first race cell of
// equals. A race cell's rank is 0 at or above the table's header, else 4,
// plus its own class (0 to 3, from classOf). Found by rank first, then by a
// sweep for each table's nearest race cell of that rank, in time growing with
// (tables + races) log races, not with their product.
std::optional<std::pair<int, long long>> BestRaceAndTable(const std::vector<CellPos>& races,
                                                          const std::vector<int>& classOf,
                                                          const std::vector<HorseTable>& tables, std::size_t& table,
                                                          std::size_t& race) {
    if (races.empty() || tables.empty()) return std::nullopt;
    int lowestHeader = INT_MAX, highestHeader = INT_MIN;
    for (const HorseTable& t : tables) {
        lowestHeader = std::min(lowestHeader, t.header.row);
        highestHeader = std::max(highestHeader, t.header.row);
    }
    // The least rank any pair has: a race cell of the class at or above some
    // header, else below one.
    int rank = -1;
    for (int above = 0; above < 2 && rank < 0; ++above)
        for (int cls = 0; cls < 4 && rank < 0; ++cls)
            for (std::size_t i = 0; i < races.size() && rank < 0; ++i)
                if (classOf[i] == cls && (above == 0 ? races[i].row <= highestHeader : races[i].row > lowestHeader))
                    rank = (above == 0 ? 0 : 4) + cls;
    const bool above = rank < 4;
    const int cls = rank % 4;
    std::vector<CellPos> points, heads;
    for (std::size_t i = 0; i < races.size(); ++i)
        if (classOf[i] == cls) points.push_back(races[i]);
    for (const HorseTable& t : tables) heads.push_back(t.header);
    if (!above) {  // below a header: the same sweep, upside down
        for (CellPos& p : points) p.row = -p.row;
        for (CellPos& h : heads) h.row = -h.row;
    }
    const std::vector<long long> least = LeastFarAbove(points, heads, above);
    table = static_cast<std::size_t>(std::min_element(least.begin(), least.end()) - least.begin());
    const long long far = least[table];
    const CellPos header = tables[table].header;
    for (race = 0; race < races.size(); ++race)
        if (classOf[race] == cls && (races[race].row <= header.row) == above && Far(races[race], header) == far) break;
    return std::make_pair(rank, far);
}

int ThisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// The date the title states, as a test of a cell: the cell's first date falls
// on it (a year on both sides must agree). Null when the title states no date,
// or two.
CellReads TitleDateOf(const TitleWitness& title) {
    if (title.date.month == 0) return nullptr;
    return [d = title.date, thisYear = ThisYear()](const std::string& t) {
        DateReading c;
        return FindDate(t, c) && c.month == d.month && c.day == d.day &&
               (c.year == 0 || d.year == 0 || GregorianYear(c, thisYear) == GregorianYear(d, thisYear));
    };
}

// The racecourse the title states (the one written with the race number, else
// the only one named), as a test of a cell. Null when it states none.
CellReads TitleCourseOf(const TitleWitness& title) {
    if (title.courseCode <= 0) return nullptr;
    return [code = title.courseCode](const std::string& t) { return FindRacecourseCode(t) == code; };
}

// The course name and every digit removed: the cells of the other racecourse
// blocks have the same pattern, as the racecourse designation looks for them.
std::string CoursePatternOf(const std::string& text) {
    const char* name = FindCourseName(text);
    return name ? RemoveDigits(RemoveAll(text, name)) : std::string();
}

}  // namespace

HorseTable HorseTableOf(const GridReader& grid, const CellRange& run, std::string_view breakText) {
    const CellPos first{std::min(run.press.row, run.release.row), run.press.col};
    const CellPos last{std::max(run.press.row, run.release.row), run.press.col};
    for (auto isHeader : {+[](const std::string& u, std::string_view) { return ContainsText(u, "馬番"); },
                          +[](const std::string& u, std::string_view b) { return ContainsHorseHeader(u, b); }})
        for (int back = 0; back <= kHeaderReach && first.row - back >= 0; ++back)
            if (isHeader(grid.GetItemText(first.row - back, first.col), breakText))
                return HorseTable{CellPos{first.row - back, first.col}, CellRange{first, last}};
    // No header: the row above the run holds the columns' titles, if any.
    return HorseTable{CellPos{std::max(first.row - 1, 1), first.col}, CellRange{first, last}};
}

std::vector<IndexCandidate> IndexCandidatesOf(const GridReader& grid, const HorseTable& table,
                                              std::string_view breakText) {
    std::vector<IndexCandidate> out;
    const int first = table.run.press.row, last = table.run.release.row, horseCol = table.run.press.col;
    if (table.run.press.col != table.run.release.col) return out;  // a run along a row has no columns
    // The columns with a value on the horse rows: those holding text there.
    std::vector<int> filled;
    const int cols = grid.GetColumnCount();
    for (int row = first; row <= last; ++row)
        for (int col = grid.NextFilledColumn(row, 0); col < cols; col = grid.NextFilledColumn(row, col + 1))
            filled.push_back(col);
    std::sort(filled.begin(), filled.end());
    filled.erase(std::unique(filled.begin(), filled.end()), filled.end());
    for (int col : filled) {
        if (col == horseCol) continue;
        IndexCandidate c;
        c.run = CellRange{CellPos{first, col}, CellPos{last, col}};
        bool any = false;
        for (int row = first; row <= last; ++row) {
            const std::string& v = grid.GetItemText(row, col);
            any = any || !v.empty();
            if (c.values.size() < kFirstValues) c.values.push_back(v);
            if ((!breakText.empty() && ContainsText(v, breakText)) || v.find('\n') != std::string::npos)
                c.severalLines = true;
        }
        if (!any) continue;
        for (int row = std::min(table.header.row, first); row < first; ++row) {
            const std::string& h = grid.GetItemText(row, col);
            if (h.empty()) continue;
            if (!c.header.empty()) c.header += ' ';
            c.header += h;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<int> CandidatesWithHeader(const std::vector<IndexCandidate>& candidates, std::string_view text,
                                      std::string_view breakText) {
    std::vector<int> same, containing;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const HeaderMatch m = MatchHeader(candidates[i].header, text, breakText);
        if (m == HeaderMatch::Equal) same.push_back(static_cast<int>(i));
        else if (m == HeaderMatch::Contains) containing.push_back(static_cast<int>(i));
    }
    return same.empty() ? containing : same;
}

Proposal ProposeDesignation(const GridReader& grid, std::string_view breakText, const std::string& title) {
    Proposal p;
    std::vector<HorseTable> tables = FindHorseTables(grid, breakText);
    const std::vector<char> horseRows = HorseRows(grid, tables);
    const std::vector<CellPos> races = CellsReading(grid, horseRows, HoldsRaceNumber, TitleRaceNumber(title));

    // Several races: every table has its own race cell with the header beside it.
    std::vector<std::optional<CellPos>> raceOf;
    for (std::size_t i = 0; i < tables.size(); ++i)
        raceOf.push_back(RaceOfTable(races, tables[i], i ? tables[i - 1].run.release.row : 0));
    bool several = tables.size() >= 2;
    for (std::size_t i = 0; i < tables.size() && several; ++i)
        several = raceOf[i] && HeaderBeside(*raceOf[i], tables[i].header);
    if (several) {
        p.raceMode = kMultiple;
        p.race = raceOf[0];
        p.horse = tables[0];
    } else {
        // One race: the race cell and the table nearest each other; before
        // that, a race cell at or above the table, holding the race number of
        // the page's title where the title names one, and sharing its cell
        // with the date (the race's heading) rather than standing alone (a
        // "4レース目" in a note nearer the table is not the race's).
        const CellReads titleRace = TitleRaceNumber(title);
        // The runners' table is one with the longest run of horse numbers:
        // a side table of picks under the same header is not the race.
        std::size_t longest = 0;
        for (const HorseTable& t : tables)
            longest = std::max(longest, static_cast<std::size_t>(t.run.release.row - t.run.press.row + 1));
        std::vector<HorseTable> longestTables;
        for (const HorseTable& t : tables)
            if (static_cast<std::size_t>(t.run.release.row - t.run.press.row + 1) == longest) longestTables.push_back(t);
        std::vector<int> classOf;
        for (CellPos r : races) {
            const std::string& text = grid.GetItemText(r.row, r.col);
            const bool named = !titleRace || titleRace(text);
            const bool heading = ReadsAsDate(text) && HoldsDate(text);
            classOf.push_back((named ? 0 : 2) + (heading ? 0 : 1));
        }
        auto rank = [&](std::size_t r, const HorseTable& t) {
            return (races[r].row <= t.header.row ? 0 : 4) + classOf[r];
        };
        std::size_t bestTable = 0, bestRace = 0;
        const std::optional<std::pair<int, long long>> bestKey =
            BestRaceAndTable(races, classOf, longestTables, bestTable, bestRace);
        if (bestKey) {
            p.race = races[bestRace];
            p.horse = longestTables[bestTable];
        }
        if (!bestKey && !longestTables.empty()) p.horse = longestTables[0];
        if (!bestKey && !races.empty()) p.race = races[0];
        for (std::size_t r = 0; r < races.size(); ++r)
            if (p.race && !(races[r] == *p.race) && (!p.horse || rank(r, *p.horse) == bestKey->first))
                p.alternatives.push_back({"race", CellRange{races[r], races[r]}});
        if (p.horse) {
            // A race split over two tables shown one below the other: the
            // header repeated once between two runs whose numbers go on.
            for (const HorseTable& t : tables) {
                const int count = (p.horse->run.release.row - p.horse->run.press.row + 1) +
                                  (t.run.release.row - t.run.press.row + 1);
                if (t.header.row == p.horse->run.release.row + 1 && t.header.col == p.horse->header.col &&
                    count <= kMaxHorses &&
                    IntValue(grid.GetItemText(t.run.press.row, t.run.press.col)) ==
                        IntValue(grid.GetItemText(p.horse->run.release.row, p.horse->run.release.col)) + 1) {
                    p.horse->run.release = t.run.release;
                    break;
                }
            }
            for (const HorseTable& t : tables)
                if (!(t.header == p.horse->header) && !InRun(*p.horse, t.header.row))
                    p.alternatives.push_back({"horse", t.run});
        }
    }
    // The other cells are measured from the race cell, else the horse header.
    const CellPos anchor = p.race ? *p.race : p.horse ? p.horse->header : CellPos{0, 0};

    // The date: a full date before a month and day, then the nearest.
    // Where the title states the race's date, only a cell on that date is it
    // (a payout "10/8/15" is no date on a page of 2025年8月24日).
    const TitleWitness witness = ReadTitleWitness(title);
    const std::vector<CellPos> dates = CellsReading(
        grid, horseRows, [](const std::string& t) { return ReadsAsDate(t) && HoldsDate(t); }, TitleDateOf(witness),
        true);
    p.date = Best(
        dates,
        [&](CellPos c) {
            DateReading d;
            FindDate(grid.GetItemText(c.row, c.col), d);
            return std::make_pair(d.year ? 0 : 1, Far(c, anchor));
        },
        "date", p);

    // The racecourse: the date's own cell, else a cell with the meeting and
    // day, else one naming the racecourse, else the nearest.
    auto holdsKaiNichi = [](const std::string& t) { return HoldsKai(t) && HoldsNichi(t); };
    // In a row of tabs the racecourse is the tab the title names (the one
    // written with the race number where it names two); where the title names
    // the race with its racecourse, only a cell of that racecourse is it.
    const std::vector<CellPos> courses =
        CellsReading(grid, horseRows, ReadsAsCourse, TitleCourseOf(witness), witness.raceWithCourse);
    p.course = Best(
        courses,
        [&](CellPos c) {
            const std::string& t = grid.GetItemText(c.row, c.col);
            const int rank = (p.date && c == *p.date) ? 0 : holdsKaiNichi(t) ? 1 : ContainsText(t, "競馬場") ? 2 : 3;
            return std::make_pair(rank, Far(c, anchor));
        },
        "course", p);

    // "N回 … M日": the racecourse's own cell, else the nearest.
    const std::vector<CellPos> kaiNichi = CellsReading(grid, horseRows, holdsKaiNichi, nullptr);
    const CellPos courseAnchor = p.course ? *p.course : anchor;
    // (Its other cells are the racecourse's alternatives already.)
    p.kai = Best(
        kaiNichi, [&](CellPos c) { return std::make_pair(c == courseAnchor ? 0 : 1, Far(c, courseAnchor)); }, nullptr,
        p);
    p.nichi = p.kai;
    p.kaiNichi = p.kai.has_value();
    if (!p.kai) {
        // Only among tabs: the one naming the racecourse of the title, or of
        // the racecourse cell, nearest the racecourse.
        const CellReads titleCourse = TitleCourseOf(witness);
        const char* course = p.course ? FindCourseName(grid.GetItemText(p.course->row, p.course->col)) : nullptr;
        const std::vector<CellPos> tabs =
            CellsReading(grid, horseRows, holdsKaiNichi, [&](const std::string& t) {
                return (titleCourse && titleCourse(t)) || (course && ContainsText(t, course));
            });
        p.kaiNichiTab = Best(
            tabs, [&](CellPos c) { return std::make_pair(c == courseAnchor ? 0 : 1, Far(c, courseAnchor)); }, nullptr, p);
    }

    // Several racecourses: the racecourse designation finds further blocks
    // below in its column by the same pattern.
    if (p.course) {
        const std::string pattern = CoursePatternOf(grid.GetItemText(p.course->row, p.course->col));
        for (int row = p.course->row + 1; row < grid.GetRowCount(); ++row) {
            const std::string& t = grid.GetItemText(row, p.course->col);
            if (FindCourseName(t) && CoursePatternOf(t) == pattern) p.courseMode = kMultiple;
        }
        // The other blocks' racecourse cells are no alternatives then.
        auto otherBlock = [&](const ProposalAlternative& a) {
            const std::string& t = grid.GetItemText(a.cells.press.row, a.cells.press.col);
            return p.courseMode == kMultiple && a.part == "course" && a.cells.press.col == p.course->col &&
                   CoursePatternOf(t) == pattern;
        };
        p.alternatives.erase(std::remove_if(p.alternatives.begin(), p.alternatives.end(), otherBlock),
                             p.alternatives.end());
    }

    if (p.horse) p.candidates = IndexCandidatesOf(grid, *p.horse, breakText);

    if (!p.date) p.missing = kMsgDateNotFound;
    else if (!p.course) p.missing = kMsgCourseNotFound;
    else if (!p.race) p.missing = kMsgRaceNotFound;
    else if (!p.horse) p.missing = kMsgHorseNotFound;
    return p;
}

ExtractOptions ExtractOptionsOfReading(const PageReading& reading) {
    ExtractOptions o;
    o.extended = reading.extended;
    o.cellBreakMode = reading.cellBreak ? kCellBreakReplace : kCellBreakKeep;
    if (reading.cellBreak) o.cellBreakChar = *reading.cellBreak;
    return o;
}

PageReading ReadingOf(const ProjectRecord& rec) {
    PageReading r;
    r.extended = rec.m_nReadingMode == kReadingExtended;
    if (rec.m_nCellBreakMode == kCellBreakReplace) r.cellBreak = rec.m_strCellBreakChar;
    return r;
}

bool ProposeOverReadings(const PageReading& given, bool readingFixed, bool breakFixed, const PageExtractor& extract,
                         ReadProposal& out) {
    std::vector<PageReading> tries = {given};
    if (!readingFixed && !given.extended) tries.push_back({true, given.cellBreak});
    if (!breakFixed && !given.cellBreak) tries.push_back({given.extended, std::string(kProposedCellBreak)});
    if (!readingFixed && !breakFixed && !given.extended && !given.cellBreak)
        tries.push_back({true, std::string(kProposedCellBreak)});
    for (std::size_t i = 0; i < tries.size(); ++i) {
        ReadProposal attempt;
        attempt.reading = tries[i];
        std::string csv;
        if (!extract(tries[i], csv, attempt.title)) return false;
        FillGridFromCsv(attempt.grid, csv);
        attempt.proposal = ProposeDesignation(attempt.grid, tries[i].cellBreak.value_or(std::string()), attempt.title);
        if (i == 0 || BetterProposal(attempt.proposal, out.proposal)) out = std::move(attempt);
    }
    return true;
}

bool BetterProposal(const Proposal& a, const Proposal& b) {
    // A run broken by a value over two lines is short.
    const auto score = [](const Proposal& p) {
        const int horses = p.horse ? p.horse->run.release.row - p.horse->run.press.row + 1 : 0;
        return std::make_pair(p.Complete() ? 1 : 0, horses);
    };
    return score(a) > score(b);
}

bool ProposeInDialog(DesignationContext& ctx, const PageExtractor& extract, ReadProposal& out) {
    if (ctx.m_nViewMode != kModeCsvList) {
        ctx.sink.Show(kMsgSwitchToCsvView);
        return false;
    }
    out = ReadProposal();
    out.reading = ReadingOf(ctx.rec);
    out.title = ctx.m_strPageTitle;
    out.proposal = ProposeDesignation(ctx.grid, CellBreakText(ctx.rec), ctx.m_strPageTitle);
    if (!extract) return true;
    ReadProposal other;
    if (ProposeOverReadings(out.reading, false, false, extract, other) && other.reading != out.reading &&
        BetterProposal(other.proposal, out.proposal))
        out = std::move(other);
    return true;
}

void SetReading(DesignationContext& ctx, const PageReading& reading) {
    ctx.rec.m_nReadingMode = reading.extended ? kReadingExtended : kReadingClassic;
    ctx.rec.m_nCellBreakMode = reading.cellBreak ? kCellBreakReplace : kCellBreakKeep;
    if (reading.cellBreak) ctx.rec.m_strCellBreakChar = ctx.m_strComboCellBreak = *reading.cellBreak;
}

Proposal WithKaiNichiFromTabs(Proposal p) {
    if (!p.kaiNichi && p.kaiNichiTab) {
        p.kai = p.nichi = p.kaiNichiTab;
        p.kaiNichi = true;
    }
    return p;
}

bool ApplyProposal(DesignationContext& ctx, FixedSelection& selection, const Proposal& proposed,
                   const std::vector<int>& chosen) {
    bool layoutHoldsKaiNichi = false;
    for (std::size_t slot = 0; slot < chosen.size() && slot < static_cast<std::size_t>(kIndexCount); ++slot)
        layoutHoldsKaiNichi = layoutHoldsKaiNichi || IdFormatHoldsKaiNichi(ctx.rec.m_nIdFormat[slot]);
    const Proposal p = layoutHoldsKaiNichi ? WithKaiNichiFromTabs(proposed) : proposed;
    ctx.rec.m_nRaceMode = p.raceMode;
    ctx.rec.m_nCourseMode = p.courseMode;
    OnCheckKaiNichi(ctx, p.kaiNichi);
    DesignationPresses presses;
    presses.date = p.date;
    presses.course = p.course;
    if (p.kaiNichi) {
        presses.kai = p.kai;
        presses.nichi = p.nichi;
    }
    presses.race = p.race;
    if (p.horse) presses.horse = p.horse->run;
    std::size_t slot = 0;
    for (int c : chosen)
        if (c >= 0 && static_cast<std::size_t>(c) < p.candidates.size() && slot < presses.index.size())
            presses.index[slot++] = p.candidates[static_cast<std::size_t>(c)].run;
    return PressDesignations(ctx, selection, presses);
}

FixedSelection SelectionOf(const CellRange& r) {
    const long long rows = std::llabs(static_cast<long long>(r.release.row) - r.press.row) + 1;
    const long long cols = std::llabs(static_cast<long long>(r.release.col) - r.press.col) + 1;
    const long long cells = rows * cols;
    return FixedSelection(cells > INT_MAX ? INT_MAX : static_cast<int>(cells), r.press, r.release);
}

bool PressDesignations(DesignationContext& ctx, FixedSelection& selection, const DesignationPresses& presses) {
    bool ok = true;
    auto press = [&](const CellRange& cells, auto&& routine) {
        selection = SelectionOf(cells);
        if (!routine()) ok = false;
    };
    auto one = [](CellPos c) { return CellRange{c, c}; };
    if (presses.date) press(one(*presses.date), [&] { return DesignateDate(ctx); });
    if (presses.course) press(one(*presses.course), [&] { return DesignateRacecourse(ctx); });
    if (presses.kai) press(one(*presses.kai), [&] { return DesignateKai(ctx); });
    if (presses.nichi) press(one(*presses.nichi), [&] { return DesignateNichi(ctx); });
    if (presses.race) press(one(*presses.race), [&] { return DesignateRaceNumber(ctx); });
    if (presses.horse) press(*presses.horse, [&] { return DesignateHorseNumbers(ctx); });
    for (int slot = 0; slot < kIndexCount; ++slot) {
        const auto& cells = presses.index[static_cast<std::size_t>(slot)];
        if (!cells) continue;
        OnCheckIndex(ctx, slot, true);
        press(*cells, [&] { return OnDesignateIndexButton(ctx, slot); });
    }
    return ok;
}

}  // namespace tessellan
