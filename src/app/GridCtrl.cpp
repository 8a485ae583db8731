#include "GridCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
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
        case Qt::BackgroundRole:
            if (marks_.isEmpty()) return {};
            if (const std::uint32_t roles = MarksAt(row, index.column())) return MarkColor(roles);
            return {};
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

void CGridModel::SetMarks(const std::vector<tessellan::UsedCell>& cells) {
    QHash<quint64, std::uint32_t> marks;
    marks.reserve(static_cast<qsizetype>(cells.size()));
    for (const auto& c : cells) marks.insert(Key(c.row, c.col), c.roles);
    if (marks == marks_) return;
    marks_ = std::move(marks);
    // Only the colours change; the views repaint what they show.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

std::uint32_t CGridModel::MarksAt(int gridRow, int col) const { return marks_.value(Key(gridRow, col), 0); }

QColor CGridModel::RoleColor(std::uint32_t role) {
    using namespace tessellan;
    switch (role) {
        case kRoleDate: return QColor(0xff, 0xe0, 0xb2);
        case kRoleRacecourse: return QColor(0xc8, 0xe6, 0xc9);
        case kRoleKai: return QColor(0xdc, 0xed, 0xc8);
        case kRoleNichi: return QColor(0xf0, 0xf4, 0xc3);
        case kRoleRace: return QColor(0xff, 0xcd, 0xd2);
        case kRoleHorse: return QColor(0xbb, 0xde, 0xfb);
        case kRoleIndex1: return QColor(0xff, 0xf5, 0x9d);
        case kRoleIndex1 << 1: return QColor(0xe1, 0xbe, 0xe7);
        case kRoleIndex1 << 2: return QColor(0xb2, 0xeb, 0xf2);
        case kRoleIndex1 << 3: return QColor(0xff, 0xcc, 0xbc);
        case kRoleIndex1 << 4: return QColor(0xd7, 0xcc, 0xc8);
        default: return {};
    }
}

QColor CGridModel::MarkColor(std::uint32_t roles) {
    using namespace tessellan;
    static const std::uint32_t kOrder[] = {kRoleIndex1,      kRoleIndex1 << 1, kRoleIndex1 << 2, kRoleIndex1 << 3,
                                           kRoleIndex1 << 4, kRoleHorse,       kRoleRace,        kRoleRacecourse,
                                           kRoleKai,         kRoleNichi,       kRoleDate};
    for (std::uint32_t role : kOrder)
        if (roles & role) return RoleColor(role);
    return {};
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
    // Row numbers are grid rows, as the batch command counts them: the column
    // header is row 0, the first data row is row 1. A double click on a row's
    // lower edge fits the row to its texts.
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(verticalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int row) { resizeRowToContents(row); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitRowsInView(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Narrower or wider columns wrap differently: every row is fitted anew.
        if (!fitRows_ || settingWidths_) return;
        fitted_.clear();
        FitRowsInView();
    });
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
    // A new table starts with the default row heights.
    fittedRows_.clear();
    fitted_.clear();
    horizontalHeader()->setVisible(grid_.GetFixedRowCount() > 0);
    ApplyColumnWidths();
    FitRowsInView();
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

void CGridCtrl::SetFitRowHeights(bool on) {
    if (on == fitRows_) return;
    fitRows_ = on;
    if (on) {
        FitRowsInView();
        return;
    }
    const int height = verticalHeader()->defaultSectionSize();
    for (int row : fittedRows_)
        if (row < model_->rowCount()) setRowHeight(row, height);
    fittedRows_.clear();
    fitted_.clear();
}

void CGridCtrl::FitRowsInView() {
    if (!fitRows_) return;
    const int rows = model_->rowCount();
    if (static_cast<int>(fitted_.size()) != rows) fitted_.assign(static_cast<std::size_t>(rows), false);
    // Rows that grow push others out of view; rows that come in are fitted too.
    for (bool grew = true; grew;) {
        grew = false;
        const int first = rowAt(0);
        if (first < 0) return;
        int last = rowAt(viewport()->height() - 1);
        if (last < 0) last = rows - 1;
        for (int row = first; row <= last; ++row) {
            if (fitted_[static_cast<std::size_t>(row)]) continue;
            fitted_[static_cast<std::size_t>(row)] = true;
            fittedRows_.push_back(row);
            const int before = rowHeight(row);
            resizeRowToContents(row);
            if (rowHeight(row) != before) grew = true;
        }
    }
}

bool CGridCtrl::IsClipped(const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return false;
    // The room the cell gives its text: the cell less the item's text margins.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QRect room = visualRect(index).adjusted(margin, 0, -margin, 0);
    const int flags = (wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop;
    const QRect need = fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text);
    return need.width() > room.width() || need.height() > room.height();
}

bool CGridCtrl::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && IsClipped(index))
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport(),
                               visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    if (e->type() == QEvent::Resize) FitRowsInView();
    return QTableView::viewportEvent(e);
}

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
