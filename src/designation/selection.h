// The grid selection as the grid control records it: the number of selected
// cells and the cells of the last mouse press and release ((-1, -1) before any).
#pragma once

namespace tessellan {

struct CellPos {
    int row = -1;
    int col = -1;
    bool operator==(const CellPos& o) const { return row == o.row && col == o.col; }
};

// A press cell and a release cell, as a click or a drag leaves them.
struct CellRange {
    CellPos press;
    CellPos release;
};

class Selection {
public:
    virtual ~Selection() = default;
    virtual int GetSelectedCount() const = 0;
    virtual CellPos GetPressCell() const = 0;
    virtual CellPos GetReleaseCell() const = 0;
};

// A fixed selection, for tests and the batch command.
class FixedSelection : public Selection {
public:
    FixedSelection() = default;
    FixedSelection(int count, CellPos press, CellPos release) : count_(count), press_(press), release_(release) {}
    int GetSelectedCount() const override { return count_; }
    CellPos GetPressCell() const override { return press_; }
    CellPos GetReleaseCell() const override { return release_; }

private:
    int count_ = 0;
    CellPos press_;
    CellPos release_;
};

}  // namespace tessellan
