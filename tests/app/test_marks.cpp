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
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QToolTip>
#include <array>
#include <cmath>
#include <QWebEnginePage>
#include <map>

#include "CommandIds.h"
#include "ControlIds.h"
#include "CsvListView.h"
#include "DayRun.h"
#include "QtText.h"
#include "day_fixture.h"
#include "frame_test.h"
#include "output/execute.h"
#include "output/used_cells.h"
#include "table/csv_grid.h"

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

class TestMarks : public FrameTest {
    Q_OBJECT

    // The multi-race page in the CSV list with the project settings open.
    void ShowMultiRacePage(const char* pageScreenshot = nullptr) {
        QVERIFY(OpenPageFile(F(), answers_, kFixtures + QStringLiteral("/multi_race.html")));
        if (pageScreenshot) {
            QTest::qWait(1000);  // the page painted, not only loaded
            SaveGuideScreenshot(&F(), pageScreenshot);
        }
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(F().State().m_nViewMode, kModeCsvList);
        triggerAction(F().Command(cmd::ProjectSettings));
        QVERIFY(Settings());
    }

private slots:
    void init() {
        StartFrame();
        if (frame_) frame_->resize(1000, 700);
    }
    void cleanup() { EndFrame(); }

    void marksAfterDesignatingAMultiRacePage() {
        ShowMultiRacePage("guide_page.png");
        if (QTest::currentTestFailed()) return;
        // Nothing designated yet: nothing marked, no legend.
        QVERIFY(MarksShown(Grid()).empty());
        QVERIFY(!F().CsvListView()->MarkLegend()->isVisible());

        // The date alone.
        Designate(ctl::settings::DesignateDate, 3, 0, 3, 0);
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
        QLabel* legend = F().CsvListView()->MarkLegend();
        QVERIFY(legend->isVisible());
        for (const QString& name : {QStringLiteral("日付"), QStringLiteral("競馬場"), QStringLiteral("レース番号"),
                                    QStringLiteral("馬番"), QStringLiteral("指数１"), QStringLiteral("指数２")})
            QVERIFY2(legend->text().contains(name), qPrintable(name));
        QVERIFY(!legend->text().contains(QStringLiteral("指数３")));

        Grid().scrollTo(Grid().IndexOf(1, 0), QAbstractItemView::PositionAtTop);
        Grid().clearSelection();
        SaveGuideScreenshot(Settings(), "guide_settings.png");
        Press(ctl::Ok);
        QTRY_VERIFY(!Settings());
        SaveScreenshot(&F(), "marked_grid.png");
        SaveGuideScreenshot(&F(), "guide_csvlist.png");
    }

    void marksMoveWhenTheStoredPositionsChange() {
        ShowMultiRacePage();
        DesignateMultiRacePage();
        if (QTest::currentTestFailed()) return;

        // Index 1 designated again on index 2's column: its marks move there.
        Designate(ctl::settings::IndexDesignate[0], 7, 4, 15, 4);
        QCOMPARE(MarksShown(Grid()), ExpectedMarks(Grid().GetGrid(), {{4, kRoleIndex1 | kRoleIndex1 << 1}}));

        // A race header that loses its label is dropped by the next update.
        Grid().GetGrid().SetItemText(17, 1, "番号");
        Press(ctl::settings::UpdateProject);  // プロジェクトの更新
        Marks shown = MarksShown(Grid());
        QCOMPARE(shown.count({17, 0}), 0u);
        QCOMPARE(shown.count({18, 1}), 0u);
        QCOMPARE(shown.at({34, 0}), std::uint32_t(kRoleRace));
        // 2R's index header stands in no race's rows of its own: 3R reads
        // only the values under its own header, and nothing of 2R is read.
        QCOMPARE(shown.count({18, 4}), 0u);
        QCOMPARE(shown.at({35, 4}), std::uint32_t(kRoleIndex1 | kRoleIndex1 << 1));

        // Positions stored in the record (as a project file brings them) are
        // marked where they point once the project is taken up again.
        F().Project().m_nDateRow = 2;
        F().Project().m_nDateCol = 1;
        Press(ctl::Ok);
        QTRY_VERIFY(!Settings());
        F().RefreshCellMarks();
        QCOMPARE(Grid().Model()->MarksAt(2, 1), std::uint32_t(kRoleDate));
        QCOMPARE(Grid().Model()->MarksAt(3, 0), 0u);

        // Marks off, and no marks on an index output.
        triggerAction(F().Command(cmd::ViewCellMarks));
        QVERIFY(!Grid().Model()->HasMarks());
        QVERIFY(!F().CsvListView()->MarkLegend()->isVisible());
        triggerAction(F().Command(cmd::ViewCellMarks));
        QVERIFY(Grid().Model()->HasMarks());
        // The output of index 1 as Execute leaves it: ready, and offered once
        // the user comes back to the CSV list.
        F().State().m_bIndexOutputReady = 1;
        triggerAction(F().Command(cmd::ViewHtml));
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ViewIndex1));
        QCOMPARE(F().State().m_nViewMode, kModeIndexOut);
        QVERIFY(!Grid().Model()->HasMarks());
    }

    void statusBarTellsWhatExecuteWrote() {
        const QString outDir = ChooseOutputFolder();
        ShowMultiRacePage();
        DesignateMultiRacePage();
        if (QTest::currentTestFailed()) return;
        Press(ctl::settings::IndexCheck[2]);
        Designate(ctl::settings::IndexDesignate[2], 7, 3, 15, 3);

        // Index 1: a file per racecourse, through the dialog; index 2 one file;
        // index 3 into a folder that does not exist.
        bool dialogDone = false;
        OnNextModal([&](QWidget* d) {
            Ctl<QPushButton>(d, ctl::output::BrowseFolder)->click();
            Ctl<QLineEdit>(d, ctl::output::DayTemplate)->setText(QStringLiteral("%Y3%M1%D1_%P2.csv"));
            SaveGuideScreenshot(d, "guide_output.png");
            Ctl<QPushButton>(d, ctl::Ok)->click();
            dialogDone = true;
        });
        Press(ctl::settings::IndexOutput[0]);
        QVERIFY(dialogDone);
        ProjectRecord& rec = F().Project();
        rec.m_strOutFolder[1] = FromQ(outDir);
        rec.m_nOutputMode[1] = kOutputSingle;
        rec.m_strOutSingleName[1] = "all.csv";
        rec.m_strOutFolder[2] = FromQ(outDir + QStringLiteral("/missing"));
        Press(ctl::Ok);
        QTRY_VERIFY(!Settings());

        triggerAction(F().Command(cmd::Execute));
        // The failed index still shows its message box.
        QCOMPARE(sink_->messages, std::vector<std::string>{"指定したファイルまたはフォルダに誤りがあります"});
        QVERIFY(QFileInfo::exists(outDir + QStringLiteral("/20240526_新潟.csv")));
        const QString shown = F().statusBar()->currentMessage();
        QCOMPARE(shown, QStringLiteral("指数１: 36レース 466頭 → 20240526_東京.csv ほか2ファイル ／ "
                                       "指数２: 36レース 466頭 → all.csv ／ "
                                       "指数３: 失敗 指定したファイルまたはフォルダに誤りがあります"));
        // The strip above the grid says the same, and that an index failed.
        QVERIFY(F().ExecuteResultFailed());
        QVERIFY(F().CsvListView()->ResultStrip()->isVisible());
        QVERIFY(F().CsvListView()->ResultStrip()->text().endsWith(shown));
        Grid().clearSelection();
        SaveGuideScreenshot(&F(), "guide_execute.png");
        // Execute's marks stay on the CSV list it read.
        QCOMPARE(Grid().Model()->MarksAt(7, 3), std::uint32_t(kRoleIndex1 | kRoleIndex1 << 2));
    }

    // The settings dialog opens where the placement rules put it on this
    // screen, and on a common desktop screen it leaves every cell in sight:
    // the picture shows the window and the dialog as they stand there.
    void settingsDialogBesideTheGrid() {
        ShowMultiRacePage();
        if (QTest::currentTestFailed()) return;
        QDialog* dlg = Settings();
        const QRect screen = F().screen()->availableGeometry();
        QTRY_COMPARE(dlg->pos(), CMainFrame::PlaceBeside(screen, F().frameGeometry(), dlg->frameGeometry().size()).dialog);

        const CMainFrame::Beside desk =
            CMainFrame::PlaceBeside(QRect(0, 0, 1920, 1040), QRect(QPoint(0, 0), F().size()), dlg->size());
        QVERIFY(!desk.window.intersects(QRect(desk.dialog, dlg->size())));
        Grid().clearSelection();
        QImage picture(desk.dialog.x() + dlg->width(), std::max(F().height(), dlg->height()), QImage::Format_RGB32);
        picture.fill(QColor(0x50, 0x60, 0x70));
        {
            QPainter p(&picture);
            p.drawPixmap(desk.window.topLeft(), F().grab());
            p.drawPixmap(QPoint(desk.dialog.x(), 0), dlg->grab());
        }
        QVERIFY(picture.save(QStringLiteral(TESSELLAN_SCREENSHOTS "/settings_beside_grid.png")));
    }

    // Execute's result stays in sight: the pointer passing over a tool-bar
    // button (its status tip replaces the status bar's text) leaves the strip
    // above the grid alone; another page takes it away.
    void executeResultStaysInSight() {
        QTemporaryDir out;
        ShowMultiRacePage();
        DesignateMultiRacePage();
        if (QTest::currentTestFailed()) return;
        ProjectRecord& rec = F().Project();
        for (int i : {0, 1}) {
            rec.m_strOutFolder[i] = FromQ(out.path());
            rec.m_nOutputMode[i] = kOutputSingle;
            rec.m_strOutSingleName[i] = i == 0 ? "one.csv" : "two.csv";
        }
        Press(ctl::Ok);
        QTRY_VERIFY(!Settings());

        QToolBar* bar = F().MainToolBar();
        QTest::mouseClick(bar->widgetForAction(F().Command(cmd::Execute)), Qt::LeftButton);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        const QString summary = QStringLiteral("指数１: 36レース 466頭 → one.csv ／ 指数２: 36レース 466頭 → two.csv");
        QLabel* strip = F().CsvListView()->ResultStrip();
        QVERIFY(strip->isVisible());
        QVERIFY(strip->text().endsWith(summary));
        QVERIFY(!F().ExecuteResultFailed());

        QWidget* about = bar->widgetForAction(F().Command(cmd::AppAbout));
        QTest::mouseMove(about);
        QStatusTipEvent tip(F().Command(cmd::AppAbout)->statusTip());
        QApplication::sendEvent(about, &tip);
        QCOMPARE(F().statusBar()->currentMessage(), F().Command(cmd::AppAbout)->statusTip());
        QVERIFY(strip->isVisible());
        QVERIFY(strip->text().endsWith(summary));
        if (Settings()) Settings()->move(F().frameGeometry().right() + 8, F().y());
        Grid().clearSelection();
        SaveGuideScreenshot(&F(), "guide_result.png");

        // Execute again: every race stands in its file already, and the strip says so.
        QTest::mouseClick(bar->widgetForAction(F().Command(cmd::Execute)), Qt::LeftButton);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        QVERIFY2(strip->text().endsWith(summary + QStringLiteral(
                                                      " ／ 既に出力済みのレースを再度追加しました（72レース）。置き換えるには"
                                                      "プロジェクト設定の「同じレースの行を置き換える」をオンにして下さい")),
                 qPrintable(strip->text()));

        // The same page shown again keeps it; another page does not.
        triggerAction(F().Command(cmd::ViewHtml));
        triggerAction(F().Command(cmd::ViewCsvList));
        QVERIFY(strip->isVisible());
        QVERIFY(OpenPageFile(F(), answers_, Fixture("second_page.html")));
        QVERIFY(F().ExecuteResult().isEmpty());
        QVERIFY(strip->isHidden());
    }

    // Marks of several roles on one cell show as side-by-side stripes, one per
    // role, and stay under the selection (drawn as a frame). The colours of
    // the roles stay apart also as people with red-green or blue-yellow
    // colour blindness see them.
    void marksOfSeveralRolesAndTheSelection() {
        ShowMultiRacePage();
        if (QTest::currentTestFailed()) return;
        Press(ctl::Cancel);
        QTRY_VERIFY(!Settings());
        CGridCtrl& g = Grid();
        g.BeginFill();
        FillGridFromCsv(g.GetGrid(), "2024年5月26日 3回東京8日,,x\n,,\n");
        g.EndFill();
        g.horizontalHeader()->resizeSection(0, 240);
        g.horizontalHeader()->resizeSection(1, 120);
        const std::uint32_t four = kRoleDate | kRoleRacecourse | kRoleKai | kRoleNichi;
        g.SetCellMarks({{1, 0, four}, {1, 1, four}});
        const QList<QColor> colors = CGridModel::RoleColors(four);
        QCOMPARE(colors.size(), 4);

        // The empty cell (1, 1): a stripe of each colour, in role order, with
        // and without the selection over it.
        auto stripesShown = [&] {
            const QImage shot = g.viewport()->grab().toImage();
            const QRect cell = g.visualRect(g.IndexOf(1, 1));
            for (int i = 0; i < 4; ++i) {
                const QPoint at(cell.left() + cell.width() * (2 * i + 1) / 8, cell.center().y());
                if (shot.pixelColor(at * shot.devicePixelRatio()) != colors[i]) return false;
            }
            return true;
        };
        g.clearSelection();
        QVERIFY(stripesShown());
        ClickCell(g, 1, 1);
        QVERIFY(g.selectionModel()->isSelected(g.IndexOf(1, 1)));
        QVERIFY(stripesShown());
        ClickCell(g, 1, 0);
        SaveGuideScreenshot(&F(), "guide_marks.png");

        // Every two role colours, as seen with normal vision and each of the
        // three common colour blindnesses (simulation matrices of Machado et
        // al., 2009, on linear RGB), differ by at least 30 of 255 in RGB.
        static const double kSee[4][3][3] = {
            {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
            {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
            {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}},
        };
        auto toLinear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        auto toSrgb = [](double c) {
            c = std::clamp(c, 0.0, 1.0);
            return 255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
        };
        auto seen = [&](const QColor& c, int vision) {
            const double lin[3] = {toLinear(c.redF()), toLinear(c.greenF()), toLinear(c.blueF())};
            std::array<double, 3> out{};
            for (int i = 0; i < 3; ++i)
                out[i] = toSrgb(kSee[vision][i][0] * lin[0] + kSee[vision][i][1] * lin[1] + kSee[vision][i][2] * lin[2]);
            return out;
        };
        const QList<QColor> all = CGridModel::RoleColors(~0u);
        QCOMPARE(all.size(), 11);
        for (int vision = 0; vision < 4; ++vision)
            for (int a = 0; a < all.size(); ++a)
                for (int b = a + 1; b < all.size(); ++b) {
                    const auto x = seen(all[a], vision), y = seen(all[b], vision);
                    const double d = std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
                    QVERIFY2(d >= 30, qPrintable(QStringLiteral("vision %1: roles %2 and %3").arg(vision).arg(a).arg(b)));
                }
    }

    // Wrapped text cut off below ends in an ellipsis on the last line that fits.
    void wrappedTextCutWithAnEllipsis() {
        const QFont font = QApplication::font();
        const int line = QFontMetrics(font).lineSpacing();
        const QString text = QStringLiteral("東京 芝2400m 良 17頭 3歳オープン 定量 フルゲート 発走15:40");
        QStringList lines;
        QVERIFY(CGridDelegate::FitsIn(font, text, QRect(0, 0, 2000, line), lines));
        QVERIFY(lines.isEmpty());
        QVERIFY(!CGridDelegate::FitsIn(font, text, QRect(0, 0, 90, line * 2 + line / 2), lines));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(text.startsWith(lines.first()));
        // A line break in the cell breaks the line there.
        QVERIFY(!CGridDelegate::FitsIn(font, QStringLiteral("上\n中\n下"), QRect(0, 0, 200, line * 2), lines));
        QCOMPARE(lines.first(), QStringLiteral("上"));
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
        triggerAction(F().Command(cmd::ViewFitRows));
        QVERIFY(g.rowHeight(g.IndexOf(4, 0).row()) > before);
        QVERIFY(!g.IsClipped(clipped));
        g.scrollTo(g.IndexOf(363, 0), QAbstractItemView::PositionAtTop);
        QVERIFY(g.rowHeight(g.IndexOf(363, 0).row()) > before);
        triggerAction(F().Command(cmd::ViewFitRows));
        QCOMPARE(g.rowHeight(g.IndexOf(4, 0).row()), before);
        QCOMPARE(g.rowHeight(g.IndexOf(363, 0).row()), before);
        triggerAction(F().Command(cmd::ViewHtml));
        QVERIFY(!F().Command(cmd::ViewFitRows)->isEnabled());
    }

    // The tool tip of a cut-off cell shows while the settings dialog, a window
    // of its own, is the active one: the pointer resting on the cell brings it.
    void toolTipsWhileTheDialogIsActive() {
        ShowMultiRacePage();
        if (QTest::currentTestFailed()) return;
        CGridCtrl& g = Grid();
        g.horizontalHeader()->resizeSection(0, 30);
        const QModelIndex clipped = g.IndexOf(4, 0);
        QVERIFY(g.IsClipped(clipped));
        QToolTip::hideText();
        Settings()->activateWindow();
        QTRY_VERIFY(Settings()->isActiveWindow());
        QVERIFY(!F().isActiveWindow());
        const QPoint at = g.visualRect(clipped).center();
        QTest::mouseMove(g.viewport(), at - QPoint(2, 0));
        QTest::mouseMove(g.viewport(), at);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
        QCOMPARE(QToolTip::text(), QStringLiteral("3回東京8日"));
    }

    // The settings dialog beside the grid of a maximised window, where the
    // placement puts it, as the guide shows it: a picture of the screen.
    void dialogBesideAMaximisedWindowForTheGuide() {
        QVERIFY(OpenPageFile(F(), answers_, kFixtures + QStringLiteral("/multi_race.html")));
        F().showMaximized();
        QTRY_VERIFY(F().isMaximized());
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ProjectSettings));
        QVERIFY(Settings());
        DesignateMultiRacePage();
        if (QTest::currentTestFailed()) return;
        const QRect screen = F().screen()->geometry();
        QVERIFY(screen.contains(Settings()->geometry()));
        Grid().scrollTo(Grid().IndexOf(1, 0), QAbstractItemView::PositionAtTop);
        Grid().clearSelection();
        SaveGuideScreen(screen, {&F(), Settings()}, "guide_maximized.png");
    }

    // A saved page whose declaration names another charset than its bytes are
    // in, read as the batch reads it; the status bar tells so, as the guide shows.
    void charsetLineForTheGuide() {
        QVERIFY(OpenPageFile(F(), answers_, Fixture("mislabeled_card.html")));
        QLabel* pane = F().findChild<QLabel*>(QStringLiteral("pane_charset"));
        QVERIFY(pane);
        QTRY_COMPARE(pane->text(), QStringLiteral("文字コード: UTF-8（ページの宣言はEUC-JP）"));
        QVERIFY(pane->isVisible());
        QTest::qWait(1000);  // the page painted, not only loaded
        SaveGuideScreenshot(&F(), "guide_charset.png");
    }

    // The progress dialog of "このページから一日分を実行" on the invented day,
    // as the guide shows it.
    void dayProgressForTheGuide() {
        QTemporaryDir dir;
        const QString project = MakeDayProject(dir.path());
        QVERIFY(!project.isEmpty());
        answers_.paths << project;
        triggerAction(F().Command(cmd::FileOpenProject));
        QVERIFY(OpenPageFile(F(), answers_, kFixtures + QStringLiteral("/day/race_05_02.html")));
        bool shot = false;
        connect(F().DayRun(), &CDayRun::pageDone, this, [this, &shot](int done, int) {
            if (done != 4 || shot) return;
            shot = true;
            SaveGuideScreenshot(F().DayRun()->Dialog(), "guide_day.png");
        });
        triggerAction(F().Command(cmd::ExecuteDay));
        QVERIFY(shot);
    }

    // Runs last: the guide shows the screenshots the tests above took.
    void usageGuidePage() {
        const QString guide = QStringLiteral(TESSELLAN_SUPPORT "/index.html");
        QVERIFY(QFileInfo::exists(guide));
        QSignalSpy loaded(F().BrowserView(), &CBrowserView::pageLoaded);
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
