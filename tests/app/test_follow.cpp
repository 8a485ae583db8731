// A project designated in the window on one page and executed on the site's
// next page, whose rows moved: the same lines, the window saying which cells it
// followed, and the project keeping the cells the user designated.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include "CommandIds.h"
#include "OutputFileDialog.h"
#include "QtText.h"
#include "app_test_main.h"
#include "app_window_helpers.h"
#include "project/project_file.h"
#include "project_settings_driver.h"

using namespace tessellan;

class TestFollow : public QObject {
    Q_OBJECT
    std::unique_ptr<CMainFrame> frame_;
    RecordingSink* sink_ = nullptr;
    FileDialogAnswers answers_;
    decltype(CFolderDialog::chooser) savedChooser_ = CFolderDialog::chooser;

    CMainFrame& F() { return *frame_; }
    QDialog* Settings() { return SettingsWindow(F()); }
    void Press(int id) { PressSettingsButton(F(), id); }
    void Designate(int id, int r0, int c0, int r1, int c1) { DesignateCells(F(), id, r0, c0, r1, c1); }

private slots:
    void init() {
        ClearStoredSettings();
        answers_ = FileDialogAnswers();
        answers_.Install();
        frame_ = ShowFrameOnRacePage(FixtureUrl("race_page.html"), sink_);
        QVERIFY(frame_);
    }
    void cleanup() {
        frame_.reset();
        CFolderDialog::chooser = savedChooser_;
    }

    void theNextPageWithRowsAddedAtTheTop() {
        QTemporaryDir out;
        const QString outDir = out.path();
        CFolderDialog::chooser = [outDir](QWidget*, const QString&, const QString&) { return outDir; };
        const QString card = QStringLiteral(TESSELLAN_FIXTURES) + QStringLiteral("/follow/card.html");

        QVERIFY(OpenPageFile(F(), answers_, card));
        F().Command(cmd::ViewCsvList)->trigger();
        F().Command(cmd::ProjectSettings)->trigger();
        QVERIFY(Settings());
        Press(1113);  // 回次日次使用
        Designate(1001, 2, 0, 2, 0);
        Designate(1002, 2, 1, 2, 1);
        Designate(1114, 2, 1, 2, 1);
        Designate(1123, 2, 1, 2, 1);
        Designate(1003, 2, 2, 2, 2);
        Designate(1004, 5, 1, 12, 1);
        Press(1066);
        Designate(1020, 5, 4, 12, 4);
        bool dialogDone = false;
        OnNextModal([&](QWidget* d) {
            Ctl<QPushButton>(d, 1072)->click();
            Ctl<QRadioButton>(d, 1070)->click();
            Ctl<QLineEdit>(d, 1071)->setText(QStringLiteral("index.csv"));
            Ctl<QPushButton>(d, 1)->click();
            dialogDone = true;
        });
        Press(1026);
        QVERIFY(dialogDone);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        Press(1);
        QTRY_VERIFY(!Settings());
        F().Command(cmd::Execute)->trigger();
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        const QByteArray designatedLines = ReadAll(outDir + QStringLiteral("/index.csv"));
        QCOMPARE(designatedLines, QByteArray("202604050911,72,65,70,58,66,77,61,59\r\n"));
        QVERIFY(!F().statusBar()->currentMessage().contains(QStringLiteral("追従")));

        // The next page: two notice rows at the top.
        QFile::remove(outDir + QStringLiteral("/index.csv"));
        QByteArray page = ReadAll(card);
        page.insert(page.indexOf("<p>"), QByteArray(u8"<p>お知らせ</p><p>キャンペーン</p>"));
        const QString next = outDir + QStringLiteral("/next.html");
        QFile file(next);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page);
        file.close();
        QVERIFY(OpenPageFile(F(), answers_, next));
        F().Command(cmd::Execute)->trigger();
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        QCOMPARE(ReadAll(outDir + QStringLiteral("/index.csv")), designatedLines);
        QVERIFY(F().statusBar()->currentMessage().startsWith(
            QStringLiteral("日付セル 2,0 → 4,0 ほか6件を追従しました")));
        QVERIFY(F().statusBar()->toolTip().contains(QStringLiteral("指数１見出し 4,4 → 6,4")));
        // Execute and the marks read the cells found ...
        QCOMPARE(F().Project().m_nDateRow, 4);
        // ... and a saved project keeps the cells the user designated.
        ProjectRecord saved;
        QCOMPARE(LoadProjectBytes(SaveProjectBytes(F().Project()), saved), ProjectLoad::Loaded);
        QCOMPARE(saved.m_nDateRow, 2);
        QCOMPARE(saved.m_nHorseRow, 5);
    }
};

TESSELLAN_APP_TEST_MAIN(TestFollow)
#include "test_follow.moc"
