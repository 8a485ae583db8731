// "このページから一日分を実行": the current project over the pages of the day
// the page shown links to, with a progress dialog that can stop the run.
#include <QProgressDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include "CommandIds.h"
#include "DayRun.h"
#include "QtText.h"
#include "day_fixture.h"
#include "frame_test.h"

using namespace tessellan;

// Runs the day command in a real main window and checks it against the batch command, which
// supplies the expected CSV by running the same pages singly. A test first calls OpenDay, which
// makes the project, opens it and then shows the page whose links give the day. It then triggers
// the command and reads the run's result, the written file and the status texts. FrameTest gives
// each test a fresh window and answers the file dialogs from the queued paths.
class TestDay : public FrameTest {
    Q_OBJECT

    // The day's project opened and 東京2R shown.
    QString OpenDay(QTemporaryDir& dir) {
        const QString project = MakeDayProject(dir.path());
        // An empty return reports any failed step; the caller has to check it, since a QVERIFY in
        // here would leave only this helper.
        if (project.isEmpty()) return QString();
        answers_.paths << project;
        triggerAction(F().Command(cmd::FileOpenProject));
        if (!OpenPageFile(F(), answers_, QStringLiteral(TESSELLAN_FIXTURES "/day/race_05_02.html"))) return QString();
        return project;
    }

private slots:
    void commandBesideExecute() {
        // At this point the window shows the race page but no project has been opened.
        QVERIFY(!F().Command(cmd::ExecuteDay)->isEnabled());
        QCOMPARE(F().Command(cmd::ExecuteDay)->text(), QStringLiteral("このページから一日分を実行"));
        auto* bar = F().findChild<QToolBar*>(ctl::ToolBarName(ctl::MainToolBar));
        QVERIFY(bar);
        const QList<QAction*> buttons = bar->actions();
        const int execute = buttons.indexOf(F().Command(cmd::Execute));
        // Without this check a missing button, index -1, would make the next line look at button
        // 0.
        QVERIFY(execute >= 0);
        QCOMPARE(buttons.value(execute + 1), F().Command(cmd::ExecuteDay));
    }

    // The whole day: the eight races in race order as eight runs of one page
    // each write them, the next day's page and the cut-off page refused with
    // their reasons; the view stays on the page shown.
    void runsTheDay() {
        QTemporaryDir dir;
        const QString project = OpenDay(dir);
        QVERIFY(!project.isEmpty());
        QVERIFY(F().Command(cmd::ExecuteDay)->isEnabled());
        triggerAction(F().Command(cmd::ExecuteDay));
        QVERIFY(F().DayRun());
        const DayRunResult& r = F().DayRun()->Result();
        // Ten pages are tried: eight run, and race_06_01 and race_08_05 are refused.
        QCOMPARE(r.pages, 10);
        QCOMPARE(r.executed, 8);
        QCOMPARE(r.indexes[0].races, 8);
        QVERIFY(!r.cancelled);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        const QStringList races = {"race_05_01.html", "race_05_02.html", "race_05_03.html", "race_05_04.html",
                                   "race_08_01.html", "race_08_02.html", "race_08_03.html", "race_08_04.html"};
        // The single runs write to their own folder, so they leave the day's file untouched. The
        // comparison covers the order of the lines as well as their content.
        QCOMPARE(ReadAll(dir.path() + QStringLiteral("/out/day.csv")),
                 DayLinesOf(project, dir.path() + QStringLiteral("/single"), races));
        const QString strip = F().ExecuteResult();
        QVERIFY2(strip.startsWith(QStringLiteral("指数１: 8レース")), qPrintable(strip));
        QVERIFY2(strip.contains(QStringLiteral("race_06_01.html: 別の日のレースです")), qPrintable(strip));
        QVERIFY2(strip.contains(QStringLiteral("race_08_05.html: ")), qPrintable(strip));
        // Two refused pages are enough to mark the result failed, although eight races were
        // written.
        QVERIFY(F().ExecuteResultFailed());
        QVERIFY2(F().statusBar()->currentMessage().startsWith(QStringLiteral("一日分: 10ページ中 8ページ実行 8レース")),
                 qPrintable(F().statusBar()->currentMessage()));
        QCOMPARE(F().BrowserView()->url(), QUrl::fromLocalFile(QStringLiteral(TESSELLAN_FIXTURES "/day/race_05_02.html")));
    }

    // Cancelled after three pages: those three pages' lines stay, no more.
    void cancelKeepsWhatWasWritten() {
        QTemporaryDir dir;
        const QString project = OpenDay(dir);
        QVERIFY(!project.isEmpty());
        QVERIFY(F().DayRun());
        QStringList labels;
        // The slot runs during the run, while the dialog still exists. Calls 1 and 2 only record
        // the label; call 3 records it and then cancels, so three labels mean that no page
        // followed.
        connect(F().DayRun(), &CDayRun::pageDone, this, [this, &labels](int done, int) {
            QProgressDialog* d = F().DayRun()->Dialog();
            QVERIFY(d);
            QVERIFY(d->isVisible());
            labels << d->labelText();
            if (done == 3) d->cancel();
        });
        triggerAction(F().Command(cmd::ExecuteDay));
        // Read straight after the trigger without waiting: the run has to be over by then.
        const DayRunResult& r = F().DayRun()->Result();
        QVERIFY(r.cancelled);
        QCOMPARE(r.pages, 3);
        QCOMPARE(labels.size(), 3);
        QVERIFY2(labels[2].startsWith(QStringLiteral("3 / ")), qPrintable(labels[2]));
        QVERIFY2(labels[2].contains(QStringLiteral("race_05_03.html")), qPrintable(labels[2]));
        QCOMPARE(ReadAll(dir.path() + QStringLiteral("/out/day.csv")),
                 DayLinesOf(project, dir.path() + QStringLiteral("/single"),
                            {"race_05_01.html", "race_05_02.html", "race_05_03.html"}));
        QVERIFY(F().statusBar()->currentMessage().contains(QStringLiteral("中止しました")));
        QVERIFY(!F().DayRun()->Dialog());
    }
};

TESSELLAN_APP_TEST_MAIN(TestDay)
#include "test_day.moc"
