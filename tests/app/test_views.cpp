// The browser view, the grid view and the switching between them, on real
// pages loaded from files.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>

#include "CommandIds.h"
#include "GridCtrl.h"
#include "CsvListView.h"
#include "MainFrame.h"
#include "PageDocument.h"
#include "BrowserView.h"
#include "QtText.h"
#include "frame_test.h"
#include "table/myhtml/myhtml_tree.h"

using namespace tessellan;

namespace {

// Navigates the way the URL commands do and waits for the page.
bool Open(CMainFrame& f, const QString& url) {
    QSignalSpy loaded(f.BrowserView(), &CBrowserView::pageLoaded);
    f.Document().Navigate(FromQ(url));
    return loaded.wait(kPageLoadTimeout) && f.BrowserView()->url() == QUrl(url);
}

std::string Cell(CMainFrame& f, int row, int col) { return f.ActiveGrid()->GetGrid().GetItemText(row, col); }

// Edits a cell in place, as the user types into it.
void EditCell(CGridCtrl* grid, int row, int col, const QString& text) {
    const QModelIndex index = grid->IndexOf(row, col);
    grid->setCurrentIndex(index);
    grid->edit(index);
    QLineEdit* editor = nullptr;
    for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;  // earlier editors are hidden, awaiting deletion
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits and closes through the event queue.
    QTRY_COMPARE(grid->model()->data(index).toString(), text);
}

// The page has been painted: the browser's picture is not all one colour.
bool Painted(QWidget* view) {
    const QImage im = view->grab().toImage();
    for (int y = 0; y < im.height(); y += 4)
        for (int x = 0; x < im.width(); x += 4)
            if (im.pixel(x, y) != im.pixel(0, 0)) return true;
    return false;
}

bool Enabled(CMainFrame& f, int id) { return f.Command(id)->isEnabled(); }

}  // namespace

class TestViews : public FrameTest {
    Q_OBJECT
private slots:
    void startPageShowsAndGridIsOffered() {
        QCOMPARE(F().BrowserView()->url(), QUrl(FixtureUrl("race_page.html")));
        QVERIFY(!Enabled(F(), cmd::ViewHtml));
        QVERIFY(Enabled(F(), cmd::ViewCsvList));
        for (int i = 0; i < kIndexCount; ++i) QVERIFY(!Enabled(F(), cmd::ViewIndex1 + i));
        QVERIFY(Enabled(F(), cmd::WebBack) && Enabled(F(), cmd::WebRefresh));
        QCOMPARE(F().State().m_nViewMode, kModeBrowser);
        QCOMPARE(F().State().m_bPageChanged, 1);
        QTRY_VERIFY_WITH_TIMEOUT(Painted(F().BrowserView()), 10000);
        SaveScreenshot(frame_.get(), "window_browser.png");
    }

    void csvListShowsThePageTables() {
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(F().State().m_nViewMode, kModeCsvList);
        CGridCtrl* grid = F().ActiveGrid();
        QVERIFY(grid);
        QCOMPARE(Cell(F(), 0, 0), std::string("列 0"));
        QCOMPARE(Cell(F(), 0, 2), std::string("列 2"));
        QCOMPARE(Cell(F(), 2, 0), std::string("馬番"));
        QCOMPARE(Cell(F(), 4, 1), std::string("ミドリノカゼ"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("列 1"));
        QCOMPARE(grid->model()->data(grid->IndexOf(4, 1)).toString(), QStringLiteral("ミドリノカゼ"));
        QCOMPARE(grid->horizontalHeader()->sectionSize(0), 100);
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 70);
        // Grid shown: the browser's commands are off, the HTML view on.
        QVERIFY(Enabled(F(), cmd::ViewHtml));
        QVERIFY(!Enabled(F(), cmd::ViewCsvList));
        QVERIFY(!Enabled(F(), cmd::WebBack) && !Enabled(F(), cmd::WebRefresh));
        grid->setCurrentIndex(grid->IndexOf(4, 1));
        grid->selectionModel()->select(grid->IndexOf(4, 1), QItemSelectionModel::Select);
        SaveScreenshot(frame_.get(), "window_grid.png");
    }

    // A page the parser could not read says so instead of passing for a page
    // without tables.
    void unreadPageIsReported() {
        FailMyHtmlSetupForTests(true);
        triggerAction(F().Command(cmd::ViewCsvList));
        FailMyHtmlSetupForTests(false);
        QCOMPARE(sink_->messages, std::vector<std::string>{"指定したファイルに誤りがあります"});
        QVERIFY(F().State().m_strCsvText.empty());
        sink_->messages.clear();
    }

    void csvHtmlCsvExtractsOnceAndKeepsEdits() {
        triggerAction(F().Command(cmd::ViewCsvList));
        const std::string extracted = F().State().m_strCsvText;
        QVERIFY(!extracted.empty());
        EditCell(F().ActiveGrid(), 3, 1, QStringLiteral("改名"));
        EditCell(F().ActiveGrid(), 4, 2, QStringLiteral("61,5"));
        QCOMPARE(Cell(F(), 3, 1), std::string("改名"));
        QCOMPARE(Cell(F(), 4, 2), std::string("61,5"));

        triggerAction(F().Command(cmd::ViewHtml));
        QCOMPARE(F().State().m_nViewMode, kModeBrowser);
        QVERIFY(F().State().m_strCsvText != extracted);
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(Cell(F(), 3, 1), std::string("改名"));
        QCOMPARE(Cell(F(), 4, 2), std::string("61,5"));  // one cell, comma and all
        QCOMPARE(Cell(F(), 4, 3), std::string(""));
        QCOMPARE(Cell(F(), 4, 1), std::string("ミドリノカゼ"));

        // No second view of either kind, however often the views change. An
        // index output is offered once Execute has written it (as Execute
        // leaves things: index 2 designated, its output ready).
        F().Project().m_bIndexDesignated[1] = 1;
        F().State().m_bIndexOutputReady = 1;
        triggerAction(F().Command(cmd::ViewHtml));
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ViewIndex1 + 1));
        QCOMPARE(F().State().m_nViewMode, kModeIndexOut);
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(F().findChildren<CCsvListView*>().size(), 1);
        QCOMPARE(F().findChildren<CBrowserView*>().size(), 1);
    }

    void refreshForcesANewExtraction() {
        triggerAction(F().Command(cmd::ViewCsvList));
        EditCell(F().ActiveGrid(), 3, 1, QStringLiteral("改名"));
        triggerAction(F().Command(cmd::ViewHtml));
        QSignalSpy loaded(F().BrowserView(), &CBrowserView::pageLoaded);
        triggerAction(F().Command(cmd::WebRefresh));
        QCOMPARE(F().State().m_bPageChanged, 1);
        QVERIFY(loaded.wait(kPageLoadTimeout));
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(Cell(F(), 3, 1), std::string("アオイソラ"));
    }

    // 元に戻す and やり直し work on the grid's edits across the views, until the
    // page is extracted again; an undone cut cell is the page's again.
    void undoInTheCsvListUntilTheNextExtraction() {
        QVERIFY(!Enabled(F(), cmd::EditUndo));
        triggerAction(F().Command(cmd::ViewCsvList));
        CGridCtrl* g = F().ActiveGrid();
        QVERIFY(g);
        QVERIFY(!Enabled(F(), cmd::EditUndo) && !Enabled(F(), cmd::EditRedo));
        ClickCell(*g, 3, 1);
        triggerAction(F().Command(cmd::EditCut));
        EditCell(g, 4, 1, QStringLiteral("改名"));
        QCOMPARE(Cell(F(), 3, 1), std::string());
        QVERIFY(g->GetGrid().IsItemEdited(3, 1));

        triggerAction(F().Command(cmd::EditUndo));
        QCOMPARE(Cell(F(), 4, 1), std::string("ミドリノカゼ"));
        triggerAction(F().Command(cmd::EditUndo));
        QCOMPARE(Cell(F(), 3, 1), std::string("アオイソラ"));
        QVERIFY(!g->GetGrid().IsItemEdited(3, 1));
        QVERIFY(!Enabled(F(), cmd::EditUndo));
        triggerAction(F().Command(cmd::EditRedo));
        QCOMPARE(Cell(F(), 3, 1), std::string());

        // The page shown again as the grid left it: the steps and marks stay.
        triggerAction(F().Command(cmd::ViewHtml));
        QVERIFY(!Enabled(F(), cmd::EditUndo));
        triggerAction(F().Command(cmd::ViewCsvList));
        QVERIFY(g->GetGrid().IsItemEdited(3, 1));
        QVERIFY(Enabled(F(), cmd::EditUndo) && Enabled(F(), cmd::EditRedo));
        triggerAction(F().Command(cmd::EditUndo));
        QCOMPARE(Cell(F(), 3, 1), std::string("アオイソラ"));

        // Extracted again: a new table without steps.
        triggerAction(F().Command(cmd::ViewHtml));
        QSignalSpy loaded(F().BrowserView(), &CBrowserView::pageLoaded);
        triggerAction(F().Command(cmd::WebRefresh));
        QVERIFY(loaded.wait(kPageLoadTimeout));
        triggerAction(F().Command(cmd::ViewCsvList));
        QVERIFY(!Enabled(F(), cmd::EditUndo) && !Enabled(F(), cmd::EditRedo));
    }

    void linkClickAndNewPageExtractAgain() {
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ViewHtml));
        QSignalSpy loaded(F().BrowserView(), &CBrowserView::pageLoaded);
        F().BrowserView()->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
        QVERIFY(loaded.wait(kPageLoadTimeout));
        QCOMPARE(F().State().m_strCurrentUrl, FromQ(FixtureUrl("second_page.html")));
        QCOMPARE(F().State().m_bPageChanged, 1);
        // A link click leaves the command states as they were.
        QVERIFY(!Enabled(F(), cmd::ViewHtml));
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(Cell(F(), 2, 1), std::string("キンイロ"));
        QCOMPARE(F().State().m_strExtractedUrl, FromQ(FixtureUrl("second_page.html")));
    }

    void scriptBuiltTablesAreExtractedAsShown() {
        QVERIFY(Open(F(), FixtureUrl("script_page.html")));
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(Cell(F(), 1, 0), std::string("R"));
        QCOMPARE(Cell(F(), 2, 1), std::string("gamma"));
    }

    void pageThatDoesNotAnswerExtractsEmpty() {
        F().SetPageSourceTimeout(0);
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(F().State().m_strCsvText, std::string());
        QCOMPARE(F().ActiveGrid()->GetGrid().GetRowCount(), 2);
        QTest::qWait(300);  // the late answer arrives and is dropped
        QCOMPARE(F().State().m_strCsvText, std::string());
    }

    void indexOutputsAndTheEnableTable() {
        F().Project().m_bIndexDesignated = {1, 0, 1, 0, 0};
        F().State().m_strIndexCsv[0] = "1,idx1\n";
        F().State().m_strIndexCsv[2] = "3,idx3\n";

        triggerAction(F().Command(cmd::ViewCsvList));
        // Execute has not run: no index output offered.
        for (int i = 0; i < kIndexCount; ++i) QVERIFY(!Enabled(F(), cmd::ViewIndex1 + i));
        EditCell(F().ActiveGrid(), 3, 1, QStringLiteral("改名"));

        // As execute leaves things: outputs ready for the page shown.
        F().State().m_bIndexOutputReady = 1;
        triggerAction(F().Command(cmd::ViewHtml));
        QVERIFY(Enabled(F(), cmd::ViewIndex1) && !Enabled(F(), cmd::ViewIndex1 + 1) && Enabled(F(), cmd::ViewIndex1 + 2));
        triggerAction(F().Command(cmd::ViewCsvList));
        QVERIFY(Enabled(F(), cmd::ViewIndex1) && Enabled(F(), cmd::ViewIndex1 + 2));

        // Mode 2 to mode 3 saves the grid, mode 3 to mode 3 does not.
        EditCell(F().ActiveGrid(), 3, 1, QStringLiteral("再改名"));
        triggerAction(F().Command(cmd::ViewIndex1));
        QCOMPARE(F().State().m_nViewMode, kModeIndexOut);
        QVERIFY(F().State().m_strCsvText.find("再改名") != std::string::npos);
        QCOMPARE(Cell(F(), 1, 1), std::string("idx1"));
        QVERIFY(Enabled(F(), cmd::ViewHtml) && Enabled(F(), cmd::ViewCsvList));
        QVERIFY(!Enabled(F(), cmd::ViewIndex1) && Enabled(F(), cmd::ViewIndex1 + 2));
        const std::string saved = F().State().m_strCsvText;
        EditCell(F().ActiveGrid(), 1, 1, QStringLiteral("output edit"));
        triggerAction(F().Command(cmd::ViewIndex1 + 2));
        QCOMPARE(F().State().m_strCsvText, saved);
        QCOMPARE(Cell(F(), 1, 1), std::string("idx3"));
        QVERIFY(Enabled(F(), cmd::ViewIndex1) && !Enabled(F(), cmd::ViewIndex1 + 2));

        // Back to the CSV list: the edit saved on leaving it is there.
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(Cell(F(), 3, 1), std::string("再改名"));

        // A navigation withdraws the outputs.
        QVERIFY(Open(F(), FixtureUrl("second_page.html")));
        QCOMPARE(F().ActiveView(), static_cast<QWidget*>(F().BrowserView()));
        QVERIFY(!Enabled(F(), cmd::ViewHtml) && Enabled(F(), cmd::ViewCsvList));
        for (int i = 0; i < kIndexCount; ++i) QVERIFY(!Enabled(F(), cmd::ViewIndex1 + i));
        QCOMPARE(F().State().m_bIndexOutputReady, 0);
    }

    // The edit commands go to the view shown: the grid's cells while the CSV
    // list is shown; in the browser they follow the page's own edit states.
    void editCommandsGoToTheViewShown() {
        QVERIFY(!Enabled(F(), cmd::EditCut));  // nothing selected on the page
        triggerAction(F().Command(cmd::ViewCsvList));
        CGridCtrl* grid = F().ActiveGrid();
        SelectCells(*grid, 4, 1, 4, 1);
        triggerAction(F().Command(cmd::EditCopy));
        SelectCells(*grid, 3, 1, 3, 1);
        triggerAction(F().Command(cmd::EditPaste));
        QCOMPARE(Cell(F(), 3, 1), std::string("ミドリノカゼ"));
        triggerAction(F().Command(cmd::EditCut));
        QCOMPARE(Cell(F(), 3, 1), std::string());
        triggerAction(F().Command(cmd::ViewHtml));
        QVERIFY(!Enabled(F(), cmd::EditCut));
    }

    void projectSettingsGoesToTheActiveView() {
        QSignalSpy asked(frame_.get(), &CMainFrame::projectSettingsRequested);
        triggerAction(F().Command(cmd::ProjectSettings));
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ProjectSettings));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0][0].value<QWidget*>(), static_cast<QWidget*>(F().BrowserView()));
        QCOMPARE(asked[1][0].value<QWidget*>(), static_cast<QWidget*>(F().CsvListView()));
        QVERIFY(!Enabled(F(), cmd::Execute));
    }
};

TESSELLAN_APP_TEST_MAIN(TestViews)
#include "test_views.moc"
