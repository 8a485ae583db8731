// The grid control: what it shows of the Grid, editing, the clipboard, drag and
// drop, and the cells it records for the designations.
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>

#include "GridCtrl.h"
#include "app_test_main.h"
#include "app_window_helpers.h"
#include "table/csv_grid.h"

using namespace tessellan;

namespace {

void Drag(CGridCtrl& g, int r0, int c0, int r1, int c1) {
    GridMouse(g, QEvent::MouseButtonPress, r0, c0);
    GridMouse(g, QEvent::MouseMove, (r0 + r1) / 2, (c0 + c1) / 2);
    GridMouse(g, QEvent::MouseMove, r1, c1);
    GridMouse(g, QEvent::MouseButtonRelease, r1, c1);
}

const CellPos kNone{-1, -1};

}  // namespace

class TestGridCtrl : public QObject {
    Q_OBJECT
    std::unique_ptr<CGridCtrl> grid_;
    CGridCtrl& G() { return *grid_; }

private slots:
    void init() {
        grid_ = std::make_unique<CGridCtrl>();
        grid_->SetEditable(true);
        grid_->EnableDragAndDrop(true);
        grid_->resize(700, 400);
        grid_->BeginFill();
        FillGridFromCsv(grid_->GetGrid(), "a1,b1,c1\na2,馬名,c2\na3,b3,c3\na4,b4,c4\na5,b5,c5\n");
        grid_->EndFill();
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
    }
    void cleanup() { grid_.reset(); }

    void showsTheGridItself() {
        QCOMPARE(G().model()->rowCount(), 6);  // data rows 1..6, the last one empty
        QCOMPARE(G().model()->columnCount(), 3);
        QCOMPARE(G().model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("列 0"));
        QCOMPARE(G().model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("列 2"));
        QCOMPARE(G().model()->data(G().IndexOf(2, 1)).toString(), QStringLiteral("馬名"));
        QCOMPARE(G().horizontalHeader()->sectionSize(0), 100);
        QCOMPARE(G().horizontalHeader()->sectionSize(2), 70);
        // Edits land in the Grid as code page 932 text.
        QVERIFY(G().model()->setData(G().IndexOf(3, 2), QStringLiteral("指数,9"), Qt::EditRole));
        QCOMPARE(G().GetGrid().GetItemText(3, 2), std::string("指数,9"));
        QVERIFY(G().model()->flags(G().IndexOf(1, 0)) & Qt::ItemIsEditable);
        // A column widened by the user keeps its width in the Grid.
        G().horizontalHeader()->resizeSection(1, 150);
        QCOMPARE(G().GetGrid().GetColumnWidth(1), 150);
        // The header row is not a table row: nothing selects or edits it.
        QCOMPARE(G().IndexOf(0, 0).isValid(), false);
    }

    void pressAndReleaseCells() {
        QCOMPARE(G().GetPressCell(), kNone);
        QCOMPARE(G().GetReleaseCell(), kNone);
        QCOMPARE(G().GetSelectedCount(), 0);

        // A drag upwards: press where it began, release where it ended.
        Drag(G(), 5, 1, 2, 1);
        QCOMPARE(G().GetPressCell(), (CellPos{5, 1}));
        QCOMPARE(G().GetReleaseCell(), (CellPos{2, 1}));
        QCOMPARE(G().GetSelectedCount(), 4);

        // A drag across two columns, right to left.
        Drag(G(), 4, 2, 3, 0);
        QCOMPARE(G().GetPressCell(), (CellPos{4, 2}));
        QCOMPARE(G().GetReleaseCell(), (CellPos{3, 0}));
        QCOMPARE(G().GetSelectedCount(), 6);

        // A click, then a Shift-click: the press cell stays the first click's.
        ClickCell(G(), 1, 0);
        QCOMPARE(G().GetPressCell(), (CellPos{1, 0}));
        QCOMPARE(G().GetReleaseCell(), (CellPos{1, 0}));
        QCOMPARE(G().GetSelectedCount(), 1);
        ClickCell(G(), 4, 0, Qt::ShiftModifier);
        QCOMPARE(G().GetPressCell(), (CellPos{1, 0}));
        QCOMPARE(G().GetReleaseCell(), (CellPos{4, 0}));
        QCOMPARE(G().GetSelectedCount(), 4);

        // Ctrl-click adds a cell and moves the press cell.
        ClickCell(G(), 2, 2, Qt::ControlModifier);
        QCOMPARE(G().GetPressCell(), (CellPos{2, 2}));
        QCOMPARE(G().GetSelectedCount(), 5);
    }

    void dragDataIsATabSeparatedBlock() {
        Drag(G(), 1, 0, 2, 0);
        // The texts a drag carries: the selection as tab-separated rows.
        std::unique_ptr<QMimeData> mime(G().model()->mimeData(G().selectionModel()->selectedIndexes()));
        QCOMPARE(mime->text(), QStringLiteral("a1\na2\n"));
        QVERIFY(G().model()->canDropMimeData(mime.get(), Qt::MoveAction, -1, -1, G().IndexOf(4, 2)));
        QVERIFY(G().model()->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, G().IndexOf(4, 2)));
        QCOMPARE(G().GetGrid().GetItemText(4, 2), std::string("a1"));
        QCOMPARE(G().GetGrid().GetItemText(5, 2), std::string("a2"));
        // A move clears the cells it came from.
        QVERIFY(G().model()->clearItemData(G().IndexOf(1, 0)));
        QCOMPARE(G().GetGrid().GetItemText(1, 0), std::string());
    }

    void dragMovesTextsOntoAnOverlappingPlace() {
        // What a drop does once the windowing system delivers it: the texts of
        // (1,0) and (2,0) moved one row down.
        Drag(G(), 1, 0, 2, 0);
        std::unique_ptr<QMimeData> mime(G().model()->mimeData(G().selectionModel()->selectedIndexes()));
        const QList<CellPos> from = {{1, 0}, {2, 0}};
        QCOMPARE(G().DropCellTexts(mime->text(), G().IndexOf(2, 0), &from), 2);
        QCOMPARE(G().GetGrid().GetItemText(1, 0), std::string());
        QCOMPARE(G().GetGrid().GetItemText(2, 0), std::string("a1"));
        QCOMPARE(G().GetGrid().GetItemText(3, 0), std::string("a2"));
        QCOMPARE(G().GetGrid().GetItemText(4, 0), std::string("a4"));
        // A copy leaves the source alone.
        QCOMPARE(G().DropCellTexts(QStringLiteral("k\n"), G().IndexOf(4, 2), nullptr), 1);
        QCOMPARE(G().GetGrid().GetItemText(4, 2), std::string("k"));
        QCOMPARE(G().GetGrid().GetItemText(2, 0), std::string("a1"));
    }

    void clipboardCommands() {
        QClipboard* cb = QApplication::clipboard();
        Drag(G(), 1, 1, 2, 2);
        G().OnEditCopy();
        QCOMPARE(cb->text(), QStringLiteral("b1\tc1\n馬名\tc2\n"));

        // Paste at the top left of the selection; what falls outside the grid is dropped.
        ClickCell(G(), 4, 1);
        G().OnEditPaste();
        QCOMPARE(G().GetGrid().GetItemText(4, 1), std::string("b1"));
        QCOMPARE(G().GetGrid().GetItemText(4, 2), std::string("c1"));
        QCOMPARE(G().GetGrid().GetItemText(5, 1), std::string("馬名"));
        cb->setText(QStringLiteral("x\ty\tz\tw\n"));
        ClickCell(G(), 6, 1);
        G().OnEditPaste();
        QCOMPARE(G().GetGrid().GetItemText(6, 1), std::string("x"));
        QCOMPARE(G().GetGrid().GetItemText(6, 2), std::string("y"));
        QCOMPARE(G().GetGrid().GetColumnCount(), 3);
        QCOMPARE(G().GetGrid().GetRowCount(), 7);

        // Cut empties the cells it copied.
        Drag(G(), 3, 0, 3, 1);
        QTest::keySequence(&G(), QKeySequence::Cut);
        QCOMPARE(cb->text(), QStringLiteral("a3\tb3\n"));
        QCOMPARE(G().GetGrid().GetItemText(3, 0), std::string());
        QCOMPARE(G().GetGrid().GetItemText(3, 1), std::string());

        // Select all counts every data cell.
        QTest::keySequence(&G(), QKeySequence::SelectAll);
        QCOMPARE(G().GetSelectedCount(), 6 * 3);

        // Without editing, cut and paste do nothing.
        G().SetEditable(false);
        QVERIFY(!G().CanCut() && !G().CanPaste() && G().CanCopy());
    }

    // Typed edits, cuts, pastes and moves are undone and redone step by step,
    // with the cells' edited marks; a new fill starts without steps.
    void undoAndRedoEveryKindOfEdit() {
        const Grid& grid = G().GetGrid();
        auto text = [&](int r, int c) { return grid.GetItemText(r, c); };
        QVERIFY(!G().CanUndo() && !G().CanRedo());
        QSignalSpy states(&G(), &CGridCtrl::commandStatesChanged);

        // 1: a typed edit.
        QVERIFY(G().model()->setData(G().IndexOf(1, 0), QStringLiteral("x"), Qt::EditRole));
        QVERIFY(G().CanUndo());
        QVERIFY(!states.isEmpty());
        // 2: a cut of two cells.
        Drag(G(), 2, 0, 2, 1);
        QTest::keySequence(&G(), QKeySequence::Cut);
        QCOMPARE(text(2, 1), std::string());
        QVERIFY(grid.IsItemEdited(2, 1));
        // 3: a paste over a cell and an empty one.
        QApplication::clipboard()->setText(QStringLiteral("p\tq\n"));
        ClickCell(G(), 6, 1);
        G().OnEditPaste();
        QCOMPARE(text(6, 2), std::string("q"));
        // 4: a move within the grid.
        const QList<CellPos> from = {{3, 0}};
        G().DropCellTexts(QStringLiteral("a3\n"), G().IndexOf(4, 2), &from);
        QCOMPARE(text(4, 2), std::string("a3"));

        // Undone in reverse order: each step gives its cells back as they were.
        G().OnEditUndo();
        QCOMPARE(text(3, 0), std::string("a3"));
        QCOMPARE(text(4, 2), std::string("c4"));
        QVERIFY(!grid.IsItemEdited(3, 0) && !grid.IsItemEdited(4, 2));
        QTest::keyClick(&G(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(6, 1), std::string());
        QCOMPARE(text(6, 2), std::string());
        QVERIFY(!grid.IsItemEdited(6, 1));
        G().OnEditUndo();
        QCOMPARE(text(2, 0), std::string("a2"));
        QCOMPARE(text(2, 1), std::string("馬名"));
        QVERIFY(!grid.IsItemEdited(2, 0) && !grid.IsItemEdited(2, 1));
        G().OnEditUndo();
        QCOMPARE(text(1, 0), std::string("a1"));
        QVERIFY(!grid.IsItemEdited(1, 0));
        QVERIFY(!G().CanUndo() && G().CanRedo());
        QCOMPARE(G().model()->data(G().IndexOf(2, 1)).toString(), QStringLiteral("馬名"));

        // Redone in order, Ctrl+Y as well, the edited marks with them.
        G().OnEditRedo();
        QCOMPARE(text(1, 0), std::string("x"));
        QVERIFY(grid.IsItemEdited(1, 0));
        QTest::keyClick(&G(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(text(2, 1), std::string());
        QVERIFY(grid.IsItemEdited(2, 1));
        G().OnEditRedo();
        G().OnEditRedo();
        QCOMPARE(text(3, 0), std::string());
        QCOMPARE(text(4, 2), std::string("a3"));
        QVERIFY(!G().CanRedo());

        // A new edit drops the steps that could be redone.
        G().OnEditUndo();
        QVERIFY(G().CanRedo());
        QVERIFY(G().model()->setData(G().IndexOf(5, 0), QStringLiteral("y"), Qt::EditRole));
        QVERIFY(!G().CanRedo());
        QCOMPARE(G().UndoStack().count(), 4);

        // A new fill: a new table, no steps.
        G().BeginFill();
        FillGridFromCsv(G().GetGrid(), "n,m\n");
        G().EndFill();
        QVERIFY(!G().CanUndo() && !G().CanRedo());
    }
};

TESSELLAN_APP_TEST_MAIN(TestGridCtrl)
#include "test_gridctrl.moc"
