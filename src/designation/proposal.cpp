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
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        for (int col = 0; col < grid.GetColumnCount(); ++col) {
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

// The cells that read as a part: those outside the horse rows and outside
// rows of tabs (only those the page's title names too, where plainMustAgree);
// where there are none, the tabs the title names.
std::vector<CellPos> CellsReading(const GridReader& grid, const std::vector<HorseTable>& tables,
                                  const CellReads& reads, const CellReads& titleNames, bool plainMustAgree = false) {
    std::vector<CellPos> plain, tabs;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        if (std::any_of(tables.begin(), tables.end(), [&](const HorseTable& t) { return InRun(t, row); })) continue;
        int checked = -1;
        bool tabRow = false;
        for (int col = 0; col < grid.GetColumnCount(); ++col) {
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
// below the table before it.
std::optional<CellPos> RaceOfTable(const std::vector<CellPos>& races, const HorseTable& table, int fromRow) {
    std::optional<CellPos> best;
    for (CellPos r : races) {
        if (r.row > table.header.row || r.row <= fromRow) continue;
        if (!best || Far(r, table.header) < Far(*best, table.header)) best = r;
    }
    return best;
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
    for (int col = 0; col < grid.GetColumnCount(); ++col) {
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
    const std::vector<CellPos> races = CellsReading(grid, tables, HoldsRaceNumber, TitleRaceNumber(title));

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
        // The runners' table is the one with the longest run of horse numbers:
        // a side table of picks under the same header is not the race.
        std::size_t longest = 0;
        for (const HorseTable& t : tables)
            longest = std::max(longest, static_cast<std::size_t>(t.run.release.row - t.run.press.row + 1));
        auto isLongest = [&](const HorseTable& t) {
            return static_cast<std::size_t>(t.run.release.row - t.run.press.row + 1) == longest;
        };
        auto rank = [&](CellPos r, const HorseTable& t) {
            const std::string& text = grid.GetItemText(r.row, r.col);
            const bool named = !titleRace || titleRace(text);
            const bool heading = ReadsAsDate(text) && HoldsDate(text);
            return (r.row <= t.header.row ? 0 : 4) + (named ? 0 : 2) + (heading ? 0 : 1);
        };
        std::optional<std::pair<int, long long>> bestKey;
        for (const HorseTable& t : tables)
            for (CellPos r : races) {
                if (!isLongest(t)) continue;
                const auto key = std::make_pair(rank(r, t), Far(r, t.header));
                if (bestKey && !(key < *bestKey)) continue;
                bestKey = key;
                p.race = r;
                p.horse = t;
            }
        if (!bestKey && !tables.empty()) p.horse = *std::find_if(tables.begin(), tables.end(), isLongest);
        if (!bestKey && !races.empty()) p.race = races[0];
        for (CellPos r : races)
            if (p.race && !(r == *p.race) && (!p.horse || rank(r, *p.horse) == bestKey->first))
                p.alternatives.push_back({"race", CellRange{r, r}});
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
        grid, tables, [](const std::string& t) { return ReadsAsDate(t) && HoldsDate(t); }, TitleDateOf(witness),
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
        CellsReading(grid, tables, ReadsAsCourse, TitleCourseOf(witness), witness.raceWithCourse);
    p.course = Best(
        courses,
        [&](CellPos c) {
            const std::string& t = grid.GetItemText(c.row, c.col);
            const int rank = (p.date && c == *p.date) ? 0 : holdsKaiNichi(t) ? 1 : ContainsText(t, "競馬場") ? 2 : 3;
            return std::make_pair(rank, Far(c, anchor));
        },
        "course", p);

    // "N回 … M日": the racecourse's own cell, else the nearest.
    const std::vector<CellPos> kaiNichi = CellsReading(grid, tables, holdsKaiNichi, nullptr);
    const CellPos courseAnchor = p.course ? *p.course : anchor;
    // (Its other cells are the racecourse's alternatives already.)
    p.kai = Best(
        kaiNichi, [&](CellPos c) { return std::make_pair(c == courseAnchor ? 0 : 1, Far(c, courseAnchor)); }, nullptr,
        p);
    p.nichi = p.kai;
    p.kaiNichi = p.kai.has_value();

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

bool ApplyProposal(DesignationContext& ctx, FixedSelection& selection, const Proposal& p,
                   const std::vector<int>& chosen) {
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
