// What the window shows of the project's work: the cells the project uses
// marked in the CSV list, whole cell texts in tool tips, rows fitted to their
// texts, row numbers as grid coordinates, and Execute's result in the status
// bar. Also takes the screenshots of the usage guide and checks the guide.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWebEnginePage>
#include <map>

#include "CommandIds.h"
#include "DialogFileOutSet.h"
#include "GridViewDemoView.h"
#include "TextConv.h"
#include "ViewPsetHost.h"
#include "app_test_main.h"
#include "app_window_helpers.h"
#include "pset_driver.h"
#include "output/execute.h"
#include "output/used_cells.h"

using namespace tessellan;

namespace {

const QString kFixtures = QStringLiteral(TESSELLAN_FIXTURES);

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

using Marks = std::map<std::pair<int, int>, std::uint32_t>;

// The marks the grid holds, read cell by cell.
Marks MarksShown(CGridCtrl& g) {
    Marks m;
    const Grid& grid = g.GetGrid();
    for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            if (std::uint32_t roles = g.Model()->MarksAt(r, c)) m[{r, c}] = roles;
    return m;
}

// What the multi-race page's designations must mark, read off the page by its
// own layout: the date, each racecourse line ("3回東京8日"), each race cell next
// to its "馬番" header, and below it the horse numbers with the index values
// of the given columns beside them.
Marks ExpectedMarks(const Grid& grid, const std::map<int, std::uint32_t>& indexColumns) {
    Marks m;
    m[{3, 0}] = kRoleDate;
    for (int r = 1; r < grid.GetRowCount(); ++r) {
        const std::string& first = grid.GetItemText(r, 0);
        if (first.find("回") != std::string::npos && first.size() >= 2 && first.substr(first.size() - 2) == "日")
            m[{r, 0}] = kRoleRacecourse | kRoleKai | kRoleNichi;
        if (grid.GetItemText(r, 1) != "馬番") continue;
        m[{r, 0}] = kRoleRace;
        for (int h = r + 1; AllDigits(grid.GetItemText(h, 1)); ++h) {
            m[{h, 1}] = kRoleHorse;
            for (const auto& [col, role] : indexColumns) m[{h, col}] |= role;
        }
    }
    return m;
}

}  // namespace

class TestMarks : public QObject {
    Q_OBJECT
    std::unique_ptr<CMainFrame> frame_;
    RecordingSink* sink_ = nullptr;
    FileDialogAnswers answers_;
    decltype(CFolderDialog::chooser) savedChooser_ = CFolderDialog::chooser;

    CMainFrame& F() { return *frame_; }
    CGridCtrl& Grid() { return CsvGrid(F()); }
    QDialog* Pset() { return PsetWindow(F()); }
    void Press(int id) { PressPsetButton(F(), id); }
    void Designate(int id, int r0, int c0, int r1, int c1) { DesignateCells(F(), id, r0, c0, r1, c1); }

    // The multi-race page in the CSV list with the project settings open.
    void ShowMultiRacePage(const char* pageScreenshot = nullptr) {
        QVERIFY(OpenPageFile(F(), answers_, kFixtures + QStringLiteral("/multi_race.html")));
        if (pageScreenshot) {
            QTest::qWait(1000);  // the page painted, not only loaded
            SaveGuideScreenshot(&F(), pageScreenshot);
        }
        F().Command(cmd::ViewCsvList)->trigger();
        QCOMPARE(F().State().m_nViewMode, 2);
        F().Command(cmd::ProjectSettings)->trigger();
        QVERIFY(Pset());
    }
    // Every part of the page designated, indexes 1 and 2 on columns 3 and 4.
    void DesignateMultiRacePage() {
        Press(1030);  // 複数レース
        Press(1032);  // 複数競馬場
        Press(1113);  // 回次日次使用
        Designate(1001, 3, 0, 3, 0);
        Designate(1002, 4, 0, 4, 0);
        Designate(1114, 4, 0, 4, 0);
        Designate(1123, 4, 0, 4, 0);
        Designate(1003, 6, 0, 6, 0);
        Designate(1004, 7, 1, 15, 1);
        Press(1066);
        Designate(1020, 7, 3, 15, 3);
        Press(1067);
        Designate(1022, 7, 4, 15, 4);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
    }

private slots:
    void init() {
        ClearProfile();
        answers_ = FileDialogAnswers();
        answers_.Install();
        frame_ = ShowFrameOnRacePage(FixtureUrl("race_page.html"), sink_);
        QVERIFY(frame_);
        frame_->resize(1000, 700);
    }
    void cleanup() {
        frame_.reset();
        CFolderDialog::chooser = savedChooser_;
    }

    void marksAfterDesignatingAMultiRacePage() {
        ShowMultiRacePage("guide_page.png");
        if (QTest::currentTestFailed()) return;
        // Nothing designated yet: nothing marked, no legend.
        QVERIFY(MarksShown(Grid()).empty());
        QVERIFY(!F().GridView()->MarkLegend()->isVisible());

        // The date alone.
        Designate(1001, 3, 0, 3, 0);
        QCOMPARE(MarksShown(Grid()), (Marks{{{3, 0}, kRoleDate}}));

        DesignateMultiRacePage();
        const Marks shown = MarksShown(Grid());
        QCOMPARE(shown, ExpectedMarks(Grid().GetGrid(), {{3, kRoleIndex1}, {4, kRoleIndex1 << 1}}));
        // 36 races of 3 racecourses.
        QCOMPARE(std::count_if(shown.begin(), shown.end(), [](const auto& m) { return m.second == kRoleRace; }), 36);

        // The cells are painted in their role's colour; the legend names the roles.
        QCOMPARE(Grid().IndexOf(7, 1).data(Qt::BackgroundRole).value<QColor>(), CGridModel::RoleColor(kRoleHorse));
        QCOMPARE(Grid().IndexOf(7, 3).data(Qt::BackgroundRole).value<QColor>(), CGridModel::RoleColor(kRoleIndex1));
        QVERIFY(!Grid().IndexOf(7, 2).data(Qt::BackgroundRole).isValid());
        QLabel* legend = F().GridView()->MarkLegend();
        QVERIFY(legend->isVisible());
        for (const QString& name : {QStringLiteral("日付"), QStringLiteral("競馬場"), QStringLiteral("レース番号"),
                                    QStringLiteral("馬番"), QStringLiteral("指数１"), QStringLiteral("指数２")})
            QVERIFY2(legend->text().contains(name), qPrintable(name));
        QVERIFY(!legend->text().contains(QStringLiteral("指数３")));

        Grid().scrollTo(Grid().IndexOf(1, 0), QAbstractItemView::PositionAtTop);
        Grid().clearSelection();
        SaveGuideScreenshot(Pset(), "guide_settings.png");
        Press(1);
        QTRY_VERIFY(!Pset());
        SaveScreenshot(&F(), "marked_grid.png");
        SaveGuideScreenshot(&F(), "guide_csvlist.png");
    }

    void marksMoveWhenTheStoredPositionsChange() {
        ShowMultiRacePage();
        DesignateMultiRacePage();
        if (QTest::currentTestFailed()) return;

        // Index 1 designated again on index 2's column: its marks move there.
        Designate(1020, 7, 4, 15, 4);
        QCOMPARE(MarksShown(Grid()), ExpectedMarks(Grid().GetGrid(), {{4, kRoleIndex1 | kRoleIndex1 << 1}}));

        // A race header that loses its label is dropped by the next update.
        Grid().GetGrid().SetItemText(17, 1, "番号");
        Press(1074);  // プロジェクトの更新
        Marks shown = MarksShown(Grid());
        QCOMPARE(shown.count({17, 0}), 0u);
        QCOMPARE(shown.count({18, 1}), 0u);
        QCOMPARE(shown.at({34, 0}), std::uint32_t(kRoleRace));
        // The index header of 2R still counts, so Execute would read 2R's
        // values for 3R: the marks show the values it would read.
        QCOMPARE(shown.at({18, 4}), std::uint32_t(kRoleIndex1 | kRoleIndex1 << 1));

        // Positions stored in the record (as a project file brings them) are
        // marked where they point once the project is taken up again.
        F().Project().m_nDateRow = 2;
        F().Project().m_nDateCol = 1;
        Press(1);
        QTRY_VERIFY(!Pset());
        F().RefreshCellMarks();
        QCOMPARE(Grid().Model()->MarksAt(2, 1), std::uint32_t(kRoleDate));
        QCOMPARE(Grid().Model()->MarksAt(3, 0), 0u);

        // Marks off, and no marks on an index output.
        F().Command(cmd::ViewCellMarks)->trigger();
        QVERIFY(!Grid().Model()->HasMarks());
        QVERIFY(!F().GridView()->MarkLegend()->isVisible());
        F().Command(cmd::ViewCellMarks)->trigger();
        QVERIFY(Grid().Model()->HasMarks());
        F().State().m_bEnableIndexView[0] = 1;
        F().State().m_bIndexOutputReady = 1;
        F().SendCommand(cmd::ViewIndex1);
        QCOMPARE(F().State().m_nViewMode, 3);
        QVERIFY(!Grid().Model()->HasMarks());
    }

    void statusBarTellsWhatExecuteWrote() {
        QTemporaryDir out;
        const QString outDir = out.path();
        CFolderDialog::chooser = [outDir](QWidget*, const QString&, const QString&) { return outDir; };
        ShowMultiRacePage();
        DesignateMultiRacePage();
        if (QTest::currentTestFailed()) return;
        Press(1068);
        Designate(1024, 7, 3, 15, 3);

        // Index 1: a file per racecourse, through the dialog; index 2 one file;
        // index 3 into a folder that does not exist.
        bool dialogDone = false;
        OnNextModal([&](QWidget* d) {
            Ctl<QPushButton>(d, 1072)->click();
            Ctl<QLineEdit>(d, 1069)->setText(QStringLiteral("%Y3%M1%D1_%P2.csv"));
            SaveGuideScreenshot(d, "guide_output.png");
            Ctl<QPushButton>(d, 1)->click();
            dialogDone = true;
        });
        Press(1026);
        QVERIFY(dialogDone);
        ProjectRecord& rec = F().Project();
        rec.m_strOutFolder[1] = FromQ(outDir);
        rec.m_nOutputMode[1] = 2;
        rec.m_strOutSingleName[1] = "all.csv";
        rec.m_strOutFolder[2] = FromQ(outDir + QStringLiteral("/missing"));
        Press(1);
        QTRY_VERIFY(!Pset());

        F().Command(cmd::Execute)->trigger();
        // The failed index still shows its message box.
        QCOMPARE(sink_->messages, std::vector<std::string>{"指定したファイルまたはフォルダに誤りがあります"});
        QVERIFY(QFileInfo::exists(outDir + QStringLiteral("/20240526_新潟.csv")));
        const QString shown = F().statusBar()->currentMessage();
        QCOMPARE(shown, QStringLiteral("指数１: 36レース 466頭 → 20240526_東京.csv ほか2ファイル ／ "
                                       "指数２: 36レース 466頭 → all.csv ／ "
                                       "指数３: 失敗 指定したファイルまたはフォルダに誤りがあります"));
        Grid().clearSelection();
        SaveGuideScreenshot(&F(), "guide_execute.png");
        // Execute's marks stay on the CSV list it read.
        QCOMPARE(Grid().Model()->MarksAt(7, 3), std::uint32_t(kRoleIndex1 | kRoleIndex1 << 2));
    }

    void cellTextsReadable() {
        ShowMultiRacePage();
        if (QTest::currentTestFailed()) return;
        CGridCtrl& g = Grid();
        // Row numbers are the grid coordinates of the batch command.
        QVERIFY(g.verticalHeader()->isVisible());
        QCOMPARE(g.model()->headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(g.model()->headerData(5, Qt::Vertical).toInt(), 6);

        // A narrow column cuts "3回東京8日" off: its tool tip holds the whole text.
        g.horizontalHeader()->resizeSection(0, 30);
        const QModelIndex clipped = g.IndexOf(4, 0);
        QVERIFY(g.IsClipped(clipped));
        const QPoint at = g.visualRect(clipped).center();
        QHelpEvent tip(QEvent::ToolTip, at, g.viewport()->mapToGlobal(at));
        QApplication::sendEvent(g.viewport(), &tip);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("3回東京8日"));
        // A text that fits shows none.
        const QModelIndex fits = g.IndexOf(7, 1);
        QVERIFY(!g.IsClipped(fits));
        const QPoint at2 = g.visualRect(fits).center();
        QHelpEvent none(QEvent::ToolTip, at2, g.viewport()->mapToGlobal(at2));
        QApplication::sendEvent(g.viewport(), &none);
        QTRY_VERIFY(!QToolTip::isVisible());

        // "行の高さを自動調整" grows the rows whose wrapped texts need it, also
        // those scrolled to later; turned off, the rows are as before.
        const int before = g.rowHeight(g.IndexOf(4, 0).row());
        QVERIFY(F().Command(cmd::ViewFitRows)->isEnabled());
        F().Command(cmd::ViewFitRows)->trigger();
        QVERIFY(g.rowHeight(g.IndexOf(4, 0).row()) > before);
        QVERIFY(!g.IsClipped(clipped));
        g.scrollTo(g.IndexOf(363, 0), QAbstractItemView::PositionAtTop);
        QVERIFY(g.rowHeight(g.IndexOf(363, 0).row()) > before);
        F().Command(cmd::ViewFitRows)->trigger();
        QCOMPARE(g.rowHeight(g.IndexOf(4, 0).row()), before);
        QCOMPARE(g.rowHeight(g.IndexOf(363, 0).row()), before);
        F().Command(cmd::ViewHtml)->trigger();
        QVERIFY(!F().Command(cmd::ViewFitRows)->isEnabled());
    }

    // Runs last: the guide shows the screenshots the tests above took.
    void usageGuidePage() {
        const QString guide = QStringLiteral(TESSELLAN_SUPPORT "/index.html");
        QVERIFY(QFileInfo::exists(guide));
        QSignalSpy loaded(F().BrowserView(), &CQuorbView::pageLoaded);
        F().BrowserView()->load(QUrl::fromLocalFile(guide));
        QVERIFY(loaded.wait(kPageLoadTimeout));
        QTRY_COMPARE(F().BrowserView()->title(), QStringLiteral("Tessellan 使い方"));
        QCOMPARE(F().UrlCombo()->currentText(), QUrl::fromLocalFile(guide).toString());
        // Every picture the guide names is there and shows.
        QString broken = QStringLiteral("?");
        F().BrowserView()->page()->runJavaScript(
            QStringLiteral("Array.from(document.images).filter(i => !i.complete || i.naturalWidth == 0)"
                           ".map(i => i.getAttribute('src')).join(' ')"),
            [&broken](const QVariant& v) { broken = v.toString(); });
        QTRY_VERIFY(broken != QStringLiteral("?"));
        QCOMPARE(broken, QString());
        QTest::qWait(1000);  // the page painted, not only loaded
        SaveScreenshot(&F(), "guide_page_view.png");
    }
};

TESSELLAN_APP_TEST_MAIN(TestMarks)
#include "test_marks.moc"
