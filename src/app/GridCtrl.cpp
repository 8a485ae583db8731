/*
 * Shows and edits a text grid in a table view. CGridModel translates between view rows, which
 * leave out the fixed header rows, and grid rows, which the marks, undo states and cell positions
 * use. Changes to cell texts go through BeginEdit, WriteCell and EndEdit, and the outermost
 * EndEdit puts one step on the undo stack; undo and redo write the saved states back directly.
 * CGridDelegate paints role colours and shortened texts, while CGridCtrl handles keys, clipboard,
 * dragging and row heights. A new table is filled between BeginFill and EndFill, which reset the
 * model and everything remembered about the old rows.
 */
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
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

#include "QtText.h"

using tessellan::CellPos;

namespace {

const QString kCellText = QStringLiteral("text/plain");

// Rows of tab-separated cells; a final line end does not start another row.
QList<QStringList> SplitCells(QString text) {
    // "a\tb\r\nc\n" gives the rows {a, b} and {c}. CR LF is reduced first, so that one chop
    // removes either kind of final line end. Empty text still gives one row with one empty cell,
    // so pasting it empties the target cell.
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
    // The floor of 0 covers a grid that has no rows although a header row is set.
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
            // Display and edit share one text, so the editor opens with what the cell shows.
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

// An edit of one cell is its own undo step, unless an edit is already open around it, in which
// case it joins that one. False means that nothing was written.
bool CGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int row = GridRow(index.row());
    if (row >= grid_.GetRowCount() || index.column() >= grid_.GetColumnCount()) return false;
    BeginEdit();
    WriteCell(row, index.column(), FromQ(value.toString()));
    EndEdit();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool CGridModel::clearItemData(const QModelIndex& index) {
    // Going through setData makes clearing undoable and notifies the views; the base class would
    // clear nothing.
    return setData(index, QString(), Qt::EditRole);
}

QVariant CGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole) {
        // The column titles are the texts of grid row 0, which rowCount leaves out.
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

// Builds the smallest rectangle around the cells, with empty texts where a cell was not selected.
// With "a" at row 0, column 0 and "b" at row 1, column 2 the text is "a\t\t\n\t\tb\n". The caller
// owns the returned object, which is null for an empty list.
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
    // Qt passes the cell as parent for a drop onto it. A drop beside the cells has no valid parent
    // and is refused.
    return editable_ && data && data->hasText() && parent.isValid();
}

bool CGridModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                              const QModelIndex& parent) {
    // Qt's convention: an ignored action counts as handled, with nothing written.
    if (action == Qt::IgnoreAction) return true;
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    return PasteText(data->text(), parent.row(), parent.column()) > 0;
}

// Writes the block with its top left at the given cell and cuts off what reaches past the last row
// or column; the table never grows. A block of 3 rows by 2 columns pasted on the last row writes
// its first row only and returns 2, if both columns exist.
int CGridModel::PasteText(const QString& text, int modelRow, int col) {
    if (modelRow < 0 || col < 0) return 0;
    const QList<QStringList> rows = SplitCells(text);
    int written = 0, lastRow = modelRow, lastCol = col;
    BeginEdit();
    for (int r = 0; r < rows.size() && modelRow + r < rowCount(); ++r) {
        for (int c = 0; c < rows[r].size() && col + c < columnCount(); ++c) {
            WriteCell(GridRow(modelRow + r), col + c, FromQ(rows[r][c]));
            // Rows of the text may differ in length, so the far corner of the changed area is
            // tracked cell by cell.
            lastRow = std::max(lastRow, modelRow + r);
            lastCol = std::max(lastCol, col + c);
            ++written;
        }
    }
    EndEdit();
    if (written) emit dataChanged(index(modelRow, col), index(lastRow, lastCol), {Qt::DisplayRole, Qt::EditRole});
    return written;
}

// A step of undo: the cells an edit wrote, as they stood before and after it.
class CGridEditCommand : public QUndoCommand {
public:
    // before and after hold the same cells in the same order, so either list alone is enough to
    // set the grid to that side of the edit.
    CGridEditCommand(CGridModel& model, std::vector<CGridModel::CellState> before,
                     std::vector<CGridModel::CellState> after)
        : model_(model), before_(std::move(before)), after_(std::move(after)) {}
    void undo() override { model_.RestoreCells(before_); }
    // The edit has been made when the step is pushed: only a later redo writes.
    void redo() override {
        if (pushed_) model_.RestoreCells(after_);
        pushed_ = true;
    }

private:
    CGridModel& model_;
    std::vector<CGridModel::CellState> before_;
    std::vector<CGridModel::CellState> after_;
    bool pushed_ = false;
};

// Edits nest, and only the outermost call starts a new record. Every call needs its EndEdit, or
// later edits would run on into the same step.
void CGridModel::BeginEdit() {
    if (editDepth_++ > 0) return;
    editBefore_.clear();
    editCells_.clear();
}

void CGridModel::WriteCell(int gridRow, int col, std::string text) {
    // Only the first write to a cell within an edit saves its state. If a cell with "7" is emptied
    // and then gets "9", the step holds "7" as before and "9" as after. Without an open edit or an
    // undo stack the text is written unrecorded. WriteCell sends no signal, so the caller has to
    // notify the views.
    if (editDepth_ > 0 && undo_ && !editCells_.contains(Key(gridRow, col)) && gridRow < grid_.GetRowCount() &&
        col < grid_.GetColumnCount()) {
        editCells_.insert(Key(gridRow, col));
        editBefore_.push_back(StateOf(gridRow, col));
    }
    grid_.SetItemText(gridRow, col, std::move(text));
}

void CGridModel::EndEdit() {
    // An inner end only lowers the depth; an end without a beginning is ignored.
    if (editDepth_ == 0 || --editDepth_ > 0) return;
    std::vector<CellState> before = std::move(editBefore_);
    editBefore_.clear();
    editCells_.clear();
    if (!undo_ || before.empty()) return;
    // The states after the edit are read only now, when a cell written several times has its final
    // text.
    std::vector<CellState> after;
    after.reserve(before.size());
    for (const CellState& c : before) after.push_back(StateOf(c.row, c.col));
    // An edit that left its cells as they were makes no undo step.
    if (after == before) return;
    undo_->push(new CGridEditCommand(*this, std::move(before), std::move(after)));
}

// Writes with RestoreItem and not with WriteCell, so undo and redo record no steps of their own,
// and the edited flag comes back along with the text.
void CGridModel::RestoreCells(const std::vector<CellState>& cells) {
    if (cells.empty()) return;
    int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
    for (const CellState& c : cells) {
        grid_.RestoreItem(c.row, c.col, c.text, c.edited);
        top = std::min(top, ModelRow(c.row));
        bottom = std::max(bottom, ModelRow(c.row));
        left = std::min(left, c.col);
        right = std::max(right, c.col);
    }
    // One signal covers the rectangle around the restored cells, including cells in it that did
    // not change.
    emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole, Qt::EditRole});
}

void CGridModel::SetMarks(const std::vector<tessellan::UsedCell>& cells) {
    QHash<quint64, std::uint32_t> marks;
    marks.reserve(static_cast<qsizetype>(cells.size()));
    // The rows are grid rows. If a cell is listed twice, the roles of the later entry replace the
    // earlier ones.
    for (const auto& c : cells) marks.insert(Key(c.row, c.col), c.roles);
    // The same marks again cause no repaint.
    if (marks == marks_) return;
    marks_ = std::move(marks);
    // Only the colours change; the views repaint what they show.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

std::uint32_t CGridModel::MarksAt(int gridRow, int col) const { return marks_.value(Key(gridRow, col), 0); }

// Light colours, black text stays readable on each, chosen so that every two
// stay apart also as people with red-green or blue-yellow colour blindness see
// them.
QColor CGridModel::RoleColor(std::uint32_t role) {
    using namespace tessellan;
    // Expects exactly one role bit. A combination of bits matches no case and gives an invalid
    // colour; MarkColor and RoleColors take combinations.
    switch (role) {
        case kRoleDate: return QColor(0xe0, 0xa0, 0x60);
        case kRoleRacecourse: return QColor(0x90, 0xd0, 0xf0);
        case kRoleKai: return QColor(0x70, 0xc0, 0x90);
        case kRoleNichi: return QColor(0xf0, 0xf0, 0x80);
        case kRoleRace: return QColor(0x70, 0xb0, 0xf0);
        case kRoleHorse: return QColor(0xc0, 0xa0, 0xc0);
        case kRoleIndex1: return QColor(0xe0, 0xd0, 0x60);
        case kRoleIndex1 << 1: return QColor(0xb0, 0xd0, 0xc0);
        case kRoleIndex1 << 2: return QColor(0x60, 0xe0, 0x80);
        case kRoleIndex1 << 3: return QColor(0xd0, 0xe0, 0xa0);
        case kRoleIndex1 << 4: return QColor(0xd0, 0xf0, 0xe0);
        default: return {};
    }
}

// Goes up bit by bit to the fifth index role, so the colours come in the order of the bits
// whatever the cell.
QList<QColor> CGridModel::RoleColors(std::uint32_t roles) {
    QList<QColor> colors;
    for (std::uint32_t role = 1; role <= (tessellan::kRoleIndex1 << 4); role <<= 1)
        if (roles & role) colors.append(RoleColor(role));
    return colors;
}

QColor CGridModel::MarkColor(std::uint32_t roles) {
    using namespace tessellan;
    // The single colour for a cell with several roles is that of the first match here: a cell that
    // is both horse and date gets the horse colour. The painted stripes do not depend on this
    // order.
    static const std::uint32_t kOrder[] = {kRoleIndex1,      kRoleIndex1 << 1, kRoleIndex1 << 2, kRoleIndex1 << 3,
                                           kRoleIndex1 << 4, kRoleHorse,       kRoleRace,        kRoleRacecourse,
                                           kRoleKai,         kRoleNichi,       kRoleDate};
    for (std::uint32_t role : kOrder)
        if (roles & role) return RoleColor(role);
    return {};
}

// ---- painting ---------------------------------------------------------------

void CGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const auto* model = static_cast<const CGridModel*>(index.model());
    // The model is cast without a check, so the delegate must sit directly on a CGridModel, with
    // no proxy between.
    const std::uint32_t roles = model->HasMarks() ? model->MarksAt(model->GridRow(index.row()), index.column()) : 0;
    // Read now, because the selected state is taken out of opt for marked cells and the frame at
    // the end still needs it.
    const bool selected = opt.state & QStyle::State_Selected;
    if (roles) {
        // One stripe per role, side by side, so that a cell with several roles
        // shows each of them.
        const QList<QColor> colors = CGridModel::RoleColors(roles);
        const QRect r = opt.rect;
        // Each stripe ends where the next begins, so rounding leaves no gap: a width of 100 with
        // three roles splits at 33 and 66 and ends at 100.
        for (int i = 0; i < colors.size(); ++i) {
            const int x0 = r.left() + r.width() * i / colors.size();
            const int x1 = r.left() + r.width() * (i + 1) / colors.size();
            painter->fillRect(QRect(x0, r.top(), x1 - x0, r.height()), colors[i]);
        }
        // initStyleOption has put the mark colour in this brush; left there, the style would paint
        // it over the stripes.
        opt.backgroundBrush = Qt::NoBrush;
        // A selected marked cell keeps its colours under a frame.
        opt.state &= ~QStyle::State_Selected;
    }
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const QString text = opt.text;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // The style keeps this margin on both sides of the text, so room is the width that wrapping
    // really has.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect room = textRect.adjusted(margin, 0, -margin, 0);
    const bool wraps = opt.features & QStyleOptionViewItem::WrapText;
    QStringList lines;
    if (wraps && !text.isEmpty() && !FitsIn(opt.font, text, room, lines)) {
        // Wrapped text cut off below: the lines that fit, the last one ending
        // in an ellipsis, instead of a line cut through the middle.
        opt.text.clear();
        // With its text emptied the item still gets its background, selection and focus from the
        // style; the lines are then drawn by hand on top.
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        // A marked cell has lost its selected state above, so its text keeps the normal colour on
        // the stripes.
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // The same line spacing as in FitsIn, which counted the lines that have room.
        const int lineHeight = opt.fontMetrics.lineSpacing();
        for (int i = 0; i < lines.size(); ++i)
            painter->drawText(QRect(room.left(), room.top() + i * lineHeight, room.width(), lineHeight),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
        painter->restore();
    } else {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }
    if (roles && selected) {
        painter->save();
        painter->setPen(QPen(opt.palette.color(QPalette::Highlight), 2));
        // The pen is 2 wide and centred on the rectangle, so an inset of 1 keeps the whole frame
        // inside the cell.
        painter->drawRect(QRectF(opt.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

// Lays the text out in the width of room and returns true when all its lines fit the height; lines
// is then empty. Otherwise lines holds what can be shown.
bool CGridDelegate::FitsIn(const QFont& font, QString text, const QRect& room, QStringList& lines) {
    lines.clear();
    const QFontMetrics fm(font);
    // Line breaks inside the cell break lines, as the item views draw them.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const int lineHeight = fm.lineSpacing();
    // A height of 40 with a line spacing of 17 has room for 2 lines. At least one line counts as
    // fitting, however low the row is.
    const int fitting = std::max(1, room.height() / std::max(1, lineHeight));
    QTextLayout layout(text);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line takes its share of the text only when its width is set, so this comes before
        // its start and length are read.
        line.setLineWidth(room.width());
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    if (spans.size() <= fitting) return true;
    for (int i = 0; i < fitting; ++i) {
        // The last visible line receives all the remaining text and not just its own span; that
        // makes it too long for the width, so that elidedText cuts it and adds the ellipsis.
        // simplified turns the line breaks left in it into spaces.
        const QString part = i + 1 < fitting ? text.mid(spans[i].first, spans[i].second) : text.mid(spans[i].first);
        lines << (i + 1 < fitting ? part.trimmed() : fm.elidedText(part.simplified(), Qt::ElideRight, room.width()));
    }
    return false;
}

// ---- view -------------------------------------------------------------------

CGridCtrl::CGridCtrl(QWidget* parent) : QTableView(parent), model_(new CGridModel(grid_, this)) {
    // The model comes first: setModel creates the selection model that is connected further down.
    setModel(model_);
    model_->SetUndoStack(&undo_);
    connect(&undo_, &QUndoStack::canUndoChanged, this, &CGridCtrl::commandStatesChanged);
    connect(&undo_, &QUndoStack::canRedoChanged, this, &CGridCtrl::commandStatesChanged);
    setItemDelegate(new CGridDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(true);
    setDefaultDropAction(Qt::MoveAction);
    // Off until a press decides otherwise; mousePressEvent sets it anew each time.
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
    // Rows are fitted only when they come into view, so scrolling has to trigger it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitRowsInView(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Narrower or wider columns wrap differently: every row is fitted anew.
        if (!fitRows_ || settingWidths_) return;
        // All rows count as unfitted again, but only those in view are measured now. fittedRows_
        // is kept, as it tells which rows must go back to the default height later.
        fitted_.clear();
        FitRowsInView();
    });
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(8);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // A width the user drags is kept in the grid; widths that come from the grid are not
        // written back.
        if (!settingWidths_) grid_.SetColumnWidth(col, size);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CGridCtrl::commandStatesChanged);
    // Whether pasting is possible depends on the clipboard, which other programs change as well.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CGridCtrl::commandStatesChanged);
}

// The grid may be refilled only between this call and EndFill. Undo steps name cells by row and
// column, so old ones would write their texts into the new table.
void CGridCtrl::BeginFill() {
    // A new table: the steps of the old one are gone.
    undo_.clear();
    model_->BeginReset();
}

void CGridCtrl::EndFill() {
    // The reset ends first, so that the headers have the new columns when the widths are set. Row
    // fitting comes last, because the wrapping depends on those widths.
    model_->EndReset();
    // A new table starts with the default row heights.
    fittedRows_.clear();
    fitted_.clear();
    horizontalHeader()->setVisible(grid_.GetFixedRowCount() > 0);
    ApplyColumnWidths();
    FitRowsInView();
}

void CGridCtrl::ApplyColumnWidths() {
    // Resizing a section signals at once. The flag keeps these signals from storing the width
    // again and from refitting the rows for every column.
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
    // Counts cells, not ranges: a block of 2 by 3 and one separate cell give 7.
    for (const auto& range : selectionModel()->selection()) n += range.width() * range.height();
    return n;
}

void CGridCtrl::mousePressEvent(QMouseEvent* e) {
    // Looked up before the base class runs, because its handling changes the selection that the
    // drag test depends on.
    const QModelIndex hit = indexAt(e->position().toPoint());
    const bool left = e->button() == Qt::LeftButton;
    // A drag of cell texts starts only from a press inside the selection
    // without modifiers; any other press selects, by dragging if need be.
    setDragEnabled(dragAndDrop_ && left && hit.isValid() && selectionModel()->isSelected(hit) &&
                   !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)));
    QTableView::mousePressEvent(e);
    if (left && hit.isValid()) {
        leftDown_ = true;
        // The base class has moved the current cell by now. With Shift the earlier press_ stays,
        // as the start of the range being extended.
        if (!(e->modifiers() & Qt::ShiftModifier)) press_ = CellOf(currentIndex());
    }
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    // Counts only if the left button went down on a cell, so a release after a press on empty
    // space leaves release_ alone.
    if (e->button() == Qt::LeftButton && leftDown_) {
        leftDown_ = false;
        release_ = CellOf(currentIndex());
    }
    setDragEnabled(false);
}

void CGridCtrl::keyPressEvent(QKeyEvent* e) {
    // An open cell editor keeps its own keys. Otherwise these are taken before the base class,
    // whose copy would take just the current cell.
    if (state() != QAbstractItemView::EditingState) {
        if (e == QKeySequence::Copy) { OnEditCopy(); return; }
        if (e == QKeySequence::Cut) { OnEditCut(); return; }
        if (e == QKeySequence::Paste) { OnEditPaste(); return; }
        if (e == QKeySequence::SelectAll) { OnEditSelectAll(); return; }
        if (e == QKeySequence::Undo) { OnEditUndo(); return; }
        // Ctrl+Y as on the desktop the program came from, and the platform's own key.
        if (e == QKeySequence::Redo || e->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)) {
            OnEditRedo();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

QString CGridCtrl::SelectionText() const {
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty()) return {};
    // mimeData hands over ownership, so the object is deleted here once its text is taken.
    std::unique_ptr<QMimeData> mime(model_->mimeData(sel));
    return mime ? mime->text() : QString();
}

bool CGridCtrl::CanCopy() const { return selectionModel()->hasSelection(); }
bool CGridCtrl::CanCut() const { return model_->IsEditable() && CanCopy(); }
bool CGridCtrl::CanPaste() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // The current cell is required because it is the target when nothing is selected.
    return model_->IsEditable() && mime && mime->hasText() && currentIndex().isValid();
}

void CGridCtrl::OnEditCopy() {
    if (!CanCopy()) return;
    QApplication::clipboard()->setText(SelectionText());
}

void CGridCtrl::OnEditCut() {
    if (!CanCut()) return;
    // The texts are copied before the cells are emptied; the other way round the clipboard would
    // receive blanks.
    OnEditCopy();
    // One edit around the loop makes the whole cut a single undo step.
    model_->BeginEdit();
    for (const auto& i : selectionModel()->selectedIndexes()) model_->WriteCell(model_->GridRow(i.row()), i.column(), {});
    model_->EndEdit();
    model_->NotifyAllChanged();
}

void CGridCtrl::OnEditUndo() {
    // While a cell editor is open the grid's steps stay untouched, so the cell being edited does
    // not change beneath it.
    if (state() == QAbstractItemView::EditingState || !CanUndo()) return;
    undo_.undo();
}

void CGridCtrl::OnEditRedo() {
    if (state() == QAbstractItemView::EditingState || !CanRedo()) return;
    undo_.redo();
}

void CGridCtrl::OnEditPaste() {
    if (!CanPaste()) return;
    // From the top left of the selection, or the focus cell without one.
    QModelIndex at = currentIndex();
    const QItemSelection sel = selectionModel()->selection();
    // The smallest row and the smallest column are taken separately. With cells selected at row 5,
    // column 1 and row 3, column 4 the paste starts at row 3, column 1, which need not be selected
    // itself. The size of the selection does not limit what is pasted.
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
    // Only rows that fitting has touched go back; rows sized by hand and never fitted keep their
    // height.
    const int height = verticalHeader()->defaultSectionSize();
    for (int row : fittedRows_)
        if (row < model_->rowCount()) setRowHeight(row, height);
    fittedRows_.clear();
    fitted_.clear();
}

// Fits the rows in view that have not been fitted yet. fitted_ has one flag per view row and
// starts afresh when the number of rows has changed.
void CGridCtrl::FitRowsInView() {
    if (!fitRows_) return;
    const int rows = model_->rowCount();
    if (static_cast<int>(fitted_.size()) != rows) fitted_.assign(static_cast<std::size_t>(rows), false);
    // Rows that grow push others out of view; rows that come in are fitted too.
    for (bool grew = true; grew;) {
        grew = false;
        const int first = rowAt(0);
        // No row at the top edge means an empty table.
        if (first < 0) return;
        int last = rowAt(viewport()->height() - 1);
        // When the table ends above the lower edge, rowAt finds nothing there and the last row is
        // the limit.
        if (last < 0) last = rows - 1;
        for (int row = first; row <= last; ++row) {
            if (fitted_[static_cast<std::size_t>(row)]) continue;
            // Set before the height changes, so that no row is fitted twice; this is also what
            // makes the outer loop end.
            fitted_[static_cast<std::size_t>(row)] = true;
            fittedRows_.push_back(row);
            const int before = rowHeight(row);
            resizeRowToContents(row);
            // A row that shrinks counts too, since it lets further rows in from below.
            if (rowHeight(row) != before) grew = true;
        }
    }
}

// Measures the text as it would wrap in the cell and compares it with the room there.
bool CGridCtrl::IsClipped(const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return false;
    // The room the cell gives its text: the cell less the item's text margins.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QRect room = visualRect(index).adjusted(margin, 0, -margin, 0);
    const int flags = (wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop;
    // The height allowed is practically unlimited, so the result shows the full need: in a room 17
    // high, a text that wraps to 34 is clipped.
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
        // The event ends here for every cell, so the tooltip is either the full text of a clipped
        // cell or none.
        return true;
    }
    // A taller view shows rows that have not been fitted yet.
    if (e->type() == QEvent::Resize) FitRowsInView();
    return QTableView::viewportEvent(e);
}

// Takes grid positions. Called inside an open edit, it becomes part of that undo step.
void CGridCtrl::ClearCells(const QList<CellPos>& cells) {
    model_->BeginEdit();
    for (const CellPos& c : cells) model_->WriteCell(c.row, c.col, {});
    model_->EndEdit();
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
    // Kept as grid positions, because dropEvent needs them while exec is still running.
    for (const auto& i : indexes) dragCells_.append(CellOf(i));
    dragMovedHere_ = false;
    auto* drag = new QDrag(this);
    // The drag owns the mime data from here on.
    drag->setMimeData(mime);
    // exec returns only after the drop, so a drop on this grid has already run dropEvent and set
    // dragMovedHere_.
    const Qt::DropAction done = drag->exec(supportedActions, defaultDropAction());
    // Only a move to another place empties the cells here. After a move within the grid, clearing
    // again would wipe texts that landed on cells of the old place.
    if (done == Qt::MoveAction && !dragMovedHere_) ClearCells(dragCells_);
    dragCells_.clear();
}

void CGridCtrl::dropEvent(QDropEvent* e) {
    const QModelIndex target = indexAt(e->position().toPoint());
    // Row and column of -1 with target as parent stand for a drop onto the cell itself.
    if (!target.isValid() || !model_->canDropMimeData(e->mimeData(), e->dropAction(), -1, -1, target)) {
        e->ignore();
        return;
    }
    // A copy, or a drop from elsewhere, has no cells to empty in this grid.
    const bool moveHere = e->source() == this && e->dropAction() == Qt::MoveAction;
    DropCellTexts(e->mimeData()->text(), target, moveHere ? &dragCells_ : nullptr);
    if (moveHere) dragMovedHere_ = true;
    e->acceptProposedAction();
}

int CGridCtrl::DropCellTexts(const QString& text, const QModelIndex& target, const QList<CellPos>* movedFrom) {
    // A move within the grid is one step of undo.
    model_->BeginEdit();
    // The text was taken when the drag began, so the old cells can be emptied first. Moving "a"
    // and "b" from rows 1 and 2 to row 2 empties both, then writes "a" to row 2 and "b" to row 3;
    // emptying afterwards would lose the "a". One undo brings back all three rows.
    if (movedFrom) ClearCells(*movedFrom);
    const int written = model_->PasteText(text, target.row(), target.column());
    model_->EndEdit();
    return written;
}
