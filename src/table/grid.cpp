#include "table/grid.h"

namespace tessellan {

namespace {
const std::string kEmpty;
}

const std::string& Grid::GetItemText(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return kEmpty;
    const auto& r = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < r.size() ? r[static_cast<std::size_t>(col)].text : kEmpty;
}

void Grid::SetRowCount(int rows) {
    if (rows < 0) rows = 0;
    rows_.resize(static_cast<std::size_t>(rows));
    rowCount_ = rows;
}

void Grid::SetColumnCount(int cols) {
    if (cols < 0) cols = 0;
    if (cols < colCount_) {
        for (auto& r : rows_)
            if (r.size() > static_cast<std::size_t>(cols)) r.resize(static_cast<std::size_t>(cols));
    }
    widths_.resize(static_cast<std::size_t>(cols), 70);
    colCount_ = cols;
}

Grid::Cell* Grid::CellAt(int row, int col) {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return nullptr;
    auto& r = rows_[static_cast<std::size_t>(row)];
    if (r.size() <= static_cast<std::size_t>(col)) r.resize(static_cast<std::size_t>(col) + 1);
    return &r[static_cast<std::size_t>(col)];
}

bool Grid::SetItemText(int row, int col, std::string text) {
    Cell* c = CellAt(row, col);
    if (!c) return false;
    c->text = std::move(text);
    c->edited = filled_;
    return true;
}

bool Grid::IsItemEdited(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return false;
    const auto& r = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < r.size() && r[static_cast<std::size_t>(col)].edited;
}

void Grid::MarkFilled() {
    for (auto& r : rows_)
        for (Cell& c : r) c.edited = false;
    filled_ = true;
}

std::uint32_t Grid::GetItemFormat(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return 0;
    const auto& r = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < r.size() ? r[static_cast<std::size_t>(col)].format : 0;
}

bool Grid::SetItemFormat(int row, int col, std::uint32_t format) {
    Cell* c = CellAt(row, col);
    if (!c) return false;
    c->format = format;
    return true;
}

int Grid::GetColumnWidth(int col) const {
    return (col >= 0 && col < colCount_) ? widths_[static_cast<std::size_t>(col)] : 0;
}

void Grid::SetColumnWidth(int col, int width) {
    if (col >= 0 && col < colCount_) widths_[static_cast<std::size_t>(col)] = width;
}

}  // namespace tessellan
