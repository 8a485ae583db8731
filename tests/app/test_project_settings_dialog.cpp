#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <iterator>

#include "ProjectSettingsDialog.h"
#include "output/used_cells.h"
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
    int viewMode = 2;
    int csvListShown = 0, executeEnabled = 0, executed = 0;
    std::vector<int> closedCodes;
    CProjectSettingsDialog* dlg = nullptr;

    ProjectRecord& Project() override { return rec; }
    const GridReader& CsvGrid() override { return grid; }
    const Selection& CsvSelection() override { return selection; }
    MessageSink& Messages() override { return sink; }
    int ViewMode() override { return viewMode; }
    void ShowCsvList() override {
        ++csvListShown;
        viewMode = 2;
    }
    void EnableExecute() override { ++executeEnabled; }
    void ExecuteOnActiveDocument() override { ++executed; }
    void ProjectSettingsClosed(CProjectSettingsDialog* d, int code) override {
        closedCodes.push_back(code);
        d->DestroyWindow();
    }
    void Select(int row, int col) { selection = FixedSelection(1, {row, col}, {row, col}); }
};

// The grid of a page of the tests as the CSV list shows it.
void FillGridFromPage(Grid& grid, const char* name) {
    std::ifstream in(std::string(TESSELLAN_FIXTURES) + "/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FillGridFromCsv(grid, ExtractCsvFromPageBytes(bytes, ExtractOptions{}));
}

// The cells the grid marks for a project, one "row,col:roles" each.
QString Marks(const ProjectRecord& rec, const GridReader& grid) {
    QString out;
    for (const UsedCell& c : UsedCells(rec, grid)) out += QStringLiteral("%1,%2:%3 ").arg(c.row).arg(c.col).arg(c.roles);
    return out;
}

// Once the index list of "自動検出" opens: ticks the rows whose title starts
// with each text, in that order, and presses OK.
void TickCandidatesWhenShown(const QStringList& titles) {
    QTimer::singleShot(0, [titles] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("IndexCandidates") || !w->isVisible()) continue;
            auto* list = w->findChild<QListWidget*>(QStringLiteral("IndexCandidateList"));
            for (const QString& title : titles)
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->text().startsWith(title)) list->item(i)->setCheckState(Qt::Checked);
            static_cast<QDialog*>(w)->accept();
        }
    });
}

template <class W>
W* Control(CProjectSettingsDialog& dlg, int id) {
    return dlg.Window() ? dlg.Window()->findChild<W*>(QString::number(id)) : nullptr;
}

}  // namespace

class TestProjectSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void openingTwiceKeepsTheOpenWindow() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        QDialog* first = dlg.Window();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("プロジェクト設定"));
        QVERIFY(!first->isModal());
        Control<QCheckBox>(dlg, 1066)->click();
        dlg.Create(nullptr);
        QCOMPARE(dlg.Window(), first);
        QVERIFY(Control<QCheckBox>(dlg, 1066)->isChecked());
    }

    void cancelKeepsClicksAndDesignationsButNotComboTexts() {
        FakeHost host;
        FillGridFromCsv(host.grid, "2024年5月26日,\n");
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        Control<QRadioButton>(dlg, 1030)->click();
        Control<QRadioButton>(dlg, 1076)->click();
        Control<QRadioButton>(dlg, 1127)->click();
        Control<QCheckBox>(dlg, 1113)->click();
        Control<QComboBox>(dlg, 1095)->setEditText(QStringLiteral("3"));
        host.Select(1, 0);
        Control<QPushButton>(dlg, 1001)->click();
        QCOMPARE(Control<QLineEdit>(dlg, 1005)->text(), QStringLiteral("2024"));
        Control<QPushButton>(dlg, 2)->click();
        QVERIFY(!dlg.Window());
        QCOMPARE(host.closedCodes, std::vector<int>{2});
        QCOMPARE(host.rec.m_nRaceMode, 2);
        QCOMPARE(host.rec.m_nCellBreakMode, 2);
        QCOMPARE(host.rec.m_nIndexValueType[1], 2);
        QCOMPARE(host.rec.m_bUseKaiNichi, 1);
        QCOMPARE(host.rec.m_strYear, std::string("2024"));
        QCOMPARE(host.rec.m_nHorseOrdinal, 0);
        QCOMPARE(host.executeEnabled, 0);

        // Reopened: the last designation's values and the record's options show.
        dlg.Create(nullptr);
        QCOMPARE(Control<QLineEdit>(dlg, 1005)->text(), QStringLiteral("2024"));
        QVERIFY(Control<QRadioButton>(dlg, 1030)->isChecked());
        QVERIFY(Control<QCheckBox>(dlg, 1113)->isChecked());
    }

    void okStoresComboTextsAndEnablesExecute() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        Control<QComboBox>(dlg, 1095)->setEditText(QStringLiteral("3"));
        Control<QComboBox>(dlg, 1097)->setEditText(QStringLiteral("一"));
        Control<QComboBox>(dlg, 1094)->setEditText(QStringLiteral("/"));
        Control<QComboBox>(dlg, 1077)->setEditText(QStringLiteral("@"));
        Control<QPushButton>(dlg, 1)->click();
        QCOMPARE(host.rec.m_nHorseOrdinal, 3);
        QCOMPARE(host.rec.m_nIndexOrdinal[0], 0);
        QCOMPARE(host.rec.m_strHorseDelim, std::string("/"));
        QCOMPARE(host.rec.m_strCellBreakChar, std::string("@"));
        QCOMPARE(host.executeEnabled, 1);
        QCOMPARE(host.closedCodes, std::vector<int>{1});
        QVERIFY(!dlg.Window());
    }

    void clearThenCancelShowsTheOldValuesAgain() {
        FakeHost host;
        FillGridFromCsv(host.grid, "2024/05/26,\n");
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        host.Select(1, 0);
        Control<QPushButton>(dlg, 1001)->click();
        QCOMPARE(Control<QLineEdit>(dlg, 1007)->text(), QStringLiteral("05"));
        Control<QPushButton>(dlg, 1107)->click();
        QCOMPARE(Control<QLineEdit>(dlg, 1007)->text(), QString());
        QCOMPARE(Control<QComboBox>(dlg, 1077)->currentText(), QString());
        QCOMPARE(host.rec.m_strYear, std::string());
        QCOMPARE(host.rec.m_strCellBreakChar, std::string("-"));
        Control<QPushButton>(dlg, 2)->click();
        dlg.Create(nullptr);
        QCOMPARE(Control<QLineEdit>(dlg, 1007)->text(), QStringLiteral("05"));

        // Clear then OK: the edits reopen empty and the empty combo text is stored.
        Control<QPushButton>(dlg, 1107)->click();
        Control<QPushButton>(dlg, 1)->click();
        QCOMPARE(host.rec.m_strCellBreakChar, std::string());
        dlg.Create(nullptr);
        QCOMPARE(Control<QLineEdit>(dlg, 1007)->text(), QString());
    }

    void readingRadiosWriteTheRecordAtOnce() {
        FakeHost host;
        host.rec.m_nReadingMode = kReadingExtended;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        QCOMPARE(Control<QRadioButton>(dlg, 1134)->text(), QStringLiteral("従来"));
        QCOMPARE(Control<QRadioButton>(dlg, 1135)->text(), QStringLiteral("拡張"));
        QVERIFY(Control<QRadioButton>(dlg, 1135)->isChecked());
        Control<QRadioButton>(dlg, 1134)->click();
        QCOMPARE(host.rec.m_nReadingMode, kReadingClassic);
        Control<QRadioButton>(dlg, 1135)->click();
        QCOMPARE(host.rec.m_nReadingMode, kReadingExtended);
        QVERIFY(Control<QRadioButton>(dlg, 1075)->isChecked());  // a group of its own
        Control<QPushButton>(dlg, 1107)->click();  // Clear: back to the classic reading
        QCOMPARE(host.rec.m_nReadingMode, kReadingClassic);
        QVERIFY(Control<QRadioButton>(dlg, 1134)->isChecked());
    }

    void indexButtonsNeedTheirBox() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        Control<QPushButton>(dlg, 1022)->click();
        Control<QPushButton>(dlg, 1035)->click();
        QCOMPARE(host.sink.messages.size(), size_t(2));
        QCOMPARE(host.sink.messages[0], std::string("指数２のチェックボタンをチェックして下さい"));
        QCOMPARE(host.sink.messages[1], std::string("指数４のチェックボタンをチェックして下さい"));
        QCOMPARE(host.rec.m_bIndexDesignated[1], 0);
    }

    void updateFromTheBrowserShowsTheCsvListFirst() {
        FakeHost host;
        host.viewMode = 1;
        FillGridFromCsv(host.grid, "2024年5月26日,\n");
        CProjectSettingsDialog dlg(host);
        QVERIFY(!dlg.UpdateProject());  // the racecourse cell (1, 0) names no racecourse
        QCOMPARE(host.csvListShown, 1);
        QVERIFY(!host.sink.messages.empty());
        dlg.UpdateProjectAndExecute();
        QCOMPARE(host.executed, 0);
    }

    void screenshot() {
        FakeHost host;
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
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
            DesignationContext ctx(byHand.rec, byHand.grid, byHand.selection, byHand.sink);
            byHand.rec.m_nRaceMode = byHand.rec.m_nCourseMode = kMultiple;
            OnCheckKaiNichi(ctx, true);
            DesignationPresses presses;
            presses.date = CellPos{3, 0};
            presses.course = presses.kai = presses.nichi = CellPos{4, 0};
            presses.race = CellPos{6, 0};
            presses.horse = CellRange{{7, 1}, {15, 1}};
            presses.index[0] = CellRange{{7, 4}, {15, 4}};
            presses.index[1] = CellRange{{7, 3}, {15, 3}};
            QVERIFY(PressDesignations(ctx, byHand.selection, presses));
        }

        FakeHost host;
        FillGridFromPage(host.grid, "multi_race.html");
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        TickCandidatesWhenShown({QStringLiteral("上がり指数"), QStringLiteral("スピード指数")});
        Control<QPushButton>(dlg, 1136)->click();
        QCOMPARE(host.sink.messages, std::vector<std::string>{});
        QCOMPARE(SaveProjectBytes(host.rec), SaveProjectBytes(byHand.rec));
        QCOMPARE(Marks(host.rec, host.grid), Marks(byHand.rec, byHand.grid));
        QCOMPARE(Control<QLineEdit>(dlg, 1005)->text(), QStringLiteral("2024"));
        QCOMPARE(Control<QLineEdit>(dlg, 1014)->text(), QStringLiteral("1"));
        QVERIFY(Control<QRadioButton>(dlg, 1030)->isChecked());
        QVERIFY(Control<QCheckBox>(dlg, 1113)->isChecked());
        QVERIFY(Control<QCheckBox>(dlg, 1066)->isChecked());
        QVERIFY(Control<QCheckBox>(dlg, 1067)->isChecked());
        QVERIFY(!Control<QCheckBox>(dlg, 1068)->isChecked());
    }

    // A page without a 馬番 header: the horse designation's words, nothing applied.
    void autoDetectSaysWhatIsMissing() {
        FakeHost host;
        FillGridFromCsv(host.grid, "2026/5/3 2回京都4日 11R\nNo.,馬名\n1,A\n2,B\n");
        CProjectSettingsDialog dlg(host);
        dlg.Create(nullptr);
        Control<QPushButton>(dlg, 1136)->click();
        QCOMPARE(host.sink.messages, std::vector<std::string>{"馬番のセルが見つかりません"});
        QCOMPARE(host.rec.m_strDateText, std::string());
    }
};

QTEST_MAIN(TestProjectSettingsDialog)
#include "test_project_settings_dialog.moc"
