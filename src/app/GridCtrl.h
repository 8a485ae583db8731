// The grid control of the CSV list view: a table view over the program's own
// Grid cell store. Row 0 of the Grid is its fixed header row and is shown as
// the column header; data rows 1.. are the table's rows. Texts are converted
// from code page 932 only when a cell is painted or asked for.
//
// Cells the project uses can be marked: each marked cell is painted in the
// colour of its role (date, racecourse, race, horse, index 1-5 ...). The marks
// are a hash by cell, looked up only for the cells being painted.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>
#include <QSet>
#include <QTableView>
#include <QUndoStack>
#include <vector>

#include "output/used_cells.h"
#include "designation/selection.h"
#include "table/grid.h"

class CGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CGridModel(tessellan::Grid& grid, QObject* parent = nullptr) : QAbstractTableModel(parent), grid_(grid) {}

    // Grid row of a table row and back.
    int GridRow(int modelRow) const { return modelRow + FixedRows(); }
    int ModelRow(int gridRow) const { return gridRow - FixedRows(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool clearItemData(const QModelIndex& index) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drag and drop of cell texts: tab-separated rows, as on the clipboard.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    void SetEditable(bool on) { editable_ = on; }
    bool IsEditable() const { return editable_; }
    void BeginReset() { beginResetModel(); }
    // Every cell may have changed (the Grid was written directly).
    void NotifyAllChanged() {
        if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    void EndReset() { endResetModel(); }

    // Writes tab-separated text into the cells from (row, col) on; cells past
    // the grid's end are left out. Returns the number of cells written.
    int PasteText(const QString& text, int modelRow, int col);

    // A cell as it stood: its text and whether the user had changed it.
    struct CellState {
        int row;
        int col;
        std::string text;
        bool edited;
        bool operator==(const CellState& o) const {
            return row == o.row && col == o.col && text == o.text && edited == o.edited;
        }
    };
    // The user's changes of cells go as steps onto stack (none: not kept).
    // Every write between BeginEdit and the matching EndEdit is one step;
    // a step that changed nothing is dropped.
    void SetUndoStack(QUndoStack* stack) { undo_ = stack; }
    void BeginEdit();
    void EndEdit();
    // Writes a cell's text as the user's change (kept for undo while an edit is open).
    void WriteCell(int gridRow, int col, std::string text);
    // Puts cells back as they stood (undo and redo).
    void RestoreCells(const std::vector<CellState>& cells);

    // The marked cells (grid coordinates) and their roles (CellRole bits);
    // an empty list removes every mark.
    void SetMarks(const std::vector<tessellan::UsedCell>& cells);
    std::uint32_t MarksAt(int gridRow, int col) const;
    bool HasMarks() const { return !marks_.isEmpty(); }
    // The colour of a single role bit, and of a cell holding several roles
    // (the first of index, horse, race, racecourse, meeting, day, date).
    static QColor RoleColor(std::uint32_t role);
    static QColor MarkColor(std::uint32_t roles);
    // The colours of every role of a cell, in role order (its stripes).
    static QList<QColor> RoleColors(std::uint32_t roles);

private:
    int FixedRows() const { return grid_.GetFixedRowCount() > 0 ? 1 : 0; }
    static quint64 Key(int gridRow, int col) {
        return (static_cast<quint64>(static_cast<quint32>(gridRow)) << 32) | static_cast<quint32>(col);
    }

    CellState StateOf(int gridRow, int col) const {
        return {gridRow, col, grid_.GetItemText(gridRow, col), grid_.IsItemEdited(gridRow, col)};
    }

    tessellan::Grid& grid_;
    bool editable_ = false;
    QHash<quint64, std::uint32_t> marks_;
    QUndoStack* undo_ = nullptr;
    // The open edit: its depth, and the cells it wrote as they stood before.
    int editDepth_ = 0;
    std::vector<CellState> editBefore_;
    QSet<quint64> editCells_;
};

// Paints the cells: a marked cell in stripes of its roles' colours, kept
// visible under the selection (drawn as a frame over it); wrapped text that
// is cut off below ends in an ellipsis on the last line that fits.
class CGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Whether text wrapped to room's width fits its height; when not, lines
    // gets the lines that fit, the last one elided.
    static bool FitsIn(const QFont& font, QString text, const QRect& room, QStringList& lines);
};

class CGridCtrl : public QTableView, public tessellan::Selection {
    Q_OBJECT
public:
    explicit CGridCtrl(QWidget* parent = nullptr);

    tessellan::Grid& GetGrid() { return grid_; }
    const tessellan::Grid& GetGrid() const { return grid_; }
    CGridModel* Model() const { return model_; }

    // A fill changes the Grid between these two calls.
    void BeginFill();
    void EndFill();

    void SetEditable(bool on) { model_->SetEditable(on); }
    void EnableDragAndDrop(bool on) { dragAndDrop_ = on; }

    // Selection, as the designations read it (grid coordinates).
    int GetSelectedCount() const override;
    tessellan::CellPos GetPressCell() const override { return press_; }
    tessellan::CellPos GetReleaseCell() const override { return release_; }

    // The table cell of a grid cell, for tests and for scrolling to it.
    QModelIndex IndexOf(int gridRow, int col) const { return model_->index(model_->ModelRow(gridRow), col); }

    // Clipboard commands on the selection.
    bool CanCopy() const;
    bool CanCut() const;
    bool CanPaste() const;
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();
    // Undo and redo of the user's changes of cells (typed, cut, pasted,
    // dropped), any number of steps back, until the grid is filled anew.
    bool CanUndo() const { return undo_.canUndo(); }
    bool CanRedo() const { return undo_.canRedo(); }
    void OnEditUndo();
    void OnEditRedo();
    QUndoStack& UndoStack() { return undo_; }

    // Cell texts dropped at target. A move from this grid first empties the
    // cells the texts came from (movedFrom), so that a move onto an
    // overlapping place keeps every text. Returns the number of cells written.
    int DropCellTexts(const QString& text, const QModelIndex& target, const QList<tessellan::CellPos>* movedFrom);

    // The selected cells as tab-separated rows: the rectangle around the
    // selection, cells outside the selection empty.
    QString SelectionText() const;

    // Marks the cells the project uses (see CGridModel::SetMarks).
    void SetCellMarks(const std::vector<tessellan::UsedCell>& cells) { model_->SetMarks(cells); }
    // "行の高さを自動調整": while on, every row is made as high as its wrapped
    // texts need when it comes into view (fitting all rows of a large table
    // at once would take seconds); off puts the fitted rows back.
    void SetFitRowHeights(bool on);
    // Whether a cell's text does not fit in the cell as it is shown.
    bool IsClipped(const QModelIndex& index) const;

signals:
    // The selection, the clipboard-related or the undo states changed.
    void commandStatesChanged();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent* e) override;
    // A tool tip shows the whole text of a cell whose text is cut off.
    bool viewportEvent(QEvent* e) override;

private:
    tessellan::CellPos CellOf(const QModelIndex& index) const;
    void ClearCells(const QList<tessellan::CellPos>& cells);
    void ApplyColumnWidths();
    // Fits the rows in view that have not been fitted yet.
    void FitRowsInView();

    tessellan::Grid grid_;
    QUndoStack undo_;
    CGridModel* model_;
    bool dragAndDrop_ = false;
    bool settingWidths_ = false;
    bool fitRows_ = false;
    // The rows fitted while fitting is on (table rows), and each one's flag.
    std::vector<int> fittedRows_;
    std::vector<bool> fitted_;
    bool leftDown_ = false;
    // The cells a drag from this grid carries, and whether a move within the
    // grid has already emptied them.
    QList<tessellan::CellPos> dragCells_;
    bool dragMovedHere_ = false;
    tessellan::CellPos press_;
    tessellan::CellPos release_;
};
