/*
 * Runs the project settings dialog against a fake host that supplies the record, grid, selection
 * and message sink and counts the calls made back to it. Tests press the dialog's buttons, then
 * read the record, the messages and the counters. Closing goes through the host, which notes the
 * code and destroys the window, so Create must come before controls can be found again. Grids are
 * filled from CSV text or from fixture pages. Where a press opens a modal window, a zero-delay
 * timer queued beforehand answers it from inside that window's event loop.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <iterator>

#include "ControlIds.h"
#include "ProjectSettingsDialog.h"
#include "output/used_cells.h"
#include "project/frame_state.h"
#include "project/project_file.h"
#include "designation/proposal.h"
#include "table/csv_grid.h"
#include "table/extract.h"

using namespace tessellan;

namespace {

// The program around the dialog, reduced to what the dialog asks of it.
class FakeHost : public CProjectSettingsDialogHost {
public:
    ProjectRecord rec;
    Grid grid;
    FixedSelection selection;
    RecordingSink sink;
    int viewMode = kModeCsvList;
    // Counters and not flags, so a call made twice shows up as well as one left out.
    int csvListShown = 0, executeEnabled = 0, executed = 0;
    std::vector<int> closedCodes;
    CProjectSettingsDialog* dlg = nullptr;

    // Hands out a reference to the test's own record. Writes by the dialog are visible in rec at
    // once, and a test can assign a whole new project to rec without the reference changing.
    ProjectRecord& Project() override { return rec; }
    const GridReader& CsvGrid() override { return grid; }
    const Selection& CsvSelection() override { return selection; }
    MessageSink& Messages() override { return sink; }
    int ViewMode() override { return viewMode; }
    // Switches the mode as well as counting, so that a later ViewMode() answers as if the list
    // were really on screen.
    void ShowCsvList() override {
        ++csvListShown;
        viewMode = kModeCsvList;
    }
    void EnableExecute() override { ++executeEnabled; }
    void ExecuteOnActiveDocument() override { ++executed; }
    // Destroying the window is the host's part of closing. After it Window() is null, while the
    // dialog object lives on and can be given a new window by Create.
    void ProjectSettingsClosed(CProjectSettingsDialog* d, int code) override {
        closedCodes.push_back(code);
        d->DestroyWindow();
    }
    // Selects one cell by passing it as both positions. In grids filled from CSV text the first
    // line is row 1 and the first column is column 0, so (1, 0) is the first cell of the text.
    void Select(int row, int col) { selection = FixedSelection(1, {row, col}, {row, col}); }
};

// The grid of a page of the tests as the CSV list shows it.
void FillGridFromPage(Grid& grid, const char* name) {
    // Binary mode keeps line ends and encoded characters untouched for the extraction.
    std::ifstream in(std::string(TESSELLAN_FIXTURES) + "/" + name, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FillGridFromCsv(grid, ExtractCsvFromPageBytes(bytes, ExtractOptions{}));
}

// The cells the grid marks for a project, one "row,col:roles" each.
QString Marks(const ProjectRecord& rec, const GridReader& grid) {
    // Builds text so that a failed comparison prints the differing cells. A cell at row 3, column
    // 0 with the roles value 4 would give "3,0:4 ".
    QString out;
    for (const UsedCell& c : UsedCells(rec, grid)) out += QStringLiteral("%1,%2:%3 ").arg(c.row).arg(c.col).arg(c.roles);
    return out;
}

// Once the index list of "自動検出" opens: ticks the rows whose title starts
// with each text, in that order, and presses OK.
void TickCandidatesWhenShown(const QStringList& titles) {
    // Must be called before the press that opens the list: that press returns only once the list
    // is closed, and the timer fires from the list's own event loop. It fires once, so each press
    // needs a new call.
    QTimer::singleShot(0, [titles] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("IndexCandidates") || !w->isVisible()) continue;
            auto* list = w->findChild<QListWidget*>(QStringLiteral("IndexCandidateList"));
            // The titles form the outer loop, so ticks follow the order of the caller's texts and
            // not that of the rows. Each row that starts with the text is ticked.
            for (const QString& title : titles)
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->text().startsWith(title)) list->item(i)->setCheckState(Qt::Checked);
            static_cast<QDialog*>(w)->accept();
        }
    });
}

// Looks in the current window and gives null when there is none. Look controls up again after a
// close and a new Create, because a pointer kept from before belongs to the old window.
template <class W>
W* Control(CProjectSettingsDialog& dlg, int id) {
    return dlg.Window() ? dlg.Window()->findChild<W*>(ctl::ControlName(id)) : nullptr;
}

}  // namespace

// Each test declares its host before the dialog, so the host is destroyed last and outlives the
// dialog that refers to it.
class TestProjectSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    // The hook is static and holds for the whole run. Without it, a press of Clear would put the
    // question to a user, and a test that replaces it has to put it back.
    void initTestCase() {
        // プロジェクトのクリア is confirmed unless a test answers otherwise.
        CProjectSettingsDialog::confirmClear = [](QWidget*) { return true; };
    }

    void openingTwiceKeepsTheOpenWindow() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        QDialog* first = dlg.Window();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("プロジェクト設定"));
        QVERIFY(!first->isModal());
        // The tick serves as a marker: a window rebuilt from the record by the second Create would
        // have lost it, even if it happened to get the same address.
        Control<QCheckBox>(dlg, ctl::settings::IndexCheck[0])->click();
        dlg.Create(nullptr);
        QCOMPARE(dlg.Window(), first);
        QVERIFY(Control<QCheckBox>(dlg, ctl::settings::IndexCheck[0])->isChecked());
    }

    // Cancel leaves the project as it was when the dialog opened: clicks,
    // designations and combo texts made while it was open are undone, and
    // the dialog reopens with the values of that project.
    void cancelPutsTheProjectBackAsItWasWhenOpened() {
        FakeHost host;
        FillGridFromCsv(host.grid, "2024年5月26日,\n");
        // Differs from the year in the grid, so the checks can tell the restored value from the
        // designated one.
        host.rec.m_strYear = "2023";
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        // Copied after Create and before the first click, this is the state that Cancel has to
        // bring back.
        const ProjectRecord opened = host.rec;
        Control<QRadioButton>(dlg, ctl::settings::RaceMulti)->click();
        Control<QRadioButton>(dlg, ctl::settings::CellBreakReplace)->click();
        Control<QRadioButton>(dlg, ctl::settings::IndexSymbol[1])->click();
        Control<QCheckBox>(dlg, ctl::settings::UseKaiNichi)->click();
        Control<QComboBox>(dlg, ctl::settings::HorseOrdinal)->setEditText(QStringLiteral("3"));
        host.Select(1, 0);
        Control<QPushButton>(dlg, ctl::settings::DesignateDate)->click();
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Year)->text(), QStringLiteral("2024"));
        // While open, the clicks are in the record at once.
        QCOMPARE(host.rec.m_nRaceMode, kMultiple);
        QCOMPARE(host.rec.m_strYear, std::string("2024"));
        Control<QPushButton>(dlg, ctl::Cancel)->click();
        QVERIFY(!dlg.Window());
        QCOMPARE(host.closedCodes, std::vector<int>{ctl::Cancel});
        // Comparing the saved bytes covers whatever a project file holds, beyond the few fields
        // checked one by one below.
        QCOMPARE(SaveProjectBytes(host.rec), SaveProjectBytes(opened));
        QCOMPARE(host.rec.m_nRaceMode, kSingle);
        QCOMPARE(host.rec.m_bUseKaiNichi, 0);
        QCOMPARE(host.rec.m_strYear, std::string("2023"));
        QCOMPARE(host.executeEnabled, 0);

        // Reopened: the values of the project as it is, not of the undone designation.
        dlg.Create(nullptr);
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Year)->text(), QStringLiteral("2023"));
        QVERIFY(Control<QRadioButton>(dlg, ctl::settings::RaceSingle)->isChecked());
        QVERIFY(!Control<QCheckBox>(dlg, ctl::settings::UseKaiNichi)->isChecked());
        // The ordinal typed before Cancel must not linger in the dialog object: the new window
        // takes its texts from the record again.
        QCOMPARE(Control<QComboBox>(dlg, ctl::settings::HorseOrdinal)->currentText(), QString());
    }

    void okStoresComboTextsAndEnablesExecute() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        Control<QComboBox>(dlg, ctl::settings::HorseOrdinal)->setEditText(QStringLiteral("3"));
        // Only "3" comes out as a number here. The kanji numeral is not converted, and the ordinal
        // ends as 0.
        Control<QComboBox>(dlg, ctl::settings::IndexOrdinal[0])->setEditText(QStringLiteral("一"));
        Control<QComboBox>(dlg, ctl::settings::HorseDelim)->setEditText(QStringLiteral("/"));
        Control<QComboBox>(dlg, ctl::settings::CellBreakChar)->setEditText(QStringLiteral("@"));
        Control<QPushButton>(dlg, ctl::Ok)->click();
        QCOMPARE(host.rec.m_nHorseOrdinal, 3);
        QCOMPARE(host.rec.m_nIndexOrdinal[0], 0);
        QCOMPARE(host.rec.m_strHorseDelim, std::string("/"));
        QCOMPARE(host.rec.m_strCellBreakChar, std::string("@"));
        QCOMPARE(host.executeEnabled, 1);
        QCOMPARE(host.closedCodes, std::vector<int>{ctl::Ok});
        QVERIFY(!dlg.Window());
    }

    void clearThenCancelShowsTheOldValuesAgain() {
        FakeHost host;
        FillGridFromCsv(host.grid, "2024/05/26,\n");
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        // The selection stays in the host, so the later presses of the date button in this test
        // read the same cell without selecting it again.
        host.Select(1, 0);
        Control<QPushButton>(dlg, ctl::settings::DesignateDate)->click();
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Month)->text(), QStringLiteral("05"));
        Control<QPushButton>(dlg, ctl::settings::ClearProject)->click();
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Month)->text(), QString());
        // After Clear the box and the record differ on purpose of this check: the box shows
        // nothing while the record holds "-". Cancel leaves the "-", whereas OK copies the empty
        // box over it, as the end of the test shows.
        QCOMPARE(Control<QComboBox>(dlg, ctl::settings::CellBreakChar)->currentText(), QString());
        QCOMPARE(host.rec.m_strYear, std::string());
        QCOMPARE(host.rec.m_strCellBreakChar, std::string("-"));
        Control<QPushButton>(dlg, ctl::Cancel)->click();
        // Cancel after Clear: the project as it was when the dialog opened.
        QCOMPARE(host.rec.m_strYear, std::string());
        QCOMPARE(host.rec.m_strCellBreakChar, std::string("-"));
        dlg.Create(nullptr);
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Month)->text(), QString());

        // Designated and confirmed, then cleared and cancelled: the designation is back.
        Control<QPushButton>(dlg, ctl::settings::DesignateDate)->click();
        // OK makes the designation part of the project, so the next Create takes it as the state
        // to return to. That is why Cancel now brings back month 05 and row 1, where the earlier
        // Cancel gave empty fields.
        Control<QPushButton>(dlg, ctl::Ok)->click();
        dlg.Create(nullptr);
        Control<QPushButton>(dlg, ctl::settings::ClearProject)->click();
        QCOMPARE(host.rec.m_strMonth, std::string());
        Control<QPushButton>(dlg, ctl::Cancel)->click();
        QCOMPARE(host.rec.m_strMonth, std::string("05"));
        QCOMPARE(host.rec.m_nDateRow, 1);
        dlg.Create(nullptr);
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Month)->text(), QStringLiteral("05"));

        // Clear then OK: the edits reopen empty and the empty combo text is stored.
        Control<QPushButton>(dlg, ctl::settings::ClearProject)->click();
        Control<QPushButton>(dlg, ctl::Ok)->click();
        QCOMPARE(host.rec.m_strCellBreakChar, std::string());
        dlg.Create(nullptr);
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Month)->text(), QString());
    }

    // プロジェクトのクリア asks first; No leaves everything as it is.
    void clearAsksFirst() {
        FakeHost host;
        host.rec.m_nRaceMode = kMultiple;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        // Keeps the parent of each question, which shows both how often it was asked and that it
        // belongs to the settings window.
        QList<QWidget*> asked;
        bool answer = false;
        const auto saved = CProjectSettingsDialog::confirmClear;
        CProjectSettingsDialog::confirmClear = [&](QWidget* parent) {
            asked << parent;
            return answer;
        };
        Control<QPushButton>(dlg, ctl::settings::ClearProject)->click();
        QCOMPARE(asked, QList<QWidget*>{dlg.Window()});
        QCOMPARE(host.rec.m_nRaceMode, kMultiple);
        QVERIFY(Control<QRadioButton>(dlg, ctl::settings::RaceMulti)->isChecked());
        answer = true;
        Control<QPushButton>(dlg, ctl::settings::ClearProject)->click();
        // Put back right after the last press, because the replacement refers to local variables
        // of this test and the hook outlives them.
        CProjectSettingsDialog::confirmClear = saved;
        QCOMPARE(asked.size(), 2);
        QCOMPARE(host.rec.m_nRaceMode, kSingle);
        QVERIFY(Control<QRadioButton>(dlg, ctl::settings::RaceSingle)->isChecked());
        // Clear empties the per-day templates; a new project has the default.
        QCOMPARE(host.rec.m_strOutDayTemplate[0], std::string());
    }

    // A project opened (or started anew) shows in the dialog at once: the
    // stored date as stored, the racecourse and 回/日 read from the stored cell
    // texts; whether the dialog was closed or open, and Cancel then keeps it.
    void anOpenedProjectShowsItsStoredValues() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        ProjectRecord stored;
        stored.m_strYear = "2024";
        stored.m_strMonth = "5";
        stored.m_strDay = "26";
        stored.m_strRaceNo = "11";
        // The same cell text serves all three fields, and the dialog has to take a different part
        // for each: 東京 for the racecourse, 2 for 回 and 11 for 日.
        stored.m_strCourseText = "2回東京11日";
        stored.m_strKaiText = "2回東京11日";
        stored.m_strNichiText = "2回東京11日";
        stored.m_bUseKaiNichi = 1;
        stored.m_nRaceMode = kMultiple;
        const struct {
            int id;
            QString text;
        } edits[] = {{ctl::settings::Year, QStringLiteral("2024")}, {ctl::settings::Month, QStringLiteral("5")},
                     {ctl::settings::Day, QStringLiteral("26")},     {ctl::settings::RaceNumber, QStringLiteral("11")},
                     {ctl::settings::Course, QStringLiteral("東京")}, {ctl::settings::Kai, QStringLiteral("2")},
                     {ctl::settings::Nichi, QStringLiteral("11")},   {ctl::settings::HorseFrom, QString()}};
        // The first pass replaces the project while no window exists, the second while one is
        // open.
        for (bool open : {false, true}) {
            host.rec = ProjectRecord();
            if (open) {
                dlg.Create(nullptr);
                // Leaves a setting that the stored project does not have. If replacing the project
                // failed to refresh the open window, the CourseSingle check below would fail.
                Control<QRadioButton>(dlg, ctl::settings::CourseMulti)->click();
            }
            host.rec = stored;
            // The record must be assigned before this call. In the open pass the Create that
            // follows keeps the existing window, so the values checked are those put there by
            // ProjectReplaced.
            dlg.ProjectReplaced();
            dlg.Create(nullptr);
            for (const auto& e : edits) QCOMPARE(Control<QLineEdit>(dlg, e.id)->text(), e.text);
            QVERIFY(Control<QRadioButton>(dlg, ctl::settings::RaceMulti)->isChecked());
            QVERIFY(Control<QRadioButton>(dlg, ctl::settings::CourseSingle)->isChecked());
            QVERIFY(Control<QCheckBox>(dlg, ctl::settings::UseKaiNichi)->isChecked());
            Control<QPushButton>(dlg, ctl::Cancel)->click();
            // Cancel has to return to the replaced project, not to the one present when the window
            // was opened: ProjectReplaced also renews the state kept for Cancel.
            QCOMPARE(SaveProjectBytes(host.rec), SaveProjectBytes(stored));
        }
    }

    void readingRadiosWriteTheRecordAtOnce() {
        FakeHost host;
        host.rec.m_nReadingMode = kReadingExtended;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        QCOMPARE(Control<QRadioButton>(dlg, ctl::settings::ReadingClassic)->text(), QStringLiteral("従来"));
        QCOMPARE(Control<QRadioButton>(dlg, ctl::settings::ReadingExtended)->text(), QStringLiteral("拡張"));
        QVERIFY(Control<QRadioButton>(dlg, ctl::settings::ReadingExtended)->isChecked());
        Control<QRadioButton>(dlg, ctl::settings::ReadingClassic)->click();
        QCOMPARE(host.rec.m_nReadingMode, kReadingClassic);
        // Ends on the extended reading so that the Clear below has something to change.
        Control<QRadioButton>(dlg, ctl::settings::ReadingExtended)->click();
        QCOMPARE(host.rec.m_nReadingMode, kReadingExtended);
        QVERIFY(Control<QRadioButton>(dlg, ctl::settings::CellBreakKeep)->isChecked());  // a group of its own
        Control<QPushButton>(dlg, ctl::settings::ClearProject)->click();  // Clear: back to the classic reading
        QCOMPARE(host.rec.m_nReadingMode, kReadingClassic);
        QVERIFY(Control<QRadioButton>(dlg, ctl::settings::ReadingClassic)->isChecked());
    }

    void replaceRacesBoxWritesTheRecordAtOnce() {
        FakeHost host;
        // Starts from 1 so that the tick seen on opening must come from the record.
        host.rec.m_nReplaceRaces = 1;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        auto* box = Control<QCheckBox>(dlg, ctl::settings::ReplaceRaces);
        QCOMPARE(box->text(), QStringLiteral("同じレースの行を置き換える"));
        QVERIFY(box->isChecked());
        box->click();
        QCOMPARE(host.rec.m_nReplaceRaces, 0);
        box->click();
        QCOMPARE(host.rec.m_nReplaceRaces, 1);
        // It stands clear of the other controls, below the output-file buttons.
        const QRect place = box->geometry();
        QWidget* page = box->parentWidget();
        // geometry() is relative to the parent, so only direct children of the same page can be
        // compared with the box. Hidden controls take no room, and group boxes are left out
        // because they may surround other controls.
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w == box || !w->isVisibleTo(page) || w->parentWidget() != page) continue;
            if (qobject_cast<QGroupBox*>(w)) continue;
            QVERIFY2(!place.intersects(w->geometry()), qPrintable(w->objectName() + QStringLiteral(" ") + w->metaObject()->className()));
        }
        Control<QPushButton>(dlg, ctl::settings::ClearProject)->click();
        QCOMPARE(host.rec.m_nReplaceRaces, 0);
        QVERIFY(!box->isChecked());
    }

    void indexButtonsNeedTheirBox() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        // Array positions count from 0 and the messages from 1: position 1 is reported as 指数２ and
        // position 3 as 指数４. With the boxes unticked, each press ends in its message.
        Control<QPushButton>(dlg, ctl::settings::IndexDesignate[1])->click();
        Control<QPushButton>(dlg, ctl::settings::IndexOutput[3])->click();
        QCOMPARE(host.sink.messages.size(), size_t(2));
        QCOMPARE(host.sink.messages[0], std::string("指数２のチェックボタンをチェックして下さい"));
        QCOMPARE(host.sink.messages[1], std::string("指数４のチェックボタンをチェックして下さい"));
        QCOMPARE(host.rec.m_bIndexDesignated[1], 0);
    }

    void updateFromTheBrowserShowsTheCsvListFirst() {
        FakeHost host;
        host.viewMode = kModeBrowser;
        FillGridFromCsv(host.grid, "2024年5月26日,\n");
        CProjectSettingsDialog dlg(host);
        // The view is switched to the CSV list even though the update then fails, so the message
        // comes with the grid in view.
        QVERIFY(!dlg.UpdateProject());  // the racecourse cell (1, 0) names no racecourse
        QCOMPARE(host.csvListShown, 1);
        QVERIFY(!host.sink.messages.empty());
        // Running depends on the update succeeding. It fails here for the same reason as above, so
        // the host is never asked to execute.
        dlg.UpdateProjectAndExecute();
        QCOMPARE(host.executed, 0);
    }

    void screenshot() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        // Waits until the window is really on screen, so that the picture shows it laid out.
        QVERIFY(QTest::qWaitForWindowExposed(dlg.Window()));
        QDir().mkpath(QStringLiteral(TESSELLAN_SCREENSHOTS));
        dlg.Window()->grab().save(QStringLiteral(TESSELLAN_SCREENSHOTS "/dialog_pset.png"));
    }

    // "自動検出" on a page of several races: the project the user makes by
    // hand on the same cells, the same cells marked; the two candidates ticked
    // become 指数１ and 指数２ in the order ticked.
    void autoDetectMakesTheHandMadeProject() {
        FakeHost byHand;
        FillGridFromPage(byHand.grid, "multi_race.html");
        {
            // Makes the reference project through the designation functions directly, without a
            // dialog. The context works on the byHand members, so the results stay in byHand.rec
            // after the block ends.
            DesignationContext ctx(byHand.rec, byHand.grid, byHand.selection, byHand.sink);
            byHand.rec.m_nRaceMode = byHand.rec.m_nCourseMode = kMultiple;
            OnCheckKaiNichi(ctx, true);
            DesignationPresses presses;
            presses.date = CellPos{3, 0};
            presses.course = presses.kai = presses.nichi = CellPos{4, 0};
            presses.race = CellPos{6, 0};
            // Rows 7 to 15 are the nine horses of one race, and both index ranges cover the same
            // rows. Index 1 takes column 4 and index 2 column 3, against the column order, so the
            // comparison also proves that the ticking order decides.
            presses.horse = CellRange{{7, 1}, {15, 1}};
            presses.index[0] = CellRange{{7, 4}, {15, 4}};
            presses.index[1] = CellRange{{7, 3}, {15, 3}};
            QVERIFY(PressDesignations(ctx, byHand.selection, presses));
        }

        FakeHost host;
        FillGridFromPage(host.grid, "multi_race.html");
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        // Queued before the press, which does not return until the list is closed. The first title
        // becomes index 1, matching column 4 of the hand-made project.
        TickCandidatesWhenShown({QStringLiteral("上がり指数"), QStringLiteral("スピード指数")});
        Control<QPushButton>(dlg, ctl::settings::AutoDetect)->click();
        QCOMPARE(host.sink.messages, std::vector<std::string>{});
        // Equal bytes mean that detection leaves nothing in the saved project that the manual
        // steps would not, and misses nothing they set.
        QCOMPARE(SaveProjectBytes(host.rec), SaveProjectBytes(byHand.rec));
        QCOMPARE(Marks(host.rec, host.grid), Marks(byHand.rec, byHand.grid));
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Year)->text(), QStringLiteral("2024"));
        QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::RaceNumber)->text(), QStringLiteral("1"));
        QVERIFY(Control<QRadioButton>(dlg, ctl::settings::RaceMulti)->isChecked());
        QVERIFY(Control<QCheckBox>(dlg, ctl::settings::UseKaiNichi)->isChecked());
        QVERIFY(Control<QCheckBox>(dlg, ctl::settings::IndexCheck[0])->isChecked());
        QVERIFY(Control<QCheckBox>(dlg, ctl::settings::IndexCheck[1])->isChecked());
        QVERIFY(!Control<QCheckBox>(dlg, ctl::settings::IndexCheck[2])->isChecked());
    }

    // A layout holding meeting and day while 回次日次 is off: the output-file
    // dialog's OK and the settings dialog's OK say so, and both close.
    void okWarnsOfMeetingAndDayWrittenAsZero() {
        const std::string warning = "この出力形式には回次・日次が含まれますが、回次日次使用がオフです。00として出力されます";
        // Formats 3 and 2 with the box off must warn. Format 5 has no meeting and day to lose, and
        // format 4 is used with the box on, so these two must stay silent.
        const struct {
            int format;
            bool kaiNichi;
            bool warned;
        } cases[] = {{3, false, true}, {2, false, true}, {5, false, false}, {4, true, false}};
        for (const auto& c : cases) {
            FakeHost host;
            host.rec.m_strOutFolder[0] = "/tmp";
            CProjectSettingsDialog dlg(host);
            dlg.Create(nullptr);
            if (c.kaiNichi) Control<QCheckBox>(dlg, ctl::settings::UseKaiNichi)->click();
            // The output button only opens its dialog when the box of its index is ticked.
            Control<QCheckBox>(dlg, ctl::settings::IndexCheck[0])->click();
            // Set as the last step of the timer's function. A QVERIFY that fails in there leaves
            // only that function, so this flag also tells the test whether the steps were
            // completed.
            bool closed = false;
            QTimer::singleShot(0, [&] {
                // The settings window is not modal, so the active modal widget is the output-file
                // dialog opened by the press below.
                QWidget* w = QApplication::activeModalWidget();
                QVERIFY(w);
                // The table holds formats as the record stores them, counting from 1, hence the
                // minus one: 3 clicks Format[2].
                w->findChild<QRadioButton*>(ctl::ControlName(ctl::output::Format[c.format - 1]))->click();
                w->findChild<QPushButton*>(ctl::ControlName(ctl::Ok))->click();
                closed = !w->isVisible();
            });
            Control<QPushButton>(dlg, ctl::settings::IndexOutput[0])->click();
            QVERIFY(closed);
            QCOMPARE(host.rec.m_nIdFormat[0], c.format);
            const std::vector<std::string> said = c.warned ? std::vector<std::string>{warning} : std::vector<std::string>{};
            QCOMPARE(host.sink.messages, said);

            // OK of the settings: for a designated index only.
            host.sink.messages.clear();
            host.rec.m_bIndexDesignated[0] = 1;
            Control<QPushButton>(dlg, ctl::Ok)->click();
            QCOMPARE(host.sink.messages, said);
            QCOMPARE(host.closedCodes, std::vector<int>{ctl::Ok});
            // The warning does not hold anything up: the dialog closes with Ok and execution is
            // enabled in the warned cases too.
            QCOMPARE(host.executeEnabled, 1);
        }
    }

    // "自動検出" where 回/日 shows only in the racecourses' tab row: 回次日次 on,
    // with the tab of the title's racecourse, for index 1 written with a layout
    // holding them; off, as before, for one without them.
    void autoDetectTakesMeetingAndDayFromTabsForALayoutHoldingThem() {
        for (int format : {4, 5}) {
            FakeHost host;
            FillGridFromPage(host.grid, "follow/kai_tabs.html");
            // Has to be set before detection, because detection looks at the layout of index 1 to
            // decide whether to turn 回次日次 on.
            host.rec.m_nIdFormat[0] = format;
            CProjectSettingsDialog dlg(host);
            dlg.Create(nullptr);
            TickCandidatesWhenShown({QStringLiteral("単勝")});
            Control<QPushButton>(dlg, ctl::settings::AutoDetect)->click();
            QCOMPARE(host.sink.messages, std::vector<std::string>{});
            QCOMPARE(host.rec.m_bUseKaiNichi, format == 4 ? 1 : 0);
            QCOMPARE(Control<QCheckBox>(dlg, ctl::settings::UseKaiNichi)->isChecked(), format == 4);
            if (format == 4) {
                // The designated cell is the tab at row 1, column 1, and the 回 and 日 shown in the
                // edits, 2 and 4, are read from its text.
                QCOMPARE(host.rec.m_nKaiRow[0], 1);
                QCOMPARE(host.rec.m_nKaiCol, 1);
                QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Kai)->text(), QStringLiteral("2"));
                QCOMPARE(Control<QLineEdit>(dlg, ctl::settings::Nichi)->text(), QStringLiteral("4"));
            }
        }
    }

    // The index list of 自動検出: each column with its number, a column
    // without a header by its number and values; in the dialog's own font.
    void autoDetectListsColumnsByNumber() {
        FakeHost host;
        // The header line ends after 単勝 with an empty cell while the horse lines go on, which
        // gives column 3 values but no header. Columns count from 0, so 単勝 is column 2.
        FillGridFromCsv(host.grid, "2026/5/3 2回京都4日 11R\n馬番,馬名,単勝,\n1,A,2.3,55\n2,B,4.5,60\n3,C,7.1,48\n");
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        QStringList rows;
        bool sameFont = false;
        // The shared helper ticks and accepts, but this test only reads the rows and rejects. The
        // rows are copied here because the list is gone once the press returns.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QStringLiteral("IndexCandidates") || !w->isVisible()) continue;
                auto* list = w->findChild<QListWidget*>(QStringLiteral("IndexCandidateList"));
                for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
                sameFont = list->font() == w->font();
                static_cast<QDialog*>(w)->reject();
            }
        });
        Control<QPushButton>(dlg, ctl::settings::AutoDetect)->click();
        // Starts as false, so this also fails if the list never appeared.
        QVERIFY(sameFont);
        QVERIFY2(rows.contains(QStringLiteral("単勝（列 2）　：　2.3 | 4.5 | 7.1")), qPrintable(rows.join(QLatin1Char('\n'))));
        QVERIFY2(rows.contains(QStringLiteral("列 3　：　55 | 60 | 48")), qPrintable(rows.join(QLatin1Char('\n'))));
        for (const QString& row : rows) QVERIFY(!row.contains(QStringLiteral("見出しなし")));
    }

    // A page without a 馬番 header: the horse designation's words, nothing applied.
    void autoDetectSaysWhatIsMissing() {
        FakeHost host;
        // The first line has a readable date and racecourse. Only the header of the horse numbers
        // is changed, to "No.", so that is the one thing detection cannot find.
        FillGridFromCsv(host.grid, "2026/5/3 2回京都4日 11R\nNo.,馬名\n1,A\n2,B\n");
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        Control<QPushButton>(dlg, ctl::settings::AutoDetect)->click();
        QCOMPARE(host.sink.messages, std::vector<std::string>{"馬番のセルが見つかりません"});
        // The date could have been designated from the first line, yet its text is still empty: a
        // missing horse column stops detection before it changes the record.
        QCOMPARE(host.rec.m_strDateText, std::string());
    }
};

QTEST_MAIN(TestProjectSettingsDialog)
#include "test_project_settings_dialog.moc"
