/*
 * Finds a cell again in a grid whose layout may have shifted since its position was stored. Each
 * search offers its candidates to a Best, which keeps the lowest key and counts ties, so a search
 * answers Found, None or Ambiguous instead of picking one of several equals. The searches differ
 * in what they rank by: likeness of text and then distance, distance alone, or nothing but being
 * the only match.
 */
#include "settings/cell_follow.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "project/cell_readings.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

// Bounds the work of ShapeDistance to 256 * 256 steps; characters past this count do not affect
// the distance.
constexpr int kShapeChars = 256;
// A column away weighs as much as this many rows: rows added or removed above
// a cell are the common change, a column moved is rarer.
constexpr long long kColumnWeight = 64;

// Splits by character, not byte, so that a changed kanji costs one edit. The views point into s,
// which must outlive them.
std::vector<std::string_view> Chars(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t pos = 0; pos < s.size() && out.size() < kShapeChars; pos += CharLen(s, pos))
        out.push_back(s.substr(pos, CharLen(s, pos)));
    return out;
}

// Ranks candidates by key; Ambiguous when the best key is shared.
struct Best {
    long long key1 = LLONG_MAX, key2 = LLONG_MAX;
    CellPos cell;
    int ties = 0;
    // key2 counts only when key1 is equal. A better candidate resets the ties to 1, so ties among
    // beaten candidates are forgotten.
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
    // found is written only on Found; otherwise the caller's value stays.
    CellSearchResult Result(CellPos& found) const {
        if (ties == 0) return CellSearchResult::None;
        if (ties > 1) return CellSearchResult::Ambiguous;
        found = cell;
        return CellSearchResult::Found;
    }
};

// Three rows down and one column across make 3 + 64 = 67, farther than 66 rows in the same column.
long long Far(CellPos a, CellPos b) {
    return std::llabs(static_cast<long long>(a.row) - b.row) +
           kColumnWeight * std::llabs(static_cast<long long>(a.col) - b.col);
}

}  // namespace

std::string CellShape(std::string_view text) { return NormaliseKaiNichiText(text); }

int ShapeDistance(std::string_view a, std::string_view b) {
    // The shapes are held in named strings because the character lists below are views into them.
    const std::string sa = CellShape(a), sb = CellShape(b);
    const auto ca = Chars(sa), cb = Chars(sb);
    // Edit distance with two rows of the table. "11R" and "5R" both reduce to "R" and are at
    // distance 0.
    std::vector<int> prev(cb.size() + 1), cur(cb.size() + 1);
    for (std::size_t j = 0; j <= cb.size(); ++j) prev[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= ca.size(); ++i) {
        cur[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= cb.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca[i - 1] == cb[j - 1] ? 0 : 1)});
        // The row just filled becomes prev, so the result is read from prev, also when a has no
        // characters and the loop never ran.
        std::swap(prev, cur);
    }
    return prev[cb.size()];
}

// Two cells that read make a tab row, and the scan stops at the second.
bool IsTabRow(const GridReader& grid, int row, const CellReads& reads) {
    int n = 0;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        if (reads(grid.GetItemText(row, col)) && ++n >= 2) return true;
    return false;
}

CellSearchResult FindCellLike(const GridReader& grid, const CellSearch& search, CellPos& found) {
    const std::string storedShape = CellShape(search.storedText);
    Best best;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        bool rowChecked = false, tabRow = false;
        for (int col = 0; col < grid.GetColumnCount(); ++col) {
            const std::string& t = grid.GetItemText(row, col);
            if (t.empty() || !search.reads(t)) continue;
            // The row is classed once, and only when it has a cell that reads, as IsTabRow scans
            // the whole row.
            if (!rowChecked) {
                tabRow = IsTabRow(grid, row, search.reads);
                rowChecked = true;
            }
            if (tabRow != search.inTabs) continue;
            const CellPos cell{row, col};
            if (search.accepts && !search.accepts(cell)) continue;
            const int distance = ShapeDistance(t, search.storedText);
            // Likeness decides first; distance from the expected place only separates cells
            // equally alike.
            best.Offer(distance, Far(cell, search.expected), cell);
        }
    }
    return best.Result(found);
}

// Rows come strictly before columns here, unlike in Far: from row 10, a header in row 11 beats one
// in row 12 however far its column is. Headers equally far on both sides are Ambiguous.
CellSearchResult FindNearestCell(const GridReader& grid, CellPos expected, const CellAccepts& isHeader,
                                 CellPos& found) {
    Best best;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            if (isHeader(CellPos{row, col}))
                best.Offer(std::llabs(static_cast<long long>(row) - expected.row),
                           std::llabs(static_cast<long long>(col) - expected.col), CellPos{row, col});
    return best.Result(found);
}

// Matches one column left and one column right of expectedCol tie, giving Ambiguous.
CellSearchResult FindInRow(const GridReader& grid, int row, int expectedCol, const CellReads& isHeader,
                           CellPos& found) {
    Best best;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        if (isHeader(grid.GetItemText(row, col)))
            best.Offer(std::llabs(static_cast<long long>(col) - expectedCol), 0, CellPos{row, col});
    return best.Result(found);
}

CellSearchResult FindTitleTab(const GridReader& grid, int row, const CellReads& isTitleValue, CellPos& found) {
    Best best;
    // Equal keys make any second match a tie, so a title is found only when it is the single one
    // in the row.
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        if (isTitleValue(grid.GetItemText(row, col))) best.Offer(0, 0, CellPos{row, col});
    return best.Result(found);
}

}  // namespace tessellan
