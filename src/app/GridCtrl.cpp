#include "GridCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

#include "TextConv.h"

using tessellan::CellPos;

namespace {

const QString kCellText = QStringLiteral("text/plain");

// Rows of tab-separated cells; a final line end does not start another row.
QList<QStringList> SplitCells(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    QList<QStringList> rows;
    for (const QString& line : text.split(QLatin1Char('\n'))) rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

}  // namespace

// ---- model ------------------------------------------------------------------

int CGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return std::max(0, grid_.GetRowCount() - FixedRows());
}

int CGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.GetColumnCount();
}

QVariant CGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = GridRow(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return ToQ(grid_.GetItemText(row, index.column()));
        case Qt::TextAlignmentRole:
            // Cells that wrap at word boundaries start at the top; the others
            // are single lines centred vertically.
            if (grid_.GetItemFormat(row, index.column()) & tessellan::kDrawWordBreak)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

bool CGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    if (!grid_.SetItemText(GridRow(index.row()), index.column(), FromQ(value.toString()))) return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool CGridModel::clearItemData(const QModelIndex& index) {
    return setData(index, QString(), Qt::EditRole);
}

QVariant CGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal && FixedRows() > 0) return ToQ(grid_.GetItemText(0, section));
        if (orientation == Qt::Vertical) return GridRow(section);
        return {};
    }
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

QStringList CGridModel::mimeTypes() const { return {kCellText}; }

QMimeData* CGridModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) return nullptr;
    int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
    for (const auto& i : indexes) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    QList<QStringList> cells(bottom - top + 1, QStringList(right - left + 1));
    for (const auto& i : indexes) cells[i.row() - top][i.column() - left] = data(i, Qt::DisplayRole).toString();
    QString text;
    for (const auto& row : cells) text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
}

bool CGridModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const {
    return editable_ && data && data->hasText() && parent.isValid();
}

bool CGridModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                              const QModelIndex& parent) {
    if (action == Qt::IgnoreAction) return true;
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    return PasteText(data->text(), parent.row(), parent.column()) > 0;
}

int CGridModel::PasteText(const QString& text, int modelRow, int col) {
    if (modelRow < 0 || col < 0) return 0;
    const QList<QStringList> rows = SplitCells(text);
    int written = 0, lastRow = modelRow, lastCol = col;
    for (int r = 0; r < rows.size() && modelRow + r < rowCount(); ++r) {
        for (int c = 0; c < rows[r].size() && col + c < columnCount(); ++c) {
            grid_.SetItemText(GridRow(modelRow + r), col + c, FromQ(rows[r][c]));
            lastRow = std::max(lastRow, modelRow + r);
            lastCol = std::max(lastCol, col + c);
            ++written;
        }
    }
    if (written) emit dataChanged(index(modelRow, col), index(lastRow, lastCol), {Qt::DisplayRole, Qt::EditRole});
    return written;
}

// ---- view -------------------------------------------------------------------

CGridCtrl::CGridCtrl(QWidget* parent) : QTableView(parent), model_(new CGridModel(grid_, this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(true);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(false);
    setAcceptDrops(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(8);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!settingWidths_) grid_.SetColumnWidth(col, size);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CGridCtrl::commandStatesChanged);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CGridCtrl::commandStatesChanged);
}

void CGridCtrl::BeginFill() { model_->BeginReset(); }

void CGridCtrl::EndFill() {
    model_->EndReset();
    horizontalHeader()->setVisible(grid_.GetFixedRowCount() > 0);
    ApplyColumnWidths();
}

void CGridCtrl::ApplyColumnWidths() {
    settingWidths_ = true;
    for (int c = 0; c < grid_.GetColumnCount(); ++c) horizontalHeader()->resizeSection(c, grid_.GetColumnWidth(c));
    settingWidths_ = false;
}

CellPos CGridCtrl::CellOf(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return {model_->GridRow(index.row()), index.column()};
}

int CGridCtrl::GetSelectedCount() const {
    int n = 0;
    for (const auto& range : selectionModel()->selection()) n += range.width() * range.height();
    return n;
}

void CGridCtrl::mousePressEvent(QMouseEvent* e) {
    const QModelIndex hit = indexAt(e->position().toPoint());
    const bool left = e->button() == Qt::LeftButton;
    // A drag of cell texts starts only from a press inside the selection
    // without modifiers; any other press selects, by dragging if need be.
    setDragEnabled(dragAndDrop_ && left && hit.isValid() && selectionModel()->isSelected(hit) &&
                   !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)));
    QTableView::mousePressEvent(e);
    if (left && hit.isValid()) {
        leftDown_ = true;
        if (!(e->modifiers() & Qt::ShiftModifier)) press_ = CellOf(currentIndex());
    }
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && leftDown_) {
        leftDown_ = false;
        release_ = CellOf(currentIndex());
    }
    setDragEnabled(false);
}

void CGridCtrl::keyPressEvent(QKeyEvent* e) {
    if (state() != QAbstractItemView::EditingState) {
        if (e == QKeySequence::Copy) { OnEditCopy(); return; }
        if (e == QKeySequence::Cut) { OnEditCut(); return; }
        if (e == QKeySequence::Paste) { OnEditPaste(); return; }
        if (e == QKeySequence::SelectAll) { OnEditSelectAll(); return; }
    }
    QTableView::keyPressEvent(e);
}

QString CGridCtrl::SelectionText() const {
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty()) return {};
    std::unique_ptr<QMimeData> mime(model_->mimeData(sel));
    return mime ? mime->text() : QString();
}

bool CGridCtrl::CanCopy() const { return selectionModel()->hasSelection(); }
bool CGridCtrl::CanCut() const { return model_->IsEditable() && CanCopy(); }
bool CGridCtrl::CanPaste() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return model_->IsEditable() && mime && mime->hasText() && currentIndex().isValid();
}

void CGridCtrl::OnEditCopy() {
    if (!CanCopy()) return;
    QApplication::clipboard()->setText(SelectionText());
}

void CGridCtrl::OnEditCut() {
    if (!CanCut()) return;
    OnEditCopy();
    for (const auto& i : selectionModel()->selectedIndexes()) grid_.SetItemText(model_->GridRow(i.row()), i.column(), {});
    model_->NotifyAllChanged();
}

void CGridCtrl::OnEditPaste() {
    if (!CanPaste()) return;
    // From the top left of the selection, or the focus cell without one.
    QModelIndex at = currentIndex();
    const QItemSelection sel = selectionModel()->selection();
    if (!sel.isEmpty()) {
        int top = INT_MAX, left = INT_MAX;
        for (const auto& r : sel) {
            top = std::min(top, r.top());
            left = std::min(left, r.left());
        }
        at = model_->index(top, left);
    }
    model_->PasteText(QApplication::clipboard()->text(), at.row(), at.column());
}

void CGridCtrl::OnEditSelectAll() { selectAll(); }

void CGridCtrl::ClearCells(const QList<CellPos>& cells) {
    for (const CellPos& c : cells) grid_.SetItemText(c.row, c.col, {});
    model_->NotifyAllChanged();
}

// A move empties the cells it came from before their texts land at the drop
// cell, so that a move onto an overlapping place keeps every text.
void CGridCtrl::startDrag(Qt::DropActions supportedActions) {
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty()) return;
    QMimeData* mime = model_->mimeData(indexes);
    if (!mime) return;
    dragCells_.clear();
    for (const auto& i : indexes) dragCells_.append(CellOf(i));
    dragMovedHere_ = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction done = drag->exec(supportedActions, defaultDropAction());
    if (done == Qt::MoveAction && !dragMovedHere_) ClearCells(dragCells_);
    dragCells_.clear();
}

void CGridCtrl::dropEvent(QDropEvent* e) {
    const QModelIndex target = indexAt(e->position().toPoint());
    if (!target.isValid() || !model_->canDropMimeData(e->mimeData(), e->dropAction(), -1, -1, target)) {
        e->ignore();
        return;
    }
    const bool moveHere = e->source() == this && e->dropAction() == Qt::MoveAction;
    DropCellTexts(e->mimeData()->text(), target, moveHere ? &dragCells_ : nullptr);
    if (moveHere) dragMovedHere_ = true;
    e->acceptProposedAction();
}

int CGridCtrl::DropCellTexts(const QString& text, const QModelIndex& target, const QList<CellPos>* movedFrom) {
    if (movedFrom) ClearCells(*movedFrom);
    return model_->PasteText(text, target.row(), target.column());
}
