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

constexpr int kShapeChars = 256;
// A column away weighs as much as this many rows: rows added or removed above
// a cell are the common change, a column moved is rarer.
constexpr long long kColumnWeight = 64;

std::vector<std::string_view> Chars(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t pos = 0; pos < s.size() && out.size() < kShapeChars; pos += CharLen(s, pos))
        out.push_back(CharAt(s, pos));
    return out;
}

// Ranks candidates by key; Ambiguous when the best key is shared.
struct Best {
    long long key1 = LLONG_MAX, key2 = LLONG_MAX;
    CellPos cell;
    int ties = 0;
    void Offer(long long k1, long long k2, CellPos c) {
        if (k1 < key1 || (k1 == key1 && k2 < key2)) {
            key1 = k1;
            key2 = k2;
            cell = c;
            ties = 1;
        } else if (k1 == key1 && k2 == key2) {
            ++ties;
        }
    }
    CellSearchResult Result(CellPos& found) const {
        if (ties == 0) return CellSearchResult::None;
        if (ties > 1) return CellSearchResult::Ambiguous;
        found = cell;
        return CellSearchResult::Found;
    }
};

long long Far(CellPos a, CellPos b) {
    return std::llabs(static_cast<long long>(a.row) - b.row) +
           kColumnWeight * std::llabs(static_cast<long long>(a.col) - b.col);
}

}  // namespace

std::string CellShape(std::string_view text) { return NormaliseKaiNichiText(text); }

int ShapeDistance(std::string_view a, std::string_view b) {
    const std::string sa = CellShape(a), sb = CellShape(b);
    const auto ca = Chars(sa), cb = Chars(sb);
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

// The first racecourse name of the table that text contains; nullptr when none.
const char* FindCourseName(std::string_view text) {
    const Racecourse* table = Racecourses();
    for (int i = 0; i < kRacecourseCount; ++i)
        if (ContainsText(text, table[i].name)) return table[i].name;
    return nullptr;
}

// A cell holding one horse number, 1 to 18, and nothing else.
bool IsHorseNumber(const std::string& t) {
    if (t.empty() || t.size() > 2) return false;
    for (char c : t)
        if (!IsDigit(c)) return false;
    const int n = IntValue(t);
    return n >= 1 && n <= 18;
}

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
    const Racecourse* table = Racecourses();
    const char* name = nullptr;
    for (int i = 0; i < kRacecourseCount; ++i) {
        if (!ContainsText(title, table[i].name)) continue;
        if (name) return nullptr;  // two racecourses: the title does not say which
        name = table[i].name;
    }
    if (!name) return nullptr;
    return [name](const std::string& t) { return FindCourseName(t) == name; };
}
CellReads TitleRaceNumber(const std::string& title) {
    const std::string digits = ReadRaceNumberText(title).digits;
    if (digits.empty()) return nullptr;
    const int number = IntValue(digits);
    return [number](const std::string& t) {
        const std::string d = ReadRaceNumberText(t).digits;
        return !d.empty() && IntValue(d) == number;
    };
}

CellSearchResult FindCellLike(const GridReader& grid, const CellSearch& search, CellPos& found) {
    const std::string storedShape = CellShape(search.storedText);
    Best best;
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
            best.Offer(distance, Far(cell, search.expected), cell);
        }
    }
    return best.Result(found);
}

CellSearchResult FindNearestCell(const GridReader& grid, CellPos expected, const CellAccepts& isHeader,
                                 CellPos& found) {
    Best best;
    const int cols = grid.GetColumnCount();
    for (int row = 1; row < grid.GetRowCount(); ++row)
        for (int col = grid.NextFilledColumn(row, 0); col < cols; col = grid.NextFilledColumn(row, col + 1))
            if (isHeader(CellPos{row, col}))
                best.Offer(std::llabs(static_cast<long long>(row) - expected.row),
                           std::llabs(static_cast<long long>(col) - expected.col), CellPos{row, col});
    return best.Result(found);
}

CellSearchResult FindInRow(const GridReader& grid, int row, int expectedCol, const CellReads& isHeader,
                           CellPos& found) {
    Best best;
    ForEachColumnReading(grid, row, isHeader, [&](int col) {
        if (isHeader(grid.GetItemText(row, col)))
            best.Offer(std::llabs(static_cast<long long>(col) - expectedCol), 0, CellPos{row, col});
        return true;
    });
    return best.Result(found);
}

CellSearchResult FindTitleTab(const GridReader& grid, int row, const CellReads& isTitleValue, CellPos& found) {
    Best best;
    ForEachColumnReading(grid, row, isTitleValue, [&](int col) {
        if (isTitleValue(grid.GetItemText(row, col))) best.Offer(0, 0, CellPos{row, col});
        return true;
    });
    return best.Result(found);
}

}  // namespace tessellan
