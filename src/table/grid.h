// The cell store behind the CSV grid: what the grid control shows and edits, and
// what designations and Execute read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessellan {

// Read access to a grid: row 0 is the fixed header row, data rows start at 1,
// columns at 0. A cell outside the grid reads as the empty text.
class GridReader {
public:
    virtual ~GridReader() = default;
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual const std::string& GetItemText(int row, int col) const = 0;
    // The first column at or after col whose text in row may be other than
    // empty; GetColumnCount() when there is none. Scans that skip empty cells
    // go through this, so that they take time in proportion to the cells
    // that hold text, not to the rows times the widest row.
    virtual int NextFilledColumn(int /*row*/, int col) const {
        const int cols = GetColumnCount();
        return col < 0 ? 0 : col < cols ? col : cols;
    }
    // Whether the user changed the cell (typed into it, cut or pasted it)
    // since the grid was filled from its CSV text.
    virtual bool IsItemEdited(int, int) const { return false; }
};

// Draw format flag of a cell that wraps its text at word boundaries.
constexpr std::uint32_t kDrawWordBreak = 0x10;

class Grid : public GridReader {
public:
    int GetRowCount() const override { return rowCount_; }
    int GetColumnCount() const override { return colCount_; }
    const std::string& GetItemText(int row, int col) const override;
    int NextFilledColumn(int row, int col) const override;

    // Counts: existing cells are kept when a count grows, cells outside are
    // dropped when it shrinks. Negative counts read as 0.
    void SetRowCount(int rows);
    void SetColumnCount(int cols);
    int GetFixedRowCount() const { return fixedRows_; }
    int GetFixedColumnCount() const { return fixedCols_; }
    void SetFixedRowCount(int n) { fixedRows_ = n < 0 ? 0 : n; }
    void SetFixedColumnCount(int n) { fixedCols_ = n < 0 ? 0 : n; }

    // Cell text and draw format; a cell outside the grid is not set (returns false).
    // Once the grid is marked filled, setting a text marks the cell edited.
    bool SetItemText(int row, int col, std::string text);
    bool IsItemEdited(int row, int col) const override;
    // Puts a cell back as it stood, its text and its edited mark both (the
    // window's undo and redo); false outside the grid.
    bool RestoreItem(int row, int col, std::string text, bool edited);
    // The grid holds its page as filled: no cell edited, later texts are edits
    // (the fill from CSV text ends with it).
    void MarkFilled();
    std::uint32_t GetItemFormat(int row, int col) const;
    bool SetItemFormat(int row, int col, std::uint32_t format);

    int GetColumnWidth(int col) const;
    void SetColumnWidth(int col, int width);

private:
    // A cell that differs from an empty one: its column, text and format.
    struct Cell {
        int col;
        std::string text;
        std::uint32_t format = 0;
        bool edited = false;
    };
    // A row keeps only its cells that differ from empty ones, in column
    // order: a row padded to the widest row of the page takes the memory of
    // its own cells. The empty cells of columns below formatEnd have the
    // format formatFill (the fill sets every field it reads to the same
    // format), those beyond it none.
    struct Row {
        std::vector<Cell> cells;
        int formatEnd = 0;
        std::uint32_t formatFill = 0;
    };
    // The index in row.cells of the first cell at or after col.
    static std::size_t Lower(const Row& row, int col);
    const Cell* Find(int row, int col) const;
    // The cell of (row, col), added when absent; null outside the grid.
    Cell* CellAt(int row, int col);
    std::uint32_t BlankFormat(const Row& row, int col) const {
        return col < row.formatEnd ? row.formatFill : 0;
    }

    bool filled_ = false;
    int rowCount_ = 0;
    int colCount_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    std::vector<Row> rows_;
    std::vector<int> widths_;
};

}  // namespace tessellan
