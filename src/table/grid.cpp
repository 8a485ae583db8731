/*
 * Keeps the grid sparse: a row holds a column-sorted vector of kept cells, and a cell not kept
 * reads as the empty text with the format of the row's run. Lookups go through Lower after a range
 * check, and CellAt is the one place that inserts a cell. Texts set before MarkFilled count as the
 * fill, later ones as edits.
 */
#include "table/grid.h"

#include <algorithm>

namespace tessellan {

namespace {
// GetItemText returns a reference, so the empty text has to outlive the call.
const std::string kEmpty;
}

// Needs col at 0 or above. With columns 0, 1 and 4 kept, column 1 is hit directly, while column 3
// is searched for and gives index 2, the cell of column 4; callers therefore compare col before
// using the cell.
std::size_t Grid::Lower(const Row& row, int col) {
    const auto& cells = row.cells;
    // Columns are distinct and ascending, so the cell of column col stands
    // at index col at the latest; in a row without gaps exactly there.
    const std::size_t at = static_cast<std::size_t>(col);
    if (at < cells.size() && cells[at].col == col) return at;
    // At most col kept cells can stand before column col, so the search may stop there.
    const auto end = cells.begin() + static_cast<std::ptrdiff_t>(std::min(at, cells.size()));
    return static_cast<std::size_t>(
        std::lower_bound(cells.begin(), end, col, [](const Cell& c, int v) { return c.col < v; }) -
        cells.begin());
}

const Grid::Cell* Grid::Find(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return nullptr;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    const std::size_t i = Lower(r, col);
    return i < r.cells.size() && r.cells[i].col == col ? &r.cells[i] : nullptr;
}

const std::string& Grid::GetItemText(int row, int col) const {
    const Cell* c = Find(row, col);
    return c ? c->text : kEmpty;
}

int Grid::NextFilledColumn(int row, int col) const {
    if (col < 0) col = 0;
    if (row < 0 || row >= rowCount_ || col >= colCount_) return colCount_;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    // A kept cell may have been emptied, or hold just a format, so its text is tested too.
    for (std::size_t i = Lower(r, col); i < r.cells.size() && r.cells[i].col < colCount_; ++i)
        if (!r.cells[i].text.empty()) return r.cells[i].col;
    return colCount_;
}

void Grid::SetRowCount(int rows) {
    if (rows < 0) rows = 0;
    rows_.resize(static_cast<std::size_t>(rows));
    rowCount_ = rows;
}

void Grid::SetColumnCount(int cols) {
    if (cols < 0) cols = 0;
    if (cols < colCount_) {
        for (Row& r : rows_) {
            r.cells.erase(r.cells.begin() + static_cast<std::ptrdiff_t>(Lower(r, cols)), r.cells.end());
            // Without this, columns added again later would show the old run's format.
            r.formatEnd = std::min(r.formatEnd, cols);
        }
    }
    // New columns start 70 wide; the remaining ones keep their width.
    widths_.resize(static_cast<std::size_t>(cols), 70);
    colCount_ = cols;
}

Grid::Cell* Grid::CellAt(int row, int col) {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return nullptr;
    Row& r = rows_[static_cast<std::size_t>(row)];
    const std::size_t i = Lower(r, col);
    if (i < r.cells.size() && r.cells[i].col == col) return &r.cells[i];
    // Starting from the run's format keeps the cell's format unchanged by the insertion. Inserting
    // shifts or reallocates the row's cells, so cell pointers taken earlier no longer hold.
    return &*r.cells.insert(r.cells.begin() + static_cast<std::ptrdiff_t>(i), Cell{col, {}, BlankFormat(r, col)});
}

bool Grid::SetItemText(int row, int col, std::string text) {
    if (text.empty()) {
        // An empty text is what a cell not kept reads: only a kept cell changes.
        if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return false;
        Row& r = rows_[static_cast<std::size_t>(row)];
        const std::size_t i = Lower(r, col);
        if (i < r.cells.size() && r.cells[i].col == col && !r.cells[i].text.empty()) {
            r.cells[i].text.clear();
            r.cells[i].edited = filled_;
        }
        return true;
    }
    Cell* c = CellAt(row, col);
    if (!c) return false;
    c->text = std::move(text);
    c->edited = filled_;
    return true;
}

bool Grid::IsItemEdited(int row, int col) const {
    const Cell* c = Find(row, col);
    return c && c->edited;
}

bool Grid::RestoreItem(int row, int col, std::string text, bool edited) {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return false;
    // An empty text with the edited mark still needs a kept cell, as the mark is stored there.
    if (text.empty() && !edited) {
        // An untouched empty cell: a kept one is emptied and unmarked.
        Row& r = rows_[static_cast<std::size_t>(row)];
        const std::size_t i = Lower(r, col);
        if (i < r.cells.size() && r.cells[i].col == col) {
            r.cells[i].text.clear();
            r.cells[i].edited = false;
        }
        return true;
    }
    Cell* c = CellAt(row, col);
    c->text = std::move(text);
    c->edited = edited;
    return true;
}

// Filling the grid again needs another call, since texts set after the first one are marked
// edited.
void Grid::MarkFilled() {
    for (Row& r : rows_)
        for (Cell& c : r.cells) c.edited = false;
    filled_ = true;
}

std::uint32_t Grid::GetItemFormat(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return 0;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    const std::size_t i = Lower(r, col);
    return i < r.cells.size() && r.cells[i].col == col ? r.cells[i].format : BlankFormat(r, col);
}

bool Grid::SetItemFormat(int row, int col, std::uint32_t format) {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return false;
    Row& r = rows_[static_cast<std::size_t>(row)];
    const std::size_t i = Lower(r, col);
    const bool kept = i < r.cells.size() && r.cells[i].col == col;
    // The next column of a row's run of one format extends the run.
    if (col == r.formatEnd && (r.formatEnd == 0 || r.formatFill == format)) {
        r.formatFill = format;
        ++r.formatEnd;
        // A kept cell reads its own format, not the run's.
        if (kept) r.cells[i].format = format;
        return true;
    }
    if (!kept && BlankFormat(r, col) == format) return true;
    // The range was checked above, so CellAt does not return null here.
    CellAt(row, col)->format = format;
    return true;
}

int Grid::GetColumnWidth(int col) const {
    return (col >= 0 && col < colCount_) ? widths_[static_cast<std::size_t>(col)] : 0;
}

void Grid::SetColumnWidth(int col, int width) {
    if (col >= 0 && col < colCount_) widths_[static_cast<std::size_t>(col)] = width;
}

}  // namespace tessellan
