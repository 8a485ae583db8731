// A project designated in the window on one page and executed on the site's
// next page, whose rows moved: the same lines, the window saying which cells it
// followed, and the project keeping the cells the user designated.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include "CommandIds.h"
#include "ControlIds.h"
#include "QtText.h"
#include "frame_test.h"
#include "project/project_file.h"

using namespace tessellan;

// Runs the whole path through the real frame: designate cells, execute, change the page, execute
// again. The first run's output is the expected value for the second.
class TestFollow : public FrameTest {
    Q_OBJECT
private slots:
    void theNextPageWithRowsAddedAtTheTop() {
        const QString outDir = ChooseOutputFolder();
        const QString card = QStringLiteral(TESSELLAN_FIXTURES) + QStringLiteral("/follow/card.html");

        QVERIFY(OpenPageFile(F(), answers_, card));
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ProjectSettings));
        QVERIFY(Settings());
        Press(ctl::settings::UseKaiNichi);  // 回次日次使用
        // The numbers are start row, start column, end row and end column. The saved project
        // confirms this at the end, with date row 2 and horse row 5.
        Designate(ctl::settings::DesignateDate, 2, 0, 2, 0);
        Designate(ctl::settings::DesignateCourse, 2, 1, 2, 1);
        Designate(ctl::settings::DesignateKai, 2, 1, 2, 1);
        Designate(ctl::settings::DesignateNichi, 2, 1, 2, 1);
        Designate(ctl::settings::DesignateRaceNumber, 2, 2, 2, 2);
        // Rows 5 to 12 of column 1 make eight horses, and the index values below are taken from
        // the same rows of column 4.
        Designate(ctl::settings::DesignateHorses, 5, 1, 12, 1);
        Press(ctl::settings::IndexCheck[0]);
        Designate(ctl::settings::IndexDesignate[0], 5, 4, 12, 4);
        bool dialogDone = false;
        // The handler has to be in place before the output button is pressed, because that press
        // opens the dialog. dialogDone then proves that the handler ran to its end.
        OnNextModal([&](QWidget* d) {
            Ctl<QPushButton>(d, ctl::output::BrowseFolder)->click();
            Ctl<QRadioButton>(d, ctl::output::Single)->click();
            Ctl<QLineEdit>(d, ctl::output::SingleName)->setText(QStringLiteral("index.csv"));
            Ctl<QPushButton>(d, ctl::Ok)->click();
            dialogDone = true;
        });
        Press(ctl::settings::IndexOutput[0]);
        QVERIFY(dialogDone);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        Press(ctl::Ok);
        // Keeps processing events until the settings window is gone, so Execute starts with it
        // closed.
        QTRY_VERIFY(!Settings());
        triggerAction(F().Command(cmd::Execute));
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        const QByteArray designatedLines = ReadAll(outDir + QStringLiteral("/index.csv"));
        // One line for the race: a leading field, then eight values, one for each designated row.
        QCOMPARE(designatedLines, QByteArray("202604050911,72,65,70,58,66,77,61,59\r\n"));
        // On the page where the cells were designated nothing has moved, so the status bar must
        // not report following.
        QVERIFY(!F().statusBar()->currentMessage().contains(QStringLiteral("追従")));

        // The next page: two notice rows at the top.
        QFile::remove(outDir + QStringLiteral("/index.csv"));
        QByteArray page = ReadAll(card);
        // Inserting before the first paragraph pushes everything below down by two rows: date row
        // 2 becomes 4 and index heading row 4 becomes 6.
        page.insert(page.indexOf("<p>"), QByteArray(u8"<p>お知らせ</p><p>キャンペーン</p>"));
        const QString next = outDir + QStringLiteral("/next.html");
        QFile file(next);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page);
        // Closing flushes the page to disk before the frame opens it.
        file.close();
        QVERIFY(OpenPageFile(F(), answers_, next));
        triggerAction(F().Command(cmd::Execute));
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        // The first index.csv was deleted before this run, so a match means the file was written
        // again from the moved cells.
        QCOMPARE(ReadAll(outDir + QStringLiteral("/index.csv")), designatedLines);
        QVERIFY(F().statusBar()->currentMessage().startsWith(
            QStringLiteral("日付セル 2,0 → 4,0 ほか6件を追従しました")));
        QVERIFY(F().statusBar()->toolTip().contains(QStringLiteral("指数１見出し 4,4 → 6,4")));
        // Execute and the marks read the cells found ...
        QCOMPARE(F().Project().m_nDateRow, 4);
        // ... and a saved project keeps the cells the user designated.
        ProjectRecord saved;
        // A round trip through bytes shows what a saved file would hold: the live project has date
        // row 4, the reloaded one has 2.
        QCOMPARE(LoadProjectBytes(SaveProjectBytes(F().Project()), saved), ProjectLoad::Loaded);
        QCOMPARE(saved.m_nDateRow, 2);
        QCOMPARE(saved.m_nHorseRow, 5);
    }
};

TESSELLAN_APP_TEST_MAIN(TestFollow)
#include "test_follow.moc"
