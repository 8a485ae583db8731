// Opening and saving documents in the window: which files open where, the
// messages of files that do not open, the project save and its guard for page
// files, "名前を付けて保存（その他）", the recent-file list, dropped files, the
// command line, and the project settings command on each view.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QRadioButton>
#include <QStatusBar>
#include <QWebEngineView>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include "CommandIds.h"
#include "ControlIds.h"
#include "CsvListView.h"
#include "TessellanApp.h"
#include "QtText.h"
#include "StoredSettings.h"
#include "frame_test.h"
#include "project/project_file.h"
#include "project/project_record.h"

using namespace tessellan;

namespace {

const std::string kNotForThisApp = "アプリケーションの対象外のファイルです";

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ProjectFileBytes(int raceCount) {
    ProjectRecord rec;
    rec.m_strDocType = "tsp";
    rec.m_nRaceCount = raceCount;
    rec.m_strOutFolder[3] = "C:\\出力";
    const std::string bytes = SaveProjectBytes(rec);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

class TestDocument : public FrameTest {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    // The file dialog of the program, before the tests answer in its place.
    const decltype(CPageDocument::fileDialog) realDialog_ = CPageDocument::fileDialog;

    QString P(const char* name) { return dir_->path() + QLatin1Char('/') + QString::fromUtf8(name); }
    bool Open(const QString& path, int command = cmd::FileOpen) {
        answers_.paths << path;
        triggerAction(F().Command(command));
        return answers_.paths.isEmpty();
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        StartFrame();
    }
    void cleanup() {
        EndFrame();
        dir_.reset();
    }

    // The name decides: exact, case-sensitive extensions after the first dot;
    // which open command was used makes no difference.
    void openRules() {
        const QByteArray page = ReadAll(Fixture("second_page.html"));
        for (const char* name : {"race.htm", "Race.HTM", "race.old.htm", "notes.txt"}) Write(P(name), page);
        Write(P("site.tsp"), ProjectFileBytes(7));
        Write(P("broken.tsp"), "not a project");

        const struct {
            const char* name;
            int command;
            bool opens;
        } cases[] = {
            {"Race.HTM", cmd::FileOpen, false},
            {"race.old.htm", cmd::FileOpen, false},
            {"notes.txt", cmd::FileOpenProject, false},
            {"missing.htm", cmd::FileOpen, false},
            {"broken.tsp", cmd::FileOpenProject, false},
            {"site.tsp", cmd::FileOpen, true},
        };
        for (const auto& c : cases) {
            sink_->messages.clear();
            const QString before = F().Document().PathName();
            Open(P(c.name), c.command);
            if (c.opens) {
                QCOMPARE(sink_->messages, std::vector<std::string>{});
                QCOMPARE(F().Document().PathName(), P(c.name));
            } else {
                QCOMPARE(sink_->messages, std::vector<std::string>{kNotForThisApp});
                QCOMPARE(F().Document().PathName(), before);
            }
        }
        // The project file replaced the record and offers Execute; the view stays.
        QCOMPARE(F().Project().m_nRaceCount, 7);
        QCOMPARE(F().Project().m_strOutFolder[3], std::string("C:\\出力"));
        QCOMPARE(F().Project().m_strDocType, std::string("tsp"));
        QVERIFY(F().Command(cmd::Execute)->isEnabled());
        QCOMPARE(F().ActiveView(), static_cast<QWidget*>(F().BrowserView()));
        QCOMPARE(answers_.filtersAsked.first(),
                 QStringLiteral("Web Pages (*.htm, *.html)|*.htm;*.html|CSV Files (*.csv)|*.csv|全てのファイル(*.*)|*.*||"));
        QCOMPARE(answers_.filtersAsked.at(2),
                 QStringLiteral("プロジェクトファイル (*.tsp)|*.tsp|全てのファイル(*.*)|*.*||"));

        // An HTML file opened with the project command goes to the browser.
        QSignalSpy loaded(F().BrowserView(), &CBrowserView::pageLoaded);
        Open(P("race.htm"), cmd::FileOpenProject);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
        QTRY_COMPARE_WITH_TIMEOUT(F().BrowserView()->url(), QUrl::fromLocalFile(P("race.htm")), kPageLoadTimeout);
        QCOMPARE(F().Project().m_nRaceCount, 7);  // a page open leaves the project alone
        QCOMPARE(F().Project().m_strDocType, std::string("htm"));
    }

    // A CSV file's bytes become the CSV list unchanged; opening the same file
    // again reads nothing.
    void csvFileAndTheFileAlreadyOpen() {
        const QByteArray bytes = "日付,2024年5月26日\r\n1,85\r\n2,66";
        Write(P("list.csv"), bytes);
        QVERIFY(Open(P("list.csv")));
        QCOMPARE(QByteArray::fromStdString(F().State().m_strCsvText), bytes);
        QCOMPARE(F().State().m_nViewMode, kModeCsvList);
        QCOMPARE(F().ActiveGrid()->GetGrid().GetItemText(3, 1), std::string("66"));
        QCOMPARE(F().ActiveGrid()->GetGrid().GetItemText(2, 1), std::string("85\r"));

        Write(P("list.csv"), "changed\n");
        Open(P("list.csv"));
        QCOMPARE(F().ActiveGrid()->GetGrid().GetItemText(3, 1), std::string("66"));
        QCOMPARE(sink_->messages, std::vector<std::string>{});
    }

    // Save on a page's path asks for a name instead of writing over the page;
    // a project path is saved in place.
    void saveNeverOverwritesThePageOpened() {
        const QByteArray page = ReadAll(Fixture("second_page.html"));
        Write(P("race.htm"), page);
        QVERIFY(Open(P("race.htm")));
        F().Project().m_nRaceCount = 5;

        triggerAction(F().Command(cmd::FileSave));  // cancelled
        QCOMPARE(answers_.saveAsked, 1);
        QCOMPARE(ReadAll(P("race.htm")), page);

        answers_.paths << P("site.tsp");
        triggerAction(F().Command(cmd::FileSave));
        QCOMPARE(answers_.saveAsked, 2);
        QCOMPARE(answers_.filtersAsked.last(), QStringLiteral("全てのファイル(*.*)|*.*||"));
        QCOMPARE(ReadAll(P("race.htm")), page);
        QCOMPARE(F().Document().PathName(), P("site.tsp"));

        F().Project().m_nRaceCount = 6;
        triggerAction(F().Command(cmd::FileSave));
        QCOMPARE(answers_.saveAsked, 2);
        ProjectRecord rec;
        QCOMPARE(LoadProjectBytes(ReadAll(P("site.tsp")).toStdString(), rec), ProjectLoad::Loaded);
        QCOMPARE(rec.m_nRaceCount, 6);

        // No extension is added: such a file does not open as a project later.
        answers_.paths << P("site2");
        triggerAction(F().Command(cmd::FileSaveAs));
        QVERIFY(QFileInfo::exists(P("site2")));
        QVERIFY(Open(P("race.htm")));
        sink_->messages.clear();
        Open(P("site2"), cmd::FileOpenProject);
        QCOMPARE(sink_->messages, std::vector<std::string>{kNotForThisApp});
    }

    // The grid as written by "名前を付けて保存（その他）": CR LF line ends, the
    // grid's empty last row as a line of commas, quotes around commas and quotes.
    void saveAsOtherFromTheGridAndTheBrowser() {
        Write(P("in.csv"), "a,b,c\n\"x,y\",q\"t,\n");
        QVERIFY(Open(P("in.csv")));
        answers_.paths << P("out.csv");
        triggerAction(F().Command(cmd::FileSaveOther));
        QCOMPARE(answers_.filtersAsked.last(),
                 QStringLiteral("全てのファイル(*.*)|*.*|Web Pages(*.htm)|*.htm|CSVファイル(*.csv)|*.csv||"));
        QCOMPARE(ReadAll(P("out.csv")), QByteArray("a,b,c\r\n\"x,y\",\"q\"t\",\r\n,,\r\n"));
        QCOMPARE(F().Project().m_strDocType, std::string("csv"));
        QCOMPARE(F().Document().PathName(), P("in.csv"));

        // A target that cannot be made: the message, nothing else.
        sink_->messages.clear();
        answers_.paths << P("no/such/folder/out.x");
        triggerAction(F().Command(cmd::FileSaveOther));
        QCOMPARE(sink_->messages, std::vector<std::string>{"指定したファイルに誤りがあります"});
        QCOMPARE(F().Project().m_strDocType, std::string("csv"));

        // The browser's page source, every LF written as CR LF.
        triggerAction(F().Command(cmd::ViewHtml));
        answers_.paths << P("page.old.htm");
        triggerAction(F().Command(cmd::FileSaveOther));
        const QByteArray source = ReadAll(P("page.old.htm"));
        QVERIFY(source.contains("<html"));
        QVERIFY(source.contains("\r\n"));
        QVERIFY(!source.contains("\r\r") && source.count('\n') == source.count("\r\n"));
        QCOMPARE(F().Project().m_strDocType, std::string("htm"));
    }

    // Four recent files, newest first, kept in the settings; an entry that no
    // longer opens leaves the list.
    void recentFiles() {
        for (const char* name : {"1.tsp", "2.tsp", "3.tsp", "4.tsp", "5.tsp"}) {
            Write(P(name), ProjectFileBytes(name[0] - '0'));
            QVERIFY(Open(P(name)));
        }
        StoredSettings s;
        s.beginGroup(QStringLiteral("Recent File List"));
        QCOMPARE(s.value(QStringLiteral("File1")).toString(), P("5.tsp"));
        QCOMPARE(s.value(QStringLiteral("File4")).toString(), P("2.tsp"));
        QVERIFY(!s.contains(QStringLiteral("File5")));
        QVERIFY(F().Command(cmd::FileMru + 3)->text().endsWith(P("2.tsp")));

        triggerAction(F().Command(cmd::FileMru + 2));  // 3.tsp
        QCOMPARE(F().Project().m_nRaceCount, 3);
        QCOMPARE(F().Document().RecentFiles().first(), P("3.tsp"));

        QFile::remove(P("4.tsp"));
        sink_->messages.clear();
        triggerAction(F().Command(cmd::FileMru + 2));  // 4.tsp, gone
        QCOMPARE(sink_->messages, std::vector<std::string>{kNotForThisApp});
        QCOMPARE(F().Document().RecentFiles(), (QStringList{P("3.tsp"), P("5.tsp"), P("2.tsp")}));
        QVERIFY(!F().Command(cmd::FileMru + 3)->isVisible());

        // A new window lists them again.
        frame_ = std::make_unique<CMainFrame>();
        QCOMPARE(F().Document().RecentFiles(), (QStringList{P("3.tsp"), P("5.tsp"), P("2.tsp")}));
    }

    // Files dropped on the window and a path on the command line open as the
    // open commands open them.
    void droppedFilesAndTheCommandLine() {
        Write(P("drop.csv"), "d1,d2\n");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(P("drop.csv"))});
        // The drop goes where the window system sends it: the widget under the
        // mouse that takes drops, here the browser's page.
        QWidget* target = F().BrowserView()->focusProxy() ? F().BrowserView()->focusProxy() : F().BrowserView();
        while (!target->acceptDrops() && target->parentWidget()) target = target->parentWidget();
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QTRY_COMPARE(F().State().m_strCsvText, std::string("d1,d2\n"));
        QCOMPARE(F().Document().PathName(), P("drop.csv"));
        frame_.reset();

        Write(P("cmd.tsp"), ProjectFileBytes(9));
        CTessellanApp app;
        QVERIFY(app.InitInstance({QStringLiteral("tessellan"), P("cmd.tsp")}));
        QCOMPARE(app.MainFrame()->Project().m_nRaceCount, 9);
        QCOMPARE(app.MainFrame()->Document().PathName(), P("cmd.tsp"));
    }

    // Each view has its own dialog; the command on an open dialog does nothing;
    // OK and Cancel take the window away after the click, keeping the object.
    void projectSettingsOnEachView() {
        triggerAction(F().Command(cmd::ProjectSettings));
        QDialog* browserDlg = F().BrowserView()->ProjectSettings().Window();
        QVERIFY(browserDlg && browserDlg->isVisible());
        Ctl<QCheckBox>(browserDlg, ctl::settings::IndexCheck[0])->click();
        triggerAction(F().Command(cmd::ProjectSettings));
        QCOMPARE(F().BrowserView()->ProjectSettings().Window(), browserDlg);
        QVERIFY(Ctl<QCheckBox>(browserDlg, ctl::settings::IndexCheck[0])->isChecked());

        // Designations refuse outside the CSV list.
        Ctl<QPushButton>(browserDlg, ctl::settings::DesignateDate)->click();
        QCOMPARE(sink_->messages, std::vector<std::string>{"CSVビューに切り替えてください"});

        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ProjectSettings));
        QDialog* gridDlg = F().CsvListView()->ProjectSettings().Window();
        QVERIFY(gridDlg && gridDlg != browserDlg);

        QVERIFY(!F().Command(cmd::Execute)->isEnabled());
        Ctl<QPushButton>(gridDlg, ctl::Ok)->click();
        QVERIFY(F().Command(cmd::Execute)->isEnabled());
        QTRY_VERIFY(!F().CsvListView()->ProjectSettings().Window());
        Ctl<QPushButton>(browserDlg, ctl::Cancel)->click();
        QTRY_VERIFY(!F().BrowserView()->ProjectSettings().Window());
        triggerAction(F().Command(cmd::ProjectSettings));
        QVERIFY(F().CsvListView()->ProjectSettings().Window());
    }

    // A project nobody designated: OK still offers Execute, which then says
    // so plainly, without the messages of a designated project whose page
    // changed; the dialog's own update-and-execute button says the same.
    void executeOnAProjectNobodyDesignated() {
        triggerAction(F().Command(cmd::ViewCsvList));
        triggerAction(F().Command(cmd::ProjectSettings));
        QDialog* dlg = F().CsvListView()->ProjectSettings().Window();
        Ctl<QPushButton>(dlg, ctl::Ok)->click();
        QTRY_VERIFY(!F().CsvListView()->ProjectSettings().Window());
        QVERIFY(F().Command(cmd::Execute)->isEnabled());
        triggerAction(F().Command(cmd::Execute));
        QCOMPARE(sink_->messages, std::vector<std::string>{kMsgNothingDesignated});
        sink_->messages.clear();
        triggerAction(F().Command(cmd::ProjectSettings));
        Ctl<QPushButton>(F().CsvListView()->ProjectSettings().Window(), ctl::settings::UpdateAndExecute)->click();
        QCOMPARE(sink_->messages, std::vector<std::string>{kMsgNothingDesignated});
        QCOMPARE(F().State().m_bIndexOutputReady, 0);
    }

    // A reading option changed in the dialog redraws the grid from the page
    // shown once the dialog closes, without the page being loaded again.
    void readingChangeRedrawsTheGrid() {
        Write(P("reading.html"), QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>"
                                                "<tr><td><img alt=\"芝\"></td>"
                                                "<td>上<br>下</td></tr></table></body></html>")
                                     .toUtf8());
        QVERIFY(OpenPageFile(F(), answers_, P("reading.html")));
        triggerAction(F().Command(cmd::ViewCsvList));
        CGridCtrl& g = Grid();
        QCOMPARE(ToQ(g.GetGrid().GetItemText(1, 0)), QString());
        // Each line of a cell is a row of its own, unless the break is replaced.
        QCOMPARE(ToQ(g.GetGrid().GetItemText(1, 1)), QStringLiteral("上"));
        QCOMPARE(ToQ(g.GetGrid().GetItemText(2, 1)), QStringLiteral("下"));
        QSignalSpy loads(F().BrowserView(), &QWebEngineView::loadStarted);

        const struct {
            int radio;
            int closeWith;
            QString cell0, cell1, below1;
        } steps[] = {
            {ctl::settings::ReadingExtended, ctl::Ok, QStringLiteral("芝"), QStringLiteral("上"), QStringLiteral("下")},
            // Cancel puts the project back as it was when the dialog opened: the grid too.
            {ctl::settings::CellBreakReplace, ctl::Cancel, QStringLiteral("芝"), QStringLiteral("上"), QStringLiteral("下")},
            {ctl::settings::CellBreakReplace, ctl::Ok, QStringLiteral("芝"), QStringLiteral("上-下"), QString()},
            {ctl::settings::ReadingClassic, ctl::Ok, QString(), QStringLiteral("上-下"), QString()},
        };
        for (const auto& st : steps) {
            triggerAction(F().Command(cmd::ProjectSettings));
            QDialog* dlg = F().CsvListView()->ProjectSettings().Window();
            QVERIFY(dlg);
            Ctl<QRadioButton>(dlg, st.radio)->click();
            Ctl<QComboBox>(dlg, ctl::settings::CellBreakChar)->setEditText(QStringLiteral("-"));
            Ctl<QPushButton>(dlg, st.closeWith)->click();
            QTRY_VERIFY(!F().CsvListView()->ProjectSettings().Window());
            QCOMPARE(ToQ(g.GetGrid().GetItemText(1, 0)), st.cell0);
            QCOMPARE(ToQ(g.GetGrid().GetItemText(1, 1)), st.cell1);
            QCOMPARE(ToQ(g.GetGrid().GetItemText(2, 1)), st.below1);
        }
        QCOMPARE(loads.count(), 0);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
    }

    // The save dialog a user meets: project files offered first, ".tsp" added
    // to a name typed without one; the title names the project and marks
    // unsaved changes.
    void projectSaveDialogAddsTheExtension() {
        CPageDocument::fileDialog = realDialog_;
        QStringList filters;
        OnNextModal([&](QWidget* w) {
            auto* files = qobject_cast<QFileDialog*>(w);
            QVERIFY(files);
            filters = files->nameFilters();
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(P("netkeiba_db"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        triggerAction(F().Command(cmd::FileSaveAs));
        QVERIFY(!filters.isEmpty());
        QVERIFY(filters.first().startsWith(QStringLiteral("プロジェクトファイル (*.tsp)")));
        QVERIFY(QFileInfo::exists(P("netkeiba_db.tsp")));
        QVERIFY(!QFileInfo::exists(P("netkeiba_db")));
        QCOMPARE(F().windowTitle(), QStringLiteral("netkeiba_db.tsp - Tessellan"));
        QVERIFY(F().statusBar()->currentMessage().contains(P("netkeiba_db.tsp")));

        // A click in the settings that changes the project marks the title.
        triggerAction(F().Command(cmd::ProjectSettings));
        QDialog* dlg = F().BrowserView()->ProjectSettings().Window();
        Ctl<QRadioButton>(dlg, ctl::settings::RaceMulti)->click();
        QCOMPARE(F().windowTitle(), QStringLiteral("*netkeiba_db.tsp - Tessellan"));
        answers_.Install();
    }

    // Quitting, or opening another project, with unsaved changes asks first:
    // キャンセル keeps everything, 保存 saves, 保存しない lets them go.
    void unsavedChangesAreAskedAbout() {
        Write(P("other.tsp"), ProjectFileBytes(4));
        QList<CPageDocument::SaveAnswer> answers;
        int asked = 0;
        CPageDocument::askSaveChanges = [&](QWidget*, const QString& name) {
            ++asked;
            [&] { QCOMPARE(name, QStringLiteral("無題")); }();
            return answers.takeFirst();
        };
        triggerAction(F().Command(cmd::ProjectSettings));
        QDialog* dlg = F().BrowserView()->ProjectSettings().Window();
        Ctl<QRadioButton>(dlg, ctl::settings::RaceMulti)->click();  // 複数レース
        Ctl<QPushButton>(dlg, ctl::Ok)->click();
        QTRY_VERIFY(!F().BrowserView()->ProjectSettings().Window());
        QCOMPARE(F().windowTitle(), QStringLiteral("*無題 - Tessellan"));

        answers = {CPageDocument::SaveAnswer::Cancel};
        QVERIFY(!F().close());
        QVERIFY(F().isVisible());
        answers = {CPageDocument::SaveAnswer::Cancel};
        Open(P("other.tsp"), cmd::FileOpenProject);
        QCOMPARE(F().Project().m_nRaceMode, kMultiple);
        QCOMPARE(F().Project().m_nRaceCount, 1);
        QCOMPARE(asked, 2);

        // Save, through the save dialog; then closing asks no more.
        answers = {CPageDocument::SaveAnswer::Save};
        answers_.paths << P("kept.tsp");
        QVERIFY(F().close());
        QCOMPARE(asked, 3);
        ProjectRecord rec;
        QCOMPARE(LoadProjectBytes(ReadAll(P("kept.tsp")).toStdString(), rec), ProjectLoad::Loaded);
        QCOMPARE(rec.m_nRaceMode, kMultiple);

        // Discard: another project opens.
        F().show();
        triggerAction(F().Command(cmd::ProjectSettings));
        Ctl<QRadioButton>(F().BrowserView()->ProjectSettings().Window(), ctl::settings::RaceSingle)->click();  // 単一レース
        QCOMPARE(F().windowTitle(), QStringLiteral("*kept.tsp - Tessellan"));
        CPageDocument::askSaveChanges = [&](QWidget*, const QString& name) {
            ++asked;
            [&] { QCOMPARE(name, QStringLiteral("kept.tsp")); }();
            return CPageDocument::SaveAnswer::Discard;
        };
        QVERIFY(Open(P("other.tsp"), cmd::FileOpenProject));
        QCOMPARE(asked, 4);
        QCOMPARE(F().Project().m_nRaceCount, 4);
        QCOMPARE(F().windowTitle(), QStringLiteral("other.tsp - Tessellan"));
        QVERIFY(F().close());
        QCOMPARE(asked, 4);
    }

    // 上書き保存 writes the project's own file without a dialog, whatever page
    // was opened since; キャンセル of the settings leaves the project and its
    // unsaved-changes mark as they were; 新規プロジェクト asks about unsaved
    // changes, then starts from the defaults and keeps the page.
    void saveInPlaceCancelAndNewProject() {
        Write(P("site.tsp"), ProjectFileBytes(4));
        QVERIFY(Open(P("site.tsp"), cmd::FileOpenProject));
        const QByteArray page = ReadAll(Fixture("second_page.html"));
        Write(P("race.htm"), page);
        QVERIFY(OpenPageFile(F(), answers_, P("race.htm")));
        F().Project().m_nRaceCount = 9;
        triggerAction(F().Command(cmd::FileSave));
        QCOMPARE(answers_.saveAsked, 0);
        ProjectRecord rec;
        QCOMPARE(LoadProjectBytes(ReadAll(P("site.tsp")).toStdString(), rec), ProjectLoad::Loaded);
        QCOMPARE(rec.m_nRaceCount, 9);
        QCOMPARE(ReadAll(P("race.htm")), page);
        QCOMPARE(F().windowTitle(), QStringLiteral("site.tsp - Tessellan"));

        triggerAction(F().Command(cmd::ProjectSettings));
        QDialog* dlg = F().BrowserView()->ProjectSettings().Window();
        Ctl<QRadioButton>(dlg, ctl::settings::RaceMulti)->click();
        QCOMPARE(F().windowTitle(), QStringLiteral("*site.tsp - Tessellan"));
        Ctl<QPushButton>(dlg, ctl::Cancel)->click();
        QTRY_VERIFY(!F().BrowserView()->ProjectSettings().Window());
        QCOMPARE(F().Project().m_nRaceMode, kSingle);
        QCOMPARE(F().windowTitle(), QStringLiteral("site.tsp - Tessellan"));

        triggerAction(F().Command(cmd::ProjectSettings));
        dlg = F().BrowserView()->ProjectSettings().Window();
        Ctl<QRadioButton>(dlg, ctl::settings::RaceMulti)->click();
        int asked = 0;
        CPageDocument::askSaveChanges = [&](QWidget*, const QString& name) {
            ++asked;
            [&] { QCOMPARE(name, QStringLiteral("site.tsp")); }();
            return asked == 1 ? CPageDocument::SaveAnswer::Cancel : CPageDocument::SaveAnswer::Discard;
        };
        triggerAction(F().Command(cmd::FileNew));  // キャンセル: nothing changes
        QCOMPARE(F().Project().m_nRaceMode, kMultiple);
        triggerAction(F().Command(cmd::FileNew));
        QCOMPARE(asked, 2);
        ProjectRecord fresh;
        fresh.m_strDocType = F().Project().m_strDocType;  // the kind of the file opened or saved last
        QCOMPARE(SaveProjectBytes(F().Project()), SaveProjectBytes(fresh));
        QCOMPARE(F().windowTitle(), QStringLiteral("Tessellan"));
        QVERIFY(!F().Command(cmd::Execute)->isEnabled());
        QCOMPARE(F().BrowserView()->url(), QUrl::fromLocalFile(P("race.htm")));
        // The open dialog shows the new project; its Cancel keeps it.
        QVERIFY(Ctl<QRadioButton>(dlg, ctl::settings::RaceSingle)->isChecked());
        Ctl<QPushButton>(dlg, ctl::Cancel)->click();
        QCOMPARE(F().Project().m_nRaceMode, kSingle);
        // A new project has no file yet: 上書き保存 asks for a name.
        triggerAction(F().Command(cmd::FileSave));
        QCOMPARE(answers_.saveAsked, 1);
        QCOMPARE(LoadProjectBytes(ReadAll(P("site.tsp")).toStdString(), rec), ProjectLoad::Loaded);
        QCOMPARE(rec.m_nRaceCount, 9);
    }

    // Opening the project that is open already reads it again from its file:
    // with unsaved changes only when the user lets them go (the way back to
    // what was saved), without them at once (the file as it is now).
    void openingTheOpenProjectGoesBackToTheFile() {
        Write(P("site.tsp"), ProjectFileBytes(6));
        QVERIFY(Open(P("site.tsp"), cmd::FileOpenProject));
        int asked = 0;
        bool answer = false;
        CPageDocument::askRevert = [&](QWidget*, const QString& name) {
            ++asked;
            [&] { QCOMPARE(name, QStringLiteral("site.tsp")); }();
            return answer;
        };
        CPageDocument::askSaveChanges = [](QWidget*, const QString&) {
            [] { QFAIL("asked to save instead of to go back"); }();
            return CPageDocument::SaveAnswer::Cancel;
        };
        const auto edit = [this] {
            triggerAction(F().Command(cmd::ProjectSettings));
            Ctl<QRadioButton>(F().BrowserView()->ProjectSettings().Window(), ctl::settings::RaceMulti)->click();
            Ctl<QPushButton>(F().BrowserView()->ProjectSettings().Window(), ctl::Ok)->click();
            QTRY_VERIFY(!F().BrowserView()->ProjectSettings().Window());
        };
        edit();
        QCOMPARE(F().windowTitle(), QStringLiteral("*site.tsp - Tessellan"));

        // Keep the changes: nothing is read.
        Open(P("site.tsp"), cmd::FileOpenProject);
        QCOMPARE(asked, 1);
        QCOMPARE(F().Project().m_nRaceMode, kMultiple);
        QCOMPARE(F().windowTitle(), QStringLiteral("*site.tsp - Tessellan"));

        // Let them go: the project as saved, also after a page was opened.
        QVERIFY(OpenPageFile(F(), answers_, Fixture("second_page.html")));
        answer = true;
        QVERIFY(Open(P("site.tsp"), cmd::FileOpen));
        QCOMPARE(asked, 2);
        QCOMPARE(F().Project().m_nRaceMode, ProjectRecord().m_nRaceMode);
        QCOMPARE(F().Project().m_nRaceCount, 6);
        QCOMPARE(F().windowTitle(), QStringLiteral("site.tsp - Tessellan"));

        // No unsaved changes: the file as it is now, without a question.
        Write(P("site.tsp"), ProjectFileBytes(8));
        QVERIFY(Open(P("site.tsp"), cmd::FileOpenProject));
        QCOMPARE(asked, 2);
        QCOMPARE(F().Project().m_nRaceCount, 8);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
    }

    // The document alone, without a window: a page file becomes the address
    // the browser is asked to show, a project file the project, a CSV file
    // the CSV text the grid is to take over; the frame state follows.
    void documentWithoutAWindow() {
        Write(P("race.htm"), ReadAll(Fixture("second_page.html")));
        Write(P("site.tsp"), ProjectFileBytes(6));
        Write(P("list.csv"), "a,b\n");
        FrameState state;
        ProjectRecord project;
        RecordingSink messages;
        CPageDocument doc(state, project, messages);
        QSignalSpy navigations(&doc, &CPageDocument::navigationRequested);
        QSignalSpy views(&doc, &CPageDocument::viewRequested);
        QSignalSpy csvFiles(&doc, &CPageDocument::csvFileOpened);
        QSignalSpy titles(&doc, &CPageDocument::titleChanged);

        QVERIFY(doc.OpenDocumentFile(P("race.htm")));
        QCOMPARE(navigations.size(), 1);
        QCOMPARE(navigations[0][0].toString(), P("race.htm"));
        QCOMPARE(views[0][0].toInt(), kViewBrowser);
        QCOMPARE(ToQ(state.m_strCurrentUrl), P("race.htm"));
        QCOMPARE(state.m_bEnableCsvView, 1);
        QCOMPARE(state.m_bPageChanged, 1);
        QCOMPARE(doc.PathName(), P("race.htm"));

        QVERIFY(doc.OpenDocumentFile(P("site.tsp")));
        QCOMPARE(project.m_nRaceCount, 6);
        QVERIFY(doc.CanExecute());
        QCOMPARE(doc.ProjectPath(), P("site.tsp"));
        QCOMPARE(doc.Title(), QStringLiteral("site.tsp - Tessellan"));
        QVERIFY(!titles.isEmpty());
        QCOMPARE(navigations.size(), 1);  // a project leaves the page alone

        QVERIFY(doc.OpenDocumentFile(P("list.csv")));
        QCOMPARE(state.m_strCsvText, std::string("a,b\n"));
        QCOMPARE(csvFiles.size(), 1);
        QCOMPARE(views.last()[0].toInt(), kViewGrid);

        // Without a page the CSV list reads as empty, and nothing re-reads it.
        doc.ExtractPage();
        QCOMPARE(state.m_strCsvText, std::string());
        project.m_nReadingMode = kReadingExtended;
        QVERIFY(!doc.ReExtractIfReadingChanged());
        doc.Navigate("https://example.invalid/race");
        QCOMPARE(navigations.size(), 2);
        QCOMPARE(state.m_strCurrentUrl, std::string("https://example.invalid/race"));
        QCOMPARE(messages.messages, std::vector<std::string>{});
    }

    // Execute with a project whose cells are not on the page: the project update
    // fails with its message and nothing is executed.
    void executeStopsWhenTheUpdateFails() {
        Write(P("site.tsp"), ProjectFileBytes(1));
        QVERIFY(Open(P("site.tsp")));
        F().Project().m_bIndexEnabled[0] = F().Project().m_bIndexDesignated[0] = 1;
        triggerAction(F().Command(cmd::Execute));
        QCOMPARE(F().State().m_nViewMode, kModeCsvList);
        QVERIFY(F().CsvListView()->ProjectSettings().Window());
        // One failure, one box: the step that failed, then that the update stopped.
        const std::string stopped =
            "指数情報サイトの構成が変わった可能性があります\nサイトを確認しプロジェクトの再設定と保存をお願い致します";
        QCOMPARE(sink_->messages.size(), std::size_t(1));
        const std::string& box = sink_->messages.front();
        QVERIFY2(box.size() > stopped.size() + 1 && box.compare(box.size() - stopped.size(), stopped.size(), stopped) == 0 &&
                     box[box.size() - stopped.size() - 1] == '\n',
                 ToQ(box).toUtf8().constData());
        // The dialog's own update button says it in one box too.
        sink_->messages.clear();
        Ctl<QPushButton>(F().CsvListView()->ProjectSettings().Window(), ctl::settings::UpdateProject)->click();
        QCOMPARE(sink_->messages, std::vector<std::string>{box});
        QCOMPARE(F().State().m_bIndexOutputReady, 0);
        QCOMPARE(F().CsvListView()->ProjectSettings().Context().m_bUpdateOk, 0);
    }
};

TESSELLAN_APP_TEST_MAIN(TestDocument)
#include "test_document.moc"
