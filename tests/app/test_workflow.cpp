// The whole job in the window, the way a user does it: a race page opened from
// a file, the CSV list, the project settings with cells picked in the grid, the
// output files set, Execute, the index output shown; then the project saved,
// cleared, opened again and applied to the next page of the same site.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "CommandIds.h"
#include "ControlIds.h"
#include "CsvListView.h"
#include "QtText.h"
#include "frame_test.h"

using namespace tessellan;

namespace {

const QString kFixtures = QStringLiteral(TESSELLAN_FIXTURES);

// The view text of one index as the batch command printed it for the same page.
std::string ViewTextOf(const QByteArray& views, int n) {
    const QByteArray head = "[index " + QByteArray::number(n) + "]\n";
    int from = views.indexOf(head);
    if (from < 0) return {};
    from += head.size();
    int to = views.indexOf("\n[index ", from);
    return views.mid(from, to < 0 ? -1 : to + 1 - from).toStdString();
}

// Runs fn on the window named name once it shows (the windows a click opens
// one after the other, with the page read again between them).
void WhenShown(const QString& name, std::function<void(QWidget*)> fn) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != name || !w->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            fn(w);
            return;
        }
    });
    timer->start();
}

// tessellan-cli with args; its exit status (-1 when it did not end).
int RunCli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TESSELLAN_CLI), args);
    if (!p.waitForFinished(60000)) return -1;
    return p.exitCode();
}

}  // namespace

class TestWorkflow : public FrameTest {
    Q_OBJECT
private slots:
    void fromPageToIndexFilesAndBackFromTheProject() {
        const QString outDir = ChooseOutputFolder();

        // The page, then its tables in the grid.
        QVERIFY(OpenPageFile(F(), answers_, kFixtures + QStringLiteral("/multi_race.html")));
        QVERIFY(!F().Command(cmd::Execute)->isEnabled());
        triggerAction(F().Command(cmd::ViewCsvList));
        QCOMPARE(F().State().m_nViewMode, kModeCsvList);
        QCOMPARE(ToQ(Grid().GetGrid().GetItemText(3, 0)), QStringLiteral("2024年5月26日(日)"));

        // The project settings of this view.
        triggerAction(F().Command(cmd::ProjectSettings));
        QVERIFY(Settings() && Settings()->isVisible());
        SaveScreenshot(Settings(), "workflow_project_settings.png");
        DesignateMultiRacePage();
        if (QTest::currentTestFailed()) return;
        QCOMPARE(Ctl<QLineEdit>(Settings(), ctl::settings::Year)->text(), QStringLiteral("2024"));
        QCOMPARE(Ctl<QLineEdit>(Settings(), ctl::settings::HorseTo)->text(), QStringLiteral("9"));

        // Index 1: one file per day and racecourse in the chosen folder.
        bool dialogDone = false;
        OnNextModal([&](QWidget* d) {
            Ctl<QPushButton>(d, ctl::output::BrowseFolder)->click();
            QCOMPARE(Ctl<QLineEdit>(d, ctl::output::Folder)->text(), outDir);
            Ctl<QLineEdit>(d, ctl::output::DayTemplate)->setText(QStringLiteral("%Y3%M1%D1_%P2.csv"));
            Ctl<QPushButton>(d, ctl::Ok)->click();
            dialogDone = true;
        });
        Press(ctl::settings::IndexOutput[0]);
        QVERIFY(dialogDone);
        // Index 2: everything in one file, identifiers with meeting, day and horse number.
        dialogDone = false;
        OnNextModal([&](QWidget* d) {
            Ctl<QPushButton>(d, ctl::output::BrowseFolder)->click();
            Ctl<QRadioButton>(d, ctl::output::Single)->click();
            Ctl<QLineEdit>(d, ctl::output::SingleName)->setText(QStringLiteral("all.csv"));
            Ctl<QRadioButton>(d, ctl::output::Format[3])->click();
            Ctl<QPushButton>(d, ctl::Ok)->click();
            dialogDone = true;
        });
        Press(ctl::settings::IndexOutput[1]);
        QVERIFY(dialogDone);
        QCOMPARE(ToQ(F().Project().m_strOutFolder[1]), outDir);

        // OK: the window goes once the click is handled; Execute is offered.
        Press(ctl::Ok);
        QTRY_VERIFY(!Settings());
        QVERIFY(F().Command(cmd::Execute)->isEnabled());

        triggerAction(F().Command(cmd::Execute));
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        QVERIFY(Settings());  // Execute opened the project settings again
        const QString run = kFixtures + QStringLiteral("/run/");
        QCOMPARE(ReadAll(outDir + QStringLiteral("/20240526_東京.csv")), ReadAll(run + "multi_race_tokyo.csv"));
        QCOMPARE(ReadAll(outDir + QStringLiteral("/20240526_京都.csv")), ReadAll(run + "multi_race_kyoto.csv"));
        QCOMPARE(ReadAll(outDir + QStringLiteral("/20240526_新潟.csv")), ReadAll(run + "multi_race_niigata.csv"));
        QCOMPARE(ReadAll(outDir + QStringLiteral("/all.csv")), ReadAll(run + "multi_race_all.csv"));

        // "指数１出力" shows what Execute wrote for index 1.
        const QByteArray views = ReadAll(run + "multi_race_views.txt");
        const std::string view1 = ViewTextOf(views, 1);
        QCOMPARE(F().State().m_strIndexCsv[0], view1);
        QVERIFY(F().Command(cmd::ViewIndex1)->isEnabled());
        triggerAction(F().Command(cmd::ViewIndex1));
        QCOMPARE(F().State().m_nViewMode, kModeIndexOut);
        QCOMPARE(Grid().GetGrid().GetItemText(1, 0), std::string("202405260501"));
        QCOMPARE(Grid().GetGrid().GetItemText(1, 9), std::string("76"));
        QCOMPARE(Grid().GetGrid().GetItemText(36, 0), std::string("202405260412"));

        // The project saved, then cleared in the dialog.
        const QString project = outDir + QStringLiteral("/site.tsp");
        answers_.paths << project;
        triggerAction(F().Command(cmd::FileSaveAs));
        QVERIFY(QFileInfo::exists(project));
        // Cleared, then キャンセル: the project as it was when the dialog opened.
        Press(ctl::settings::ClearProject);
        QCOMPARE(F().Project().m_bIndexDesignated[0], 0);
        Press(ctl::Cancel);
        QTRY_VERIFY(!Settings());
        QCOMPARE(F().Project().m_bIndexDesignated[0], 1);
        QCOMPARE(F().Project().m_nRaceCount, 36);
        // Cleared, then OK.
        triggerAction(F().Command(cmd::ProjectSettings));
        Press(ctl::settings::ClearProject);
        Press(ctl::Ok);
        QTRY_VERIFY(!Settings());
        QCOMPARE(F().Project().m_bIndexDesignated[0], 0);
        QCOMPARE(F().Project().m_nRaceCount, 1);

        // Next week's page of the same site, the project opened again, Execute.
        // (The cleared project is let go for the saved one.)
        QVERIFY(OpenPageFile(F(), answers_, kFixtures + QStringLiteral("/app/multi_race_next.html")));
        answers_.paths << project;
        const auto askRevert = CPageDocument::askRevert;
        CPageDocument::askRevert = [](QWidget*, const QString&) { return true; };
        triggerAction(F().Command(cmd::FileOpenProject));
        CPageDocument::askRevert = askRevert;
        QCOMPARE(F().Project().m_bIndexDesignated[0], 1);
        QCOMPARE(F().Project().m_nRaceCount, 36);
        triggerAction(F().Command(cmd::Execute));
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        QCOMPARE(ToQ(Grid().GetGrid().GetItemText(3, 0)), QStringLiteral("2024年6月1日(土)"));
        const QString app = kFixtures + QStringLiteral("/app/");
        QCOMPARE(ReadAll(outDir + QStringLiteral("/20240601_東京.csv")), ReadAll(app + "multi_race_next_tokyo.csv"));
        QCOMPARE(ReadAll(outDir + QStringLiteral("/20240601_京都.csv")), ReadAll(app + "multi_race_next_kyoto.csv"));
        QCOMPARE(ReadAll(outDir + QStringLiteral("/20240601_新潟.csv")), ReadAll(app + "multi_race_next_niigata.csv"));
        // The single file keeps last week's lines and gets this week's after them.
        QCOMPARE(ReadAll(outDir + QStringLiteral("/all.csv")),
                 ReadAll(run + "multi_race_all.csv") + ReadAll(app + "multi_race_next_all.csv"));
        // Race 1 of 東京 read by eye: the new date and values.
        QVERIFY(ReadAll(outDir + QStringLiteral("/20240601_東京.csv")).startsWith("202406010501,75,94,88,59,78,65,59,82,84\r\n"));
    }

    // The settings dialog on a maximised window: right of the grid's used
    // columns, or at the screen's edge where they leave no room, never above
    // the screen; Execute leaves it where the user put it, and opens it there
    // again once it was closed.
    void settingsDialogStaysPutOnAMaximisedWindow() {
        const QString outDir = ChooseOutputFolder();
        QVERIFY(OpenPageFile(F(), answers_, kFixtures + QStringLiteral("/multi_race.html")));
        F().showMaximized();
        QTRY_VERIFY(F().isMaximized());
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ProjectSettings));
        QVERIFY(Settings());
        const QRect avail = F().screen()->availableGeometry();
        auto onScreen = [&] {
            const QRect at = Settings()->geometry();
            return at.top() >= avail.top() && at.left() >= avail.left() && at.right() <= avail.right();
        };
        QVERIFY(onScreen());
        // Right of the last used column, or at the screen's right edge.
        CGridCtrl& g = Grid();
        const int last = g.GetGrid().GetColumnCount() - 1;
        const int usedRight =
            g.viewport()->mapToGlobal(QPoint(g.columnViewportPosition(last) + g.columnWidth(last), 0)).x();
        QVERIFY(Settings()->frameGeometry().left() >= usedRight || Settings()->frameGeometry().right() == avail.right());

        DesignateMultiRacePage();
        if (QTest::currentTestFailed()) return;
        for (int i = 0; i < 2; ++i) F().Project().m_strOutFolder[i] = FromQ(outDir);
        Press(ctl::Ok);
        QTRY_VERIFY(!Settings());
        triggerAction(F().Command(cmd::Execute));
        QVERIFY(Settings());
        QVERIFY(onScreen());

        // The user moves it; Execute neither moves nor reopens it elsewhere.
        const QPoint put = avail.topLeft() + QPoint(20, 60);
        Settings()->move(put);
        const QRect was = Settings()->geometry();
        triggerAction(F().Command(cmd::Execute));
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        QCOMPARE(Settings()->geometry(), was);
        Press(ctl::Ok);
        QTRY_VERIFY(!Settings());
        triggerAction(F().Command(cmd::Execute));
        QVERIFY(Settings());
        QCOMPARE(Settings()->geometry(), was);
        QVERIFY(onScreen());
    }

    // A project with 回次日次 executed, then one without it: the second writes
    // meeting and day 00 in every line, the line the batch writes for it.
    void projectWithoutMeetingAndDayAfterOneWithThem() {
        const QString outDir = ChooseOutputFolder();
        const QString page = kFixtures + QStringLiteral("/multi_race.html");
        const QStringList cells = {QStringLiteral("--races"), QStringLiteral("multi"), QStringLiteral("--courses"),
                                   QStringLiteral("multi"), QStringLiteral("--date"), QStringLiteral("3,0"),
                                   QStringLiteral("--course"), QStringLiteral("4,0"), QStringLiteral("--race"),
                                   QStringLiteral("6,0"), QStringLiteral("--horse"), QStringLiteral("7,1:15,1"),
                                   QStringLiteral("--index"), QStringLiteral("1=7,3:15,3"), QStringLiteral("--format"),
                                   QStringLiteral("1=3"), QStringLiteral("--out-folder"), QStringLiteral("1=") + outDir};
        const QString with = outDir + QStringLiteral("/with.tsp");
        const QString without = outDir + QStringLiteral("/without.tsp");
        QCOMPARE(RunCli(QStringList{QStringLiteral("designate"), with, page} + cells +
                        QStringList{QStringLiteral("--kai-nichi"), QStringLiteral("on"), QStringLiteral("--kai"),
                                    QStringLiteral("4,0"), QStringLiteral("--nichi"), QStringLiteral("4,0"),
                                    QStringLiteral("--single"), QStringLiteral("1=with.csv")}),
                 0);
        QCOMPARE(RunCli(QStringList{QStringLiteral("designate"), without, page} + cells +
                        QStringList{QStringLiteral("--kai-nichi"), QStringLiteral("off"), QStringLiteral("--single"),
                                    QStringLiteral("1=without.csv")}),
                 0);

        QVERIFY(OpenPageFile(F(), answers_, page));
        for (const QString& project : {with, without}) {
            answers_.paths << project;
            triggerAction(F().Command(cmd::FileOpenProject));
            triggerAction(F().Command(cmd::Execute));
        }
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        QVERIFY(ReadAll(outDir + QStringLiteral("/with.csv")).startsWith("2024052605030801,"));
        const QByteArray lines = ReadAll(outDir + QStringLiteral("/without.csv"));
        QVERIFY(lines.startsWith("2024052605000001,"));

        // The batch's lines for the same project and page.
        QTemporaryDir batch;
        QCOMPARE(RunCli({QStringLiteral("run"), without, page, QStringLiteral("--out-dir"), batch.path()}), 0);
        QCOMPARE(lines, ReadAll(batch.path() + QStringLiteral("/without.csv")));
    }

    // "自動検出" on a page whose race cell and horse header only read with the
    // extended reading and the in-cell break: offered first, the list read
    // again with them, then the ticked column is 指数１.
    void autoDetectOffersTheReadingThePageNeeds() {
        QVERIFY(OpenPageFile(F(), answers_, kFixtures + QStringLiteral("/sites/result_a.html")));
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ProjectSettings));
        QVERIFY(Settings());
        bool asked = false, listed = false;
        WhenShown(QStringLiteral("AutoDetectReading"), [&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            asked = box->text().contains(QStringLiteral("読み取り方式「拡張」")) &&
                    box->text().contains(QStringLiteral("セル内改行文字「/」"));
            WhenShown(QStringLiteral("IndexCandidates"), [&](QWidget* list) {
                auto* rows = list->findChild<QListWidget*>(QStringLiteral("IndexCandidateList"));
                for (int i = 0; i < rows->count(); ++i)
                    if (rows->item(i)->text().startsWith(QStringLiteral("単勝"))) rows->item(i)->setCheckState(Qt::Checked);
                listed = true;
                static_cast<QDialog*>(list)->accept();
            });
            box->button(QMessageBox::Yes)->click();
        });
        Press(ctl::settings::AutoDetect);
        QVERIFY(asked);
        QVERIFY(listed);
        const ProjectRecord& rec = F().Project();
        QCOMPARE(rec.m_nReadingMode, kReadingExtended);
        QCOMPARE(rec.m_nCellBreakMode, kCellBreakReplace);
        QCOMPARE(rec.m_strCellBreakChar, std::string("/"));
        QCOMPARE(ToQ(Grid().GetGrid().GetItemText(2, 0)), QStringLiteral("11 R"));
        QCOMPARE(rec.m_nRaceRow[0], 2);
        QCOMPARE(rec.m_nHorseRow, 7);
        QCOMPARE(rec.m_nHorseCol, 2);
        QCOMPARE(rec.m_bIndexEnabled[0], 1);
        QCOMPARE(rec.m_nIndexCol[0], 5);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        QVERIFY(Ctl<QRadioButton>(Settings(), ctl::settings::ReadingExtended)->isChecked());
        QCOMPARE(Ctl<QLineEdit>(Settings(), ctl::settings::RaceNumber)->text(), QStringLiteral("11"));
    }
};

TESSELLAN_APP_TEST_MAIN(TestWorkflow)
#include "test_workflow.moc"
