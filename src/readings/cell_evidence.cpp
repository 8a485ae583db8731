#include "readings/cell_evidence.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "readings/racecourse.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

constexpr int kShapeChars = 256;
constexpr int kMaxRunners = 18;
// A column away weighs as much as this many rows.
constexpr long long kColumnWeight = 64;

bool IsSpace(std::string_view c) { return c == " " || c == "\t" || c == "\r" || c == "\n" || c == "　"; }

std::vector<std::string_view> Chars(std::string_view s, std::size_t most) {
    std::vector<std::string_view> out;
    for (std::size_t pos = 0; pos < s.size() && out.size() < most; pos += CharLen(s, pos))
        out.push_back(CharAt(s, pos));
    return out;
}

}  // namespace

// ---- what a cell reads as ----------------------------------------------------------

std::string_view TrimCellSpaces(std::string_view text) {
    std::size_t begin = text.size(), end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = CharLen(text, pos);
        if (!IsSpace(text.substr(pos, len))) {
            if (begin == text.size()) begin = pos;
            end = pos + len;
        }
        pos += len;
    }
    return begin >= end ? std::string_view() : text.substr(begin, end - begin);
}

int HorseNumberOf(std::string_view text) {
    const std::string_view t = TrimCellSpaces(text);
    if (t.empty() || t.size() > 3) return 0;
    for (char c : t)
        if (!IsDigit(c)) return 0;
    const int n = IntValue(t);
    return n >= 1 && n <= kMaxRunners ? n : 0;
}

// Full-width digits are digits to a reader too ("２歳未勝利" on one page,
// "３歳未勝利" on the next), so they go with the ASCII ones.
std::string CellShape(std::string_view text) {
    std::string s(text);
    for (const char* digit : {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"}) s = RemoveAll(s, digit);
    return NormaliseKaiNichiText(s);
}

bool SameShape(std::string_view a, std::string_view b) { return CellShape(a) == CellShape(b); }

int ShapeDistance(std::string_view a, std::string_view b) {
    const std::string sa = CellShape(a), sb = CellShape(b);
    const auto ca = Chars(sa, kShapeChars), cb = Chars(sb, kShapeChars);
    std::vector<int> prev(cb.size() + 1), cur(cb.size() + 1);
    for (std::size_t j = 0; j <= cb.size(); ++j) prev[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= ca.size(); ++i) {
        cur[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= cb.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca[i - 1] == cb[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev[cb.size()];
}

const char* FindCourseName(std::string_view text) {
    const Racecourse* table = Racecourses();
    for (int i = 0; i < kRacecourseCount; ++i)
        if (ContainsText(text, table[i].name)) return table[i].name;
    return nullptr;
}

std::string RacecoursePattern(std::string_view text) {
    const char* name = FindCourseName(text);
    return RemoveDigits(name ? RemoveAll(text, name) : std::string(text));
}

// ---- header identity ---------------------------------------------------------------

namespace {

bool IsDigitString(std::string_view c) { return c.size() == 1 && IsDigit(c[0]); }

// Whether a digit run is part of a date or a time: joined to another digit run
// by "/" or ":" ("12/21", "15:40"), or written with 年, 月, 日, 時 or 分 as a
// date or a time is ("8月24日", "15時40分", "2025年8月").
bool DateOrTimeRun(const std::vector<std::string_view>& cs, std::size_t begin, std::size_t end) {
    auto at = [&](std::size_t i) { return i < cs.size() ? cs[i] : std::string_view(); };
    auto joiner = [](std::string_view c) { return c == "/" || c == ":" || c == "／" || c == "："; };
    if (begin > 0 && joiner(cs[begin - 1]) && begin > 1 && IsDigitString(cs[begin - 2])) return true;
    if (joiner(at(end)) && IsDigitString(at(end + 1))) return true;
    if (begin > 0 && (cs[begin - 1] == "月" || cs[begin - 1] == "時")) return true;
    const std::string_view next = at(end);
    if (next == "月" || next == "時" || next == "分") return true;
    return next == "年" && IsDigitString(at(end + 1));
}

}  // namespace

std::string HeaderName(std::string_view text, std::string_view breakChar) {
    std::vector<std::string_view> cs;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLen(text, pos)) cs.push_back(CharAt(text, pos));
    // Digits of a date or a time first (the break character may be "/"), then
    // spaces and breaks go.
    std::string masked;
    for (std::size_t i = 0; i < cs.size();) {
        if (!IsDigitString(cs[i])) {
            masked += cs[i++];
            continue;
        }
        std::size_t end = i;
        while (end < cs.size() && IsDigitString(cs[end])) ++end;
        if (DateOrTimeRun(cs, i, end)) masked += "#";
        else
            for (std::size_t k = i; k < end; ++k) masked += cs[k];
        i = end;
    }
    std::string out;
    for (std::size_t pos = 0; pos < masked.size();) {
        if (!breakChar.empty() && std::string_view(masked).substr(pos, breakChar.size()) == breakChar) {
            pos += breakChar.size();
            continue;
        }
        const std::size_t len = CharLen(masked, pos);
        const std::string_view c = std::string_view(masked).substr(pos, len);
        if (!IsSpace(c)) out.append(c.data(), c.size());
        pos += len;
    }
    return out;
}

HeaderMatch MatchHeader(std::string_view cell, std::string_view label, std::string_view breakChar) {
    if (label == "馬番") {
        if (!ContainsHorseHeader(cell, breakChar)) return HeaderMatch::None;
        return HeaderName(cell, breakChar) == "馬番" ? HeaderMatch::Equal : HeaderMatch::Contains;
    }
    const std::string c = HeaderName(cell, breakChar), l = HeaderName(label, breakChar);
    if (l.empty() || c.empty()) return HeaderMatch::None;
    if (c == l) return HeaderMatch::Equal;
    const bool labelStartsDigit = IsDigit(l.front()), labelEndsDigit = IsDigit(l.back());
    for (std::size_t at = FindText(c, l); at != std::string::npos; at = FindText(c, l, at + 1)) {
        const bool digitBefore = at > 0 && IsDigit(c[at - 1]);
        const std::size_t end = at + l.size();
        const bool digitAfter = end < c.size() && IsDigit(c[end]);
        if ((labelStartsDigit && digitBefore) || (labelEndsDigit && digitAfter)) continue;
        return HeaderMatch::Contains;
    }
    return HeaderMatch::None;
}

bool IsHeaderInRow(const GridReader& grid, int row, int col, std::string_view label, std::string_view breakChar) {
    const HeaderMatch m = MatchHeader(grid.GetItemText(row, col), label, breakChar);
    if (m == HeaderMatch::Equal) return true;
    if (m == HeaderMatch::None) return false;
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        if (c != col && MatchHeader(grid.GetItemText(row, c), label, breakChar) == HeaderMatch::Equal) return false;
    return true;
}

Decision FindHeaderInRow(const GridReader& grid, int row, int expectedCol, std::string_view label,
                         std::string_view breakChar) {
    CandidateRanker ranker;
    for (int col = 0; col < grid.GetColumnCount(); ++col) {
        const HeaderMatch m = MatchHeader(grid.GetItemText(row, col), label, breakChar);
        if (m != HeaderMatch::None)
            ranker.Offer({row, col}, m == HeaderMatch::Equal ? 0 : 1, std::abs(col - expectedCol));
    }
    return ranker.Decide(TieRule::Refuse);
}

// ---- the page's title as a witness -------------------------------------------------

namespace {

bool SameDay(const DateReading& a, const DateReading& b) {
    return a.month == b.month && a.day == b.day &&
           (a.yearDigits == 0 || b.yearDigits == 0 || (a.year == b.year && a.eraBase == b.eraBase));
}

// The race number written right after pos (spaces allowed between): its
// digits followed by R, Ｒ or レース; 0 when none.
int RaceNumberAt(std::string_view s, std::size_t pos) {
    while (pos < s.size() && IsSpace(CharAt(s, pos))) pos += CharLen(s, pos);
    std::size_t end = pos;
    while (end < s.size() && IsDigit(s[end])) ++end;
    if (end == pos || end - pos > 2) return 0;
    const std::string_view rest = s.substr(end);
    if (rest.substr(0, 1) == "R" || rest.substr(0, 2) == "Ｒ" || rest.substr(0, 6) == "レース")
        return IntValue(s.substr(pos, end - pos));
    return 0;
}

std::string DateText(const DateReading& d, int year) {
    return (year ? Format("%d年", year) : std::string()) + Format("%d月%d日", d.month, d.day);
}

}  // namespace

TitleWitness ReadTitleWitness(std::string_view title) {
    TitleWitness w;
    w.text = std::string(title);
    // Every date of the title: one date, however often written, is stated.
    bool dated = false, twoDates = false;
    for (std::size_t pos = 0; pos < title.size(); pos += CharLen(title, pos)) {
        if (!IsDigit(title[pos]) || (pos > 0 && IsDigit(title[pos - 1]))) continue;
        DateReading d;
        if (!FindDate(title.substr(pos), d)) break;
        if (!dated) {
            w.date = d;
            dated = true;
        } else if (!SameDay(w.date, d)) {
            twoDates = true;
        } else if (w.date.yearDigits == 0) {
            w.date = d;
        }
    }
    if (twoDates) w.date = DateReading{};

    // The racecourse written with the race number; else the only one named.
    const Racecourse* table = Racecourses();
    int named = 0, only = 0;
    for (int i = 0; i < kRacecourseCount; ++i) {
        const std::string_view name = table[i].name;
        bool found = false;
        for (std::size_t at = FindText(title, name); at != std::string::npos; at = FindText(title, name, at + 1)) {
            found = true;
            const int race = RaceNumberAt(title, at + name.size());
            if (race == 0) continue;
            if (w.raceWithCourse && (w.courseCode != table[i].code || w.raceNumber != race)) {
                // Two races with their racecourses: the title does not say which.
                w.courseCode = w.raceNumber = -1;
            } else if (w.courseCode != -1) {
                w.courseCode = table[i].code;
                w.raceNumber = race;
            }
            w.raceWithCourse = true;
        }
        if (found) {
            ++named;
            only = table[i].code;
        }
    }
    if (w.courseCode == -1) {
        w.courseCode = w.raceNumber = 0;
        w.raceWithCourse = false;
    }
    if (!w.raceWithCourse) {
        w.courseCode = named == 1 ? only : 0;
        const std::string digits = ReadRaceNumberText(title).digits;
        w.raceNumber = digits.empty() ? 0 : IntValue(digits);
    }
    return w;
}

std::string TitleDisagreement(const TitleWitness& title, const ReadRace& race, int thisYear) {
    std::string stated, read;
    auto add = [](std::string& to, const std::string& part) { to += (to.empty() ? "" : " ") + part; };
    bool disagree = false;
    const int titleYear = GregorianYear(title.date, thisYear);
    if (title.date.month != 0) {
        add(stated, DateText(title.date, titleYear));
        if (race.month != 0 && (race.month != title.date.month || race.day != title.date.day ||
                                (race.year != 0 && titleYear != 0 && race.year != titleYear))) {
            disagree = true;
            DateReading d;
            d.month = race.month;
            d.day = race.day;
            add(read, DateText(d, race.year));
        }
    }
    if (title.raceWithCourse && title.courseCode > 0) {
        const Racecourse* course = RacecourseByCode(title.courseCode);
        add(stated, std::string(course ? course->name : "") + Format("%dR", title.raceNumber));
        const bool courseDiffers = race.courseCode != 0 && race.courseCode != title.courseCode;
        const bool raceDiffers = race.raceNumber != 0 && race.raceNumber != title.raceNumber;
        if (courseDiffers || raceDiffers) {
            disagree = true;
            const Racecourse* readCourse = RacecourseByCode(race.courseCode);
            add(read, std::string(readCourse ? readCourse->name : "") +
                          (race.raceNumber ? Format("%dR", race.raceNumber) : std::string()));
        }
    }
    if (!disagree) return std::string();
    return "ページのタイトル（" + stated + "）と読み取ったレース（" + read + "）が一致しません";
}

std::string TitleDisagreement(std::string_view title, std::string_view dateText, std::string_view courseText,
                              int raceNumber) {
    const TitleWitness witness = ReadTitleWitness(title);
    if (witness.date.month == 0 && !witness.raceWithCourse) return std::string();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int thisYear = local.tm_year + 1900;
    ReadRace race;
    DateReading date;
    if (FindDate(dateText, date)) {
        race.year = GregorianYear(date, thisYear);
        race.month = date.month;
        race.day = date.day;
    }
    race.courseCode = FindRacecourseCode(courseText);
    race.raceNumber = raceNumber;
    return TitleDisagreement(witness, race, thisYear);
}

// ---- candidates, their ranking and the decision --------------------------------------

long long CellDistance(GridCell a, GridCell b) {
    return std::llabs(static_cast<long long>(a.row) - b.row) +
           kColumnWeight * std::llabs(static_cast<long long>(a.col) - b.col);
}

void CandidateRanker::Offer(GridCell cell, long long rank, long long distance) {
    offered_.push_back({cell, rank, distance});
}

Decision CandidateRanker::Decide(TieRule rule) const {
    Decision d;
    if (offered_.empty()) {
        d.why = "no candidate";
        return d;
    }
    const Offered* best = &offered_.front();
    for (const Offered& o : offered_)
        if (o.rank < best->rank || (o.rank == best->rank && o.distance < best->distance)) best = &o;
    bool tie = false;
    for (const Offered& o : offered_) {
        if (&o == best || o.rank != best->rank) continue;
        if (rule == TieRule::ListAlternatives || o.distance == best->distance) d.alternatives.push_back(o.cell);
        if (o.distance == best->distance) tie = true;
    }
    d.cell = best->cell;
    if (tie && rule == TieRule::Refuse) {
        d.kind = Decision::Kind::Ambiguous;
        d.alternatives.insert(d.alternatives.begin(), best->cell);
        d.why = "candidates alike";
        return d;
    }
    d.kind = Decision::Kind::Found;
    d.why = "best candidate";
    return d;
}

// ---- the runners of a race -----------------------------------------------------------

namespace {
// Cells a non-horse row may take inside a run (an advertisement row, the header
// repeated over one or two rows).
constexpr long long kPassOverCells = 3;
}  // namespace

bool RepeatsRunHeader(std::string_view cell, std::string_view aboveFirst, std::string_view breakChar) {
    if (ContainsHorseHeader(cell, breakChar)) return true;
    const std::string_view above = TrimCellSpaces(aboveFirst);
    return !above.empty() && TrimCellSpaces(cell) == above;
}

namespace {

// Whether the numbers of a run leave one out below their highest (a run of
// 12, 3 lacks 1, 2, 4 ... 11).
bool LacksANumber(const std::vector<Runner>& run) {
    int highest = 0;
    for (const Runner& r : run) highest = std::max(highest, r.number);
    return highest > static_cast<int>(run.size());
}

// Reads the run on from cell k, its numbers so far in result and seen.
void ReadRunOn(const RunnerRules& rules, long long k, RunnerRun& result, std::array<bool, kMaxRunners + 1>& seen) {
    std::vector<Runner>& run = result.runners;
    while (static_cast<int>(run.size()) < kMaxRunners) {
        const int n = HorseNumberOf(rules.cellAt(k));
        if (n != 0) {
            if (seen[n]) break;  // a number read before: another table's runners
            seen[n] = true;
            run.push_back({n, k});
            ++k;
            continue;
        }
        if (!rules.passOver) break;
        bool headerCopy = false;
        long long next = k;
        bool number = false;
        for (; next <= k + kPassOverCells; ++next) {
            const std::string t = rules.cellAt(next);
            if (HorseNumberOf(t) != 0) break;
            // A number that is no horse's (0, 19) ends the run as it always did.
            const std::string_view bare = TrimCellSpaces(t);
            if (!bare.empty() && std::all_of(bare.begin(), bare.end(), [](char c) { return IsDigit(c); })) {
                number = true;
                break;
            }
            if (rules.isHeaderCopy && rules.isHeaderCopy(t)) headerCopy = true;
        }
        if (number || next > k + kPassOverCells) break;
        const int m = HorseNumberOf(rules.cellAt(next));
        if (seen[m]) break;
        if (headerCopy && m != run.back().number + 1) {
            // Past a header copy with numbers that do not follow on: the run
            // after it, read on its own, tells the header repeated inside a
            // table in finishing order from another table under the header.
            RunnerRun after;
            std::array<bool, kMaxRunners + 1> afterSeen{};
            ReadRunOn(rules, next, after, afterSeen);
            std::size_t repeatAt = after.runners.size();
            for (std::size_t i = 0; i < after.runners.size() && repeatAt == after.runners.size(); ++i)
                if (seen[after.runners[i].number]) repeatAt = i;
            if (repeatAt == after.runners.size()) {
                // None of the numbers before it again: one table whose header
                // is repeated, where the numbers before it leave some out and
                // the whole run is then every number from 1 to its last, none
                // twice (a table below a whole race goes on past its field).
                std::vector<Runner> joined = run;
                joined.insert(joined.end(), after.runners.begin(), after.runners.end());
                if (LacksANumber(run) && !after.doubtful && joined.size() <= kMaxRunners && !LacksANumber(joined)) {
                    run = std::move(joined);
                    return;
                }
            } else if (repeatAt + 1 < after.runners.size()) {
                // The numbers after it hold one read before and go on past it:
                // a table of its own (the runners' table below a picks table).
                result.afterRepeats = true;
            }
            result.doubtful = true;
            result.numberAfter = m;
            result.numberAfterAt = next;
            break;
        }
        k = next;
    }
}

}  // namespace

RunnerRun ReadRunnerRun(const RunnerRules& rules) {
    RunnerRun result;
    if (!rules.cellAt) return result;
    long long k = 0;
    while (k <= rules.firstReach && HorseNumberOf(rules.cellAt(k)) == 0) ++k;
    if (k > rules.firstReach) return result;
    std::array<bool, kMaxRunners + 1> seen{};
    ReadRunOn(rules, k, result, seen);
    return result;
}

std::vector<Runner> ReadRunners(const RunnerRules& rules) { return ReadRunnerRun(rules).runners; }

Decision LongestRun(const std::vector<std::vector<Runner>>& runs,
                    const std::function<bool(std::size_t, std::size_t)>& sameValues, std::size_t& chosen) {
    Decision d;
    std::size_t best = runs.size();
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!runs[i].empty() && (best == runs.size() || runs[i].size() > runs[best].size())) best = i;
    if (best == runs.size()) {
        d.why = "no run of horse numbers";
        return d;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i == best || runs[i].size() != runs[best].size()) continue;
        if (sameValues && sameValues(best, i)) continue;
        d.kind = Decision::Kind::Ambiguous;
        d.why = "two runs of horse numbers alike";
        return d;
    }
    chosen = best;
    d.kind = Decision::Kind::Found;
    d.why = "longest run of horse numbers";
    return d;
}

const std::string& CellAt(const GridReader& grid, long long row, long long col) {
    static const std::string kEmpty;
    if (row < 0 || col < 0 || row > INT_MAX || col > INT_MAX) return kEmpty;
    return grid.GetItemText(static_cast<int>(row), static_cast<int>(col));
}

namespace {

// Where the run under a header starts: the cell after the header where the
// designation had its first horse in line with it (the first horse is looked
// for from there), else the first horse's place from the header.
struct RunStart {
    long long row, col;
    bool fromHeader;
};
RunStart RunStartOf(GridCell head, int firstRow, int firstCol, bool down) {
    const int offset = down ? firstRow : firstCol;
    const bool fromHeader = (down ? firstCol == 0 : firstRow == 0) && offset > 0;
    return {fromHeader ? head.row + (down ? 1 : 0) : static_cast<long long>(head.row) + firstRow,
            fromHeader ? head.col + (down ? 0 : 1) : static_cast<long long>(head.col) + firstCol, fromHeader};
}

}  // namespace

RunnerRun RunUnderHeader(const GridReader& grid, GridCell head, int firstRow, int firstCol, bool down,
                         std::string_view breakChar) {
    const int offset = down ? firstRow : firstCol;
    const RunStart start = RunStartOf(head, firstRow, firstCol, down);
    const bool fromHeader = start.fromHeader;
    const long long baseRow = start.row, baseCol = start.col;
    RunnerRules rules;
    rules.cellAt = [&grid, baseRow, baseCol, down](long long k) {
        return CellAt(grid, baseRow + (down ? k : 0), baseCol + (down ? 0 : k));
    };
    const long long extent = down ? grid.GetRowCount() : grid.GetColumnCount();
    rules.firstReach = fromHeader ? std::min<long long>(offset - 1, extent) : 0;
    rules.passOver = down;
    const std::string above = CellAt(grid, baseRow - (down ? 1 : 0), baseCol - (down ? 0 : 1));
    const std::string breakText(breakChar);
    rules.isHeaderCopy = [breakText, above](const std::string& t) { return RepeatsRunHeader(t, above, breakText); };
    return ReadRunnerRun(rules);
}

bool RunsReadAlike(const GridReader& grid, int firstRow, int firstCol, bool down, GridCell headA,
                   const std::vector<Runner>& a, GridCell headB, const std::vector<Runner>& b) {
    if (a.size() != b.size()) return false;
    const RunStart startA = RunStartOf(headA, firstRow, firstCol, down);
    const RunStart startB = RunStartOf(headB, firstRow, firstCol, down);
    const int cells = down ? grid.GetColumnCount() : grid.GetRowCount();
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].number != b[k].number) return false;
        // The horse's line: its row going down, its column going across.
        const long long lineA = (down ? startA.row : startA.col) + a[k].offset;
        const long long lineB = (down ? startB.row : startB.col) + b[k].offset;
        for (int c = 0; c < cells; ++c) {
            const bool same = down ? CellAt(grid, lineA, c) == CellAt(grid, lineB, c)
                                   : CellAt(grid, c, lineA) == CellAt(grid, c, lineB);
            if (!same) return false;
        }
    }
    return true;
}

Decision LongestHorseTable(const GridReader& grid, GridCell expected, int firstRow, int firstCol, bool down,
                           std::string_view breakChar) {
    std::vector<GridCell> heads;
    std::vector<RunnerRun> found;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        for (int col = 0; col < grid.GetColumnCount(); ++col) {
            if (!ContainsHorseHeader(grid.GetItemText(row, col), breakChar)) continue;
            RunnerRun run = RunUnderHeader(grid, {row, col}, firstRow, firstCol, down, breakChar);
            if (run.runners.empty()) continue;
            heads.push_back({row, col});
            found.push_back(std::move(run));
        }
    // Where the cell k cells into a run stands, along its line.
    auto along = [&](std::size_t i, long long k) {
        const RunStart start = RunStartOf(heads[i], firstRow, firstCol, down);
        return (down ? start.row : start.col) + k;
    };
    // Whether header j stands in the line of run i, from k cells into it up to
    // (not including) m cells into it.
    auto standsIn = [&](std::size_t j, std::size_t i, long long k, long long m) {
        const RunStart start = RunStartOf(heads[i], firstRow, firstCol, down);
        const long long across = down ? heads[j].col : heads[j].row;
        const long long at = down ? heads[j].row : heads[j].col;
        return i != j && across == (down ? start.col : start.row) && at >= along(i, k) && at < along(i, m);
    };
    // A header repeated inside another header's run, which that run passed
    // over, heads no table of its own (its run would take in what follows the
    // table: a payout row's horse number). One that made another run doubtful
    // (the header repeated inside a table whose field is not whole after it)
    // heads a run whose horses before the copy would be lost: in doubt.
    std::vector<bool> inside(heads.size(), false), inDoubt(heads.size(), false);
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const std::vector<Runner>& r = found[i].runners;
        for (std::size_t j = 0; j < heads.size(); ++j) {
            if (standsIn(j, i, r.front().offset + 1, r.back().offset)) inside[j] = true;
            if (found[i].doubtful && !found[i].afterRepeats &&
                standsIn(j, i, r.back().offset + 1, found[i].numberAfterAt))
                inDoubt[j] = true;
        }
    }
    std::vector<GridCell> keptHeads;
    std::vector<std::vector<Runner>> runs;
    std::vector<bool> keptInDoubt;
    for (std::size_t j = 0; j < heads.size(); ++j)
        if (!inside[j]) {
            keptHeads.push_back(heads[j]);
            runs.push_back(found[j].runners);
            keptInDoubt.push_back(inDoubt[j]);
        }
    heads.swap(keptHeads);
    auto alike = [&](std::size_t a, std::size_t b) {
        return RunsReadAlike(grid, firstRow, firstCol, down, heads[a], runs[a], heads[b], runs[b]);
    };
    std::size_t chosen = 0;
    const Decision longest = LongestRun(runs, alike, chosen);
    if (!longest.found()) return longest;
    CandidateRanker nearest;
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].size() == runs[chosen].size()) nearest.Offer(heads[i], 0, CellDistance(heads[i], expected));
    Decision d = nearest.Decide(TieRule::Refuse);
    for (std::size_t i = 0; i < heads.size() && d.found(); ++i)
        if (heads[i] == d.cell && keptInDoubt[i]) {
            d.kind = Decision::Kind::Ambiguous;
            d.why = "the header repeated inside a table";
        }
    return d;
}

// ---- the races of a page ---------------------------------------------------------------

int FirstRunnerRow(const GridReader& grid, int from, int to, int horseCol, std::string_view breakChar) {
    for (int row = from; row < to; ++row) {
        for (int col = grid.NextFilledColumn(row, 0); col < grid.GetColumnCount();
             col = grid.NextFilledColumn(row, col + 1)) {
            if (!ContainsHorseHeader(grid.GetItemText(row, col), breakChar)) continue;
            for (int below = row + 1; below <= row + 3 && below < to; ++below)
                if (HorseNumberOf(grid.GetItemText(below, col)) != 0) return row;
        }
        if (row + 1 >= to) continue;
        const int n = HorseNumberOf(CellAt(grid, row, horseCol));
        const int next = HorseNumberOf(CellAt(grid, row + 1LL, horseCol));
        if (n != 0 && next != 0 && n != next) return row;
    }
    return -1;
}

RaceLayout LayOutRaces(const ProjectRecord& rec, const GridReader& grid) {
    RaceLayout layout;
    const int races = std::clamp(rec.m_nRaceCount, 0, kMaxRaces);
    const int horseHeads = std::clamp(rec.m_nHorseHeadCount, 0, kMaxRaces);
    if (rec.m_nRaceMode != kMultiple) {
        // One race: its parts are the first rows the update settled on.
        for (int race = 0; race < races; ++race) {
            RaceParts p;
            p.raceRow = rec.m_nRaceRow[race];
            p.horseHeadRow = rec.m_nHorseHeadRow[race];
            for (int slot = 0; slot < kIndexCount; ++slot) p.indexHeadRow[slot] = rec.m_nIndexHeadRow[slot][race];
            layout.races.push_back(p);
        }
        return layout;
    }
    // Where a race's rows start: its race row, or the header row beside it
    // when that stands above it.
    const int lead = std::min(0, rec.m_nHorseHeadRowOffset);
    // (In 64 bits: a race row far above the grid, with the header above it,
    // starts at the lowest position there is.)
    std::vector<int> starts;
    for (int race = 0; race < races; ++race)
        starts.push_back(
            static_cast<int>(std::max<long long>(rec.m_nRaceRow[race] + static_cast<long long>(lead), INT_MIN)));
    // Cells of the race column that read as a race the project does not list
    // cut the rows of the race before them.
    if (races > 0) {
        std::vector<int> listed(rec.m_nRaceRow.begin(), rec.m_nRaceRow.begin() + races);
        int before = 0;
        // Rows above the grid read as empty: a first race row far above it
        // (a project's position far out) starts the look at the grid's top,
        // not billions of rows before it.
        const int from = static_cast<int>(std::max<long long>(rec.m_nRaceRow[0] + 1LL, 0));
        for (int row = from; row < grid.GetRowCount(); ++row) {
            while (before < races && rec.m_nRaceRow[before] <= row) ++before;
            if (std::find(listed.begin(), listed.end(), row) != listed.end()) continue;
            const std::string& t = grid.GetItemText(row, rec.m_nRaceCol);
            if (!ContainsRaceMarker(t, rec.m_strRaceLabel)) continue;
            const std::string digits = ReadRaceNumberText(t).digits;
            if (digits.empty()) continue;
            layout.unlisted.push_back({row, IntValue(digits), before});
        }
    }
    auto endOf = [&](int race) {
        int end = race + 1 < races ? starts[race + 1] : INT_MAX;
        for (const UnlistedRace& u : layout.unlisted)
            if (u.row + lead > starts[race] && u.row + lead < end) end = u.row + lead;
        return end;
    };
    // The one row of rows[0..count) inside [from, to); -1 for none or two.
    auto onlyRowIn = [](const auto& rows, int count, int from, int to) {
        int found = -1;
        for (int i = 0; i < count; ++i) {
            if (rows[i] < from || rows[i] >= to) continue;
            if (found != -1 && found != rows[i]) return -1;
            found = rows[i];
        }
        return found;
    };
    for (int race = 0; race < races; ++race) {
        RaceParts p;
        p.raceRow = rec.m_nRaceRow[race];
        const int from = starts[race], to = endOf(race);
        p.endRow = to;
        p.horseHeadRow = onlyRowIn(rec.m_nHorseHeadRow, horseHeads, from, to);
        for (int slot = 0; slot < kIndexCount; ++slot)
            p.indexHeadRow[slot] = onlyRowIn(rec.m_nIndexHeadRow[slot],
                                             std::clamp(rec.m_nIndexHeadCount[slot], 0, kMaxRaces), from, to);
        layout.races.push_back(p);
    }
    if (races > 0)
        for (const FollowedCell& f : rec.m_followed)
            if (f.role == FollowRole::Race && f.toRow > f.fromRow)
                layout.runnersWithoutRace =
                    FirstRunnerRow(grid, std::max(f.fromRow, 0), std::min(starts[0], grid.GetRowCount()),
                                   rec.m_nHorseCol, CellBreakText(rec));
    return layout;
}

}  // namespace tessellan
