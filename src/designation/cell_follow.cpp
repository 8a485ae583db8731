#include "designation/cell_follow.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <vector>

#include "readings/cell_readings.h"
#include "readings/racecourse.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

CellSearchResult ResultOf(const Decision& d, CellPos& found) {
    if (d.kind == Decision::Kind::None) return CellSearchResult::None;
    if (d.kind == Decision::Kind::Ambiguous) return CellSearchResult::Ambiguous;
    found = CellPos{d.cell.row, d.cell.col};
    return CellSearchResult::Found;
}

}  // namespace

namespace {

// Calls visit(col) for the columns of row whose text reads may accept, in
// order, until visit returns false: every column where an empty cell reads,
// else only the cells holding text (a row padded to the widest row of the
// page is not scanned through its padding).
template <class Visit>
void ForEachColumnReading(const GridReader& grid, int row, const CellReads& reads, Visit visit) {
    const int cols = grid.GetColumnCount();
    if (reads(std::string())) {
        for (int col = 0; col < cols; ++col)
            if (!visit(col)) return;
        return;
    }
    for (int col = grid.NextFilledColumn(row, 0); col < cols; col = grid.NextFilledColumn(row, col + 1))
        if (!visit(col)) return;
}

}  // namespace

bool IsTabRow(const GridReader& grid, int row, const CellReads& reads) {
    int n = 0;
    ForEachColumnReading(grid, row, reads, [&](int col) { return !(reads(grid.GetItemText(row, col)) && ++n >= 2); });
    return n >= 2;
}

bool IsHorseNumber(const std::string& t) { return IsHorseNumberText(t); }

// The readings a single cell must pass, as the designations check them.
bool ReadsAsDate(const std::string& t) {
    if (!HasDigit(t)) return false;
    for (std::size_t pos = 0; pos < t.size(); pos += CharLen(t, pos)) {
        std::string_view c = CharAt(t, pos);
        if (c == "/" || c == "年" || c == "月") return HasDigit(std::string_view(t).substr(pos));
    }
    return false;
}
bool ReadsAsCourse(const std::string& t) { return FindCourseName(t) != nullptr; }
bool ReadsAsKai(const std::string& t) {
    std::size_t digit = FirstDigit(t);
    return digit != std::string::npos && FindText(t, "回", digit) != std::string::npos;
}
bool ReadsAsNichi(const std::string& t) { return HasDigit(t) && ContainsText(t, "日"); }
bool ReadsAsRaceNumber(const std::string& t) {
    return HasDigit(t) && (ContainsRaceLetter(t) || !ReadRaceNumberText(t).digits.empty());
}
// What the cells mean beyond those checks: a calendar date, a meeting or day
// number, a race number with its marker.
bool HoldsDate(const std::string& t) {
    DateReading d;
    return FindDate(t, d);
}
bool HoldsKai(const std::string& t) { return !KaiDigits(t).empty(); }
bool HoldsNichi(const std::string& t) { return !NichiDigits(t).empty(); }
bool HoldsRaceNumber(const std::string& t) { return !ReadRaceNumberText(t).digits.empty(); }

extern const char kMsgDateNotFound[] = "日付のセルが見つかりません";
extern const char kMsgCourseNotFound[] = "競馬場のセルが見つかりません";
extern const char kMsgKaiNotFound[] = "回次のセルが見つかりません";
extern const char kMsgNichiNotFound[] = "日次のセルが見つかりません";
extern const char kMsgRaceNotFound[] = "レース番号のセルが見つかりません";
extern const char kMsgHorseNotFound[] = "馬番のセルが見つかりません";

// What the page's title says of the race, as a test of a cell: the cell holds
// the title's date, its one racecourse, or its race number. Null when the
// title says nothing of it.
CellReads TitleDate(const std::string& title) {
    DateReading d;
    if (!FindDate(title, d)) return nullptr;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int thisYear = local.tm_year + 1900;
    return [d, thisYear](const std::string& t) {
        DateReading c;
        return FindDate(t, c) && c.month == d.month && c.day == d.day &&
               (c.year == 0 || d.year == 0 || GregorianYear(c, thisYear) == GregorianYear(d, thisYear));
    };
}
CellReads TitleCourse(const std::string& title) {
    // A title naming two racecourses names the race's by the one written with
    // the race number ("小倉記念 | 中京11R").
    const int code = ReadTitleWitness(title).courseCode;
    const Racecourse* course = RacecourseByCode(code);
    if (!course) return nullptr;
    const char* name = course->name;
    return [name](const std::string& t) {
        const char* found = FindCourseName(t);
        return found && std::string_view(found) == name;
    };
}
CellReads TitleRaceNumber(const std::string& title) {
    const int number = ReadTitleWitness(title).raceNumber;
    if (number <= 0) return nullptr;
    return [number](const std::string& t) {
        const std::string d = ReadRaceNumberText(t).digits;
        return !d.empty() && IntValue(d) == number;
    };
}

CellSearchResult FindCellLike(const GridReader& grid, const CellSearch& search, CellPos& found) {
    const std::string storedShape = CellShape(search.storedText);
    CandidateRanker best;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        bool rowChecked = false, tabRow = false;
        const int cols = grid.GetColumnCount();
        for (int col = grid.NextFilledColumn(row, 0); col < cols; col = grid.NextFilledColumn(row, col + 1)) {
            const std::string& t = grid.GetItemText(row, col);
            if (t.empty() || !search.reads(t)) continue;
            if (!rowChecked) {
                tabRow = IsTabRow(grid, row, search.reads);
                rowChecked = true;
            }
            if (tabRow != search.inTabs) continue;
            const CellPos cell{row, col};
            if (search.accepts && !search.accepts(cell)) continue;
            const int distance = ShapeDistance(t, search.storedText);
            best.Offer({row, col}, distance, CellDistance({row, col}, {search.expected.row, search.expected.col}));
        }
    }
    return ResultOf(best.Decide(TieRule::Refuse), found);
}

CellSearchResult FindNearestCell(const GridReader& grid, CellPos expected, const CellAccepts& isHeader,
                                 CellPos& found) {
    CandidateRanker best;
    const int cols = grid.GetColumnCount();
    for (int row = 1; row < grid.GetRowCount(); ++row)
        for (int col = grid.NextFilledColumn(row, 0); col < cols; col = grid.NextFilledColumn(row, col + 1))
            if (isHeader(CellPos{row, col}))
                best.Offer({row, col}, std::llabs(static_cast<long long>(row) - expected.row),
                           std::llabs(static_cast<long long>(col) - expected.col));
    return ResultOf(best.Decide(TieRule::Refuse), found);
}

CellSearchResult FindTitleTab(const GridReader& grid, int row, const CellReads& isTitleValue, CellPos& found) {
    CandidateRanker best;
    ForEachColumnReading(grid, row, isTitleValue, [&](int col) {
        if (isTitleValue(grid.GetItemText(row, col))) best.Offer({row, col}, 0, 0);
        return true;
    });
    return ResultOf(best.Decide(TieRule::Refuse), found);
}

CellSearchResult FindTitleTabElsewhere(const GridReader& grid, CellPos near, const CellReads& tabReads,
                                       const CellReads& isTitleValue, CellPos& found) {
    auto titleTab = [&](const std::string& t) { return tabReads(t) && isTitleValue(t); };
    CandidateRanker best;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        CellPos tab;
        if (row == near.row || !IsTabRow(grid, row, tabReads) ||
            FindTitleTab(grid, row, titleTab, tab) != CellSearchResult::Found)
            continue;
        best.Offer({tab.row, tab.col}, 0, CellDistance({tab.row, tab.col}, {near.row, near.col}));
    }
    return ResultOf(best.Decide(TieRule::Refuse), found);
}

}  // namespace tessellan
