/*
 * Puts up the modeless project settings window, where the cells selected in the CSV list become
 * designations in the project record. The dialog object owns a context that outlives the window:
 * buttons, boxes and radio choices write to it or to its record at once, while combo texts and
 * edits are collected only by OK. Cancel restores a snapshot taken after the window was filled.
 * Designating, updating and detecting first copy the host's view mode into the context, then run
 * the core routine, then show again what it left. The host supplies grid, selection, page title
 * and messages, and is told of changes, closing and execution.
 */
#include "ProjectSettingsDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QRadioButton>
#include <QTimer>

#include "ControlIds.h"
#include "DialogLayout.h"
#include "OutputFileDialog.h"
#include "output/execute.h"
#include "project/messages.h"

using namespace tessellan;

namespace {

// A group of what the dialog says, shown in one box when it ends.
class MessageGroup {
public:
    // The group opens with the object and closes in its destructor, so that each return path of
    // the function holding it ends the group.
    explicit MessageGroup(CProjectSettingsDialogHost& host) : host_(host) { host_.BeginMessageGroup(); }
    ~MessageGroup() { host_.EndMessageGroup(); }
    // A copy would end the same group a second time.
    MessageGroup(const MessageGroup&) = delete;
    MessageGroup& operator=(const MessageGroup&) = delete;

private:
    // Held by reference: the host must still exist when the group goes out of scope.
    CProjectSettingsDialogHost& host_;
};

namespace ids = ctl::settings;

// The callers of Combo pass the length as a plain number, 7 here and 10 for the ordinals, so an
// added entry needs those calls changed too. The empty last entry lets the user pick "nothing"
// from the list.
const char16_t* const kDelimItems[] = {u"-", u"+", u"*", u"/", u"@", u"~", u""};
const char16_t* const kOrdinalItems[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u""};

}  // namespace

// The index candidates of "自動検出": one checkable line per column (its title
// and first values); the ticked ones, in the order ticked, become 指数１ to 指数５.
class CIndexCandidateDialog : public QDialog {
public:
    // Row n of the list is candidate n of the vector, since the lines are added in its order; the
    // rows returned by Chosen rest on that.
    CIndexCandidateDialog(const std::vector<IndexCandidate>& candidates, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("指数の選択"));
        setObjectName(QStringLiteral("IndexCandidates"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("指数にする列を選んでください（５つまで、選んだ順に指数１～指数５）"), this));
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("IndexCandidateList"));
        // The dialog's own font: a list may otherwise take the desktop's
        // smaller font for item views.
        m_list->setFont(font());
        for (const IndexCandidate& c : candidates) {
            std::string values;
            // The separator goes in only once there is text before it: the values 12 and 8 give
            // "12 | 8".
            for (const std::string& v : c.values) values += (values.empty() ? "" : " | ") + v;
            // Each column by its header and its number as the grid heads it; a
            // column without a header by its number alone, its values following.
            const QString column = QStringLiteral("列 %1").arg(c.run.press.col);
            // A header "A" in column 5 gives "A（列 5）"; without a header the title is "列 5".
            const QString title = c.header.empty() ? column : ToQ(c.header) + QStringLiteral("（") + column + QStringLiteral("）");
            // Line breaks inside the values become spaces, so that they do not spread the
            // candidate over several lines.
            QString text = title + QStringLiteral("　：　") + ToQ(values).replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (c.severalLines) text += QStringLiteral("　（セル内に複数行）");
            auto* item = new QListWidgetItem(text, m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item shows a check box only once it has a check state; the flag alone does not
            // draw one.
            item->setCheckState(Qt::Unchecked);
        }
        layout->addWidget(m_list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Connected after the list is filled, because setting flags and check states above also
        // emits itemChanged.
        connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { OnTicked(item); });
        resize(560, 360);
    }
    // The ticked rows, in the order ticked.
    const std::vector<int>& Chosen() const { return m_chosen; }

private:
    // itemChanged says only that something about the item changed, so the check state is compared
    // with m_chosen, and a change that leaves both in agreement does nothing. Ticking rows 4, 0
    // and 2 gives {4, 0, 2}; unticking 0 gives {4, 2}, and ticking it again puts it last, {4, 2,
    // 0}.
    void OnTicked(QListWidgetItem* item) {
        const int row = m_list->row(item);
        auto at = std::find(m_chosen.begin(), m_chosen.end(), row);
        if (item->checkState() == Qt::Checked && at == m_chosen.end()) {
            if (m_chosen.size() >= static_cast<std::size_t>(kIndexCount)) {
                // This emits itemChanged and enters OnTicked again; the row is then unticked and
                // not in m_chosen, so the inner call changes nothing.
                item->setCheckState(Qt::Unchecked);  // five at most
                return;
            }
            m_chosen.push_back(row);
        } else if (item->checkState() != Qt::Checked && at != m_chosen.end()) {
            m_chosen.erase(at);
        }
    }
    QListWidget* m_list;
    // Row numbers without duplicates, at most kIndexCount of them; the position in the vector is
    // the order of ticking.
    std::vector<int> m_chosen;
};

// The dialog window: its controls and what a click on each does.
class CProjectSettingsWindow : public QDialog {
public:
    CProjectSettingsWindow(CProjectSettingsDialog& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {
        setWindowTitle(QStringLiteral("プロジェクト設定"));
        setObjectName(ctl::ControlName(ids::Dialog));
        // Modeless, so that the other windows still take input while this one is open.
        setModal(false);
        setFixedSize(DluRect(0, 0, 413, 322).size());
        // Creates the controls that the reload below fills in; the control pointers have no value
        // before this.
        Build();
        // A new window shows the record and the display values of the last
        // opening, every box unticked first (loading only ticks).
        ReloadFromProject();
    }

    // The edits from the display values.
    void ShowDisplayValues() {
        DesignationContext& c = Ctx();
        // All nine edits are overwritten, so text typed into one is replaced as soon as a
        // designation shows its values. OnOk has the same table for the way back: an edit added
        // here belongs there too.
        const std::pair<QLineEdit*, const std::string*> pairs[] = {
            {m_editYear, &c.m_strEditYear},   {m_editMonth, &c.m_strEditMonth},
            {m_editDay, &c.m_strEditDay},     {m_editCourse, &c.m_strEditCourse},
            {m_editRaceNo, &c.m_strEditRaceNo}, {m_editHorseFrom, &c.m_strEditHorseFrom},
            {m_editHorseTo, &c.m_strEditHorseTo}, {m_editKai, &c.m_strEditKai},
            {m_editNichi, &c.m_strEditNichi},
        };
        for (const auto& [edit, value] : pairs) edit->setText(ToQ(*value));
    }

    // The controls from the record and the dialog state.
    void ShowControlState() {
        // Setting a control from code emits no clicked signal, and the handlers in Build listen to
        // clicked alone. Filling the controls therefore neither runs those handlers nor reports a
        // change to the host.
        DesignationContext& c = Ctx();
        // Each choice below tests for one value, and everything else ticks the other button: any
        // m_nRaceMode but kSingle shows as 複数レース.
        ProjectRecord& r = c.rec;
        (r.m_nRaceMode == kSingle ? m_radioRaceSingle : m_radioRaceMulti)->setChecked(true);
        (r.m_nCourseMode == kSingle ? m_radioCourseSingle : m_radioCourseMulti)->setChecked(true);
        (r.m_nCellBreakMode == kCellBreakKeep ? m_radioBreakOff : m_radioBreakOn)->setChecked(true);
        (r.m_nReadingMode == kReadingExtended ? m_radioReadingExtended : m_radioReadingClassic)->setChecked(true);
        // Sets the text of an editable combo, which need not be one of its list entries.
        m_comboCellBreak->setEditText(ToQ(c.m_strComboCellBreak));
        m_checkKaiNichi->setChecked(c.m_bCheckKaiNichi);
        // This box follows the record itself, while 回次日次 and the multi-value boxes have their own
        // flags in the context.
        m_checkReplaceRaces->setChecked(r.m_nReplaceRaces == 1);
        m_checkHorseMulti->setChecked(c.m_bCheckHorseMulti);
        m_comboHorseDelim->setEditText(ToQ(c.m_strComboHorseDelim));
        m_comboHorseOrdinal->setEditText(ToQ(c.m_strComboHorseOrdinal));
        for (int i = 0; i < kIndexCount; ++i) {
            IndexRow& row = m_index[i];
            row.check->setChecked(c.m_bCheckIndex[i]);
            row.multi->setChecked(c.m_bCheckIndexMulti[i]);
            row.delim->setEditText(ToQ(c.m_strComboIndexDelim[i]));
            row.ordinal->setEditText(ToQ(c.m_strComboIndexOrdinal[i]));
            (r.m_nIndexValueType[i] == kValueNumber ? row.number : row.symbol)->setChecked(true);
        }
    }

    // The controls show the record afresh: every box unticked, then ticked
    // where the record says so, as a new window starts.
    void ReloadFromProject() {
        DesignationContext& c = Ctx();
        // Without this, a box ticked for the project before would stay ticked: with 指数３ used in
        // the old project and not in the new one, loading would leave its flag at true.
        c.m_bCheckKaiNichi = c.m_bCheckHorseMulti = false;
        c.m_bCheckIndex.fill(false);
        c.m_bCheckIndexMulti.fill(false);
        // Comes before the two Show calls, which only copy the context and the record into the
        // controls.
        LoadControlsFromProject(c);
        ShowControlState();
        ShowDisplayValues();
    }

private:
    DesignationContext& Ctx() { return m_owner.Context(); }
    ProjectRecord& Rec() { return Ctx().rec; }

    QPushButton* Button(int id, const QString& text, int x, int y, int w = 64, int h = 14) {
        return PlaceControl(new QPushButton(text, this), id, x, y, w, h);
    }
    QLineEdit* Edit(int id, int x, int y, int w) { return PlaceControl(new QLineEdit(this), id, x, y, w, 12); }
    // Id 0, as for the group boxes: no handler refers to them. Two units down and 9 high, the text
    // sits about level with a 12-high edit at the same y.
    void Label(const QString& text, int x, int y, int w) { PlaceControl(new QLabel(text, this), 0, x, y + 2, w, 9); }
    QComboBox* Combo(int id, const char16_t* const* items, int count, int x, int y, int w) {
        auto* combo = PlaceControl(new QComboBox(this), id, x, y, w, 12);
        combo->setEditable(true);
        for (int k = 0; k < count; ++k) combo->addItem(QString::fromUtf16(items[k]));
        // Adding the first item to an empty combo makes it current and puts its text in the edit;
        // this empties it again, so that no delimiter or ordinal appears chosen.
        combo->setEditText(QString());
        return combo;
    }
    // The radio buttons all have the window as parent, and Qt would by default make them one
    // exclusive set. A button group for each question lets, say, race count and racecourse count
    // be chosen independently.
    QRadioButton* Radio(int id, const QString& text, QButtonGroup* group, int x, int y, int w) {
        auto* radio = PlaceControl(new QRadioButton(text, this), id, x, y, w, 10);
        group->addButton(radio);
        return radio;
    }
    void Group(const QString& title, int x, int y, int w, int h) {
        // The frame is a sibling of the controls drawn inside it, not their parent. Lowered, it
        // lies behind them whatever the order of creation and does not take their clicks.
        PlaceControl(new QGroupBox(title, this), 0, x, y, w, h)->lower();
    }

    // Runs a designation and shows the display values it left.
    void Designate(bool (*routine)(DesignationContext&)) {
        // The context has its own copy of the view mode, and the user may have switched views
        // since the last click.
        m_owner.SyncViewMode();
        // The result is not needed: the edits are shown again from the context whether the routine
        // succeeded or not.
        routine(Ctx());
        ShowDisplayValues();
    }

    void Build() {
        // Date, racecourse, meeting and day, race, horse numbers.
        connect(Button(ids::DesignateDate, QStringLiteral("日付指定"), 7, 7), &QPushButton::clicked, this,
                [this] { Designate(&DesignateDate); });
        m_editYear = Edit(ids::Year, 78, 8, 34);
        Label(QStringLiteral("年"), 114, 8, 10);
        m_editMonth = Edit(ids::Month, 126, 8, 22);
        Label(QStringLiteral("月"), 150, 8, 10);
        m_editDay = Edit(ids::Day, 162, 8, 22);
        Label(QStringLiteral("日"), 186, 8, 10);

        connect(Button(ids::DesignateCourse, QStringLiteral("競馬場指定"), 7, 25), &QPushButton::clicked, this,
                [this] { Designate(&DesignateRacecourse); });
        m_editCourse = Edit(ids::Course, 78, 26, 60);
        Label(QStringLiteral("競馬場"), 140, 26, 30);

        m_checkKaiNichi = PlaceControl(new QCheckBox(QStringLiteral("回次日次使用"), this), ids::UseKaiNichi, 7, 44, 70, 10);
        connect(m_checkKaiNichi, &QCheckBox::clicked, this, [this](bool on) {
            // The flag is stored before the core routine runs, so that both see the box as the
            // user left it.
            Ctx().m_bCheckKaiNichi = on;
            OnCheckKaiNichi(Ctx(), on);
        });
        connect(Button(ids::DesignateKai, QStringLiteral("回次指定"), 78, 42, 50), &QPushButton::clicked, this,
                [this] { Designate(&DesignateKai); });
        m_editKai = Edit(ids::Kai, 130, 43, 22);
        Label(QStringLiteral("回"), 154, 43, 10);
        connect(Button(ids::DesignateNichi, QStringLiteral("日次指定"), 168, 42, 50), &QPushButton::clicked, this,
                [this] { Designate(&DesignateNichi); });
        m_editNichi = Edit(ids::Nichi, 220, 43, 22);
        Label(QStringLiteral("日"), 244, 43, 10);

        connect(Button(ids::DesignateRaceNumber, QStringLiteral("レース番号指定"), 7, 61), &QPushButton::clicked, this,
                [this] { Designate(&DesignateRaceNumber); });
        Label(QStringLiteral("第"), 78, 62, 10);
        m_editRaceNo = Edit(ids::RaceNumber, 90, 62, 24);
        Label(QStringLiteral("Ｒ"), 116, 62, 10);

        connect(Button(ids::DesignateHorses, QStringLiteral("馬番指定"), 7, 79), &QPushButton::clicked, this,
                [this] { Designate(&DesignateHorseNumbers); });
        // Every designation above at once, proposed from the page.
        connect(Button(ids::AutoDetect, QStringLiteral("自動検出"), 190, 61, 64, 32), &QPushButton::clicked, this,
                [this] { m_owner.AutoDetect(); });
        Label(QStringLiteral("馬番"), 78, 80, 20);
        m_editHorseFrom = Edit(ids::HorseFrom, 100, 80, 22);
        Label(QStringLiteral("～"), 124, 80, 10);
        m_editHorseTo = Edit(ids::HorseTo, 136, 80, 22);

        Group(QStringLiteral("馬番"), 262, 4, 144, 34);
        m_checkHorseMulti = PlaceControl(new QCheckBox(this), ids::HorseMulti, 268, 20, 12, 10);
        connect(m_checkHorseMulti, &QCheckBox::clicked, this, [this](bool on) {
            Ctx().m_bCheckHorseMulti = on;
            OnCheckHorseMulti(Ctx(), on);
        });
        m_comboHorseDelim = Combo(ids::HorseDelim, kDelimItems, 7, 284, 18, 30);
        Label(QStringLiteral("区切り文字"), 316, 18, 40);
        m_comboHorseOrdinal = Combo(ids::HorseOrdinal, kOrdinalItems, 10, 356, 18, 24);
        Label(QStringLiteral("番目"), 382, 18, 20);

        // The five index rows.
        Label(QStringLiteral("指数"), 7, 98, 30);
        Label(QStringLiteral("セル内に複数の数値がある場合の指定"), 262, 98, 150);
        for (int i = 0; i < kIndexCount; ++i) {
            IndexRow& row = m_index[i];
            // Rows are 18 units apart: the first is at 112, the fifth at 112 + 4 * 18 = 184, and
            // its 14-high buttons end at 198, above the group boxes that begin at 208.
            const int y = 112 + i * 18;
            row.check = PlaceControl(new QCheckBox(ToQ(kIndexNames[i]), this), ids::IndexCheck[i], 7, y + 2, 36, 10);
            // The handlers take i by value, since they run long after the loop has ended.
            connect(row.check, &QCheckBox::clicked, this, [this, i](bool on) {
                Ctx().m_bCheckIndex[i] = on;
                OnCheckIndex(Ctx(), i, on);
            });
            connect(Button(ids::IndexDesignate[i], ToQ(kIndexNames[i]) + QStringLiteral("指定"), 45, y, 46), &QPushButton::clicked,
                    this, [this, i] {
                        // The same steps as Designate, written out because this routine also needs
                        // the row number, which the function pointer taken by Designate has no
                        // place for.
                        m_owner.SyncViewMode();
                        OnDesignateIndexButton(Ctx(), i);
                        ShowDisplayValues();
                    });
            connect(Button(ids::IndexOutput[i], ToQ(kIndexNames[i]) + QStringLiteral("の出力ファイル指定"), 93, y, 96), &QPushButton::clicked, this,
                    [this, i] { OnOutputButton(i); });
            // One group for each row, so that 数値 or 記号 in one row leaves the other rows alone.
            auto* type = new QButtonGroup(this);
            row.number = Radio(ids::IndexNumber[i], QStringLiteral("数値"), type, 193, y + 2, 30);
            row.symbol = Radio(ids::IndexSymbol[i], QStringLiteral("記号"), type, 225, y + 2, 30);
            // Written to the record at the click, without waiting for OK; only the snapshot
            // restored by Cancel takes it back. The other radio choices and the replace box work
            // the same way.
            connect(row.number, &QRadioButton::clicked, this, [this, i] { Rec().m_nIndexValueType[i] = kValueNumber; });
            connect(row.symbol, &QRadioButton::clicked, this, [this, i] { Rec().m_nIndexValueType[i] = kValueSymbol; });
            row.multi = PlaceControl(new QCheckBox(this), ids::IndexMulti[i], 268, y + 2, 12, 10);
            connect(row.multi, &QCheckBox::clicked, this, [this, i](bool on) {
                Ctx().m_bCheckIndexMulti[i] = on;
                OnCheckIndexMulti(Ctx(), i, on);
            });
            row.delim = Combo(ids::IndexDelim[i], kDelimItems, 7, 284, y, 30);
            Label(QStringLiteral("区切り文字"), 316, y, 40);
            row.ordinal = Combo(ids::IndexOrdinal[i], kOrdinalItems, 10, 356, y, 24);
            Label(QStringLiteral("番目"), 382, y, 20);
        }

        // Below the output-file buttons: what Execute does with a race its file holds already.
        m_checkReplaceRaces = PlaceControl(new QCheckBox(QStringLiteral("同じレースの行を置き換える"), this),
                                           ids::ReplaceRaces, 132, 212, 124, 10);
        m_checkReplaceRaces->setToolTip(
            QStringLiteral("オン: 出力ファイルに既にあるレースの行を新しい行で置き換えます（他の行はそのまま）\n"
                           "オフ: 従来どおり追加します"));
        connect(m_checkReplaceRaces, &QCheckBox::clicked, this, [this](bool on) { Rec().m_nReplaceRaces = on ? 1 : 0; });

        // Race count, racecourse count, in-cell line breaks.
        Group(QStringLiteral("レース数"), 7, 208, 120, 28);
        auto* races = new QButtonGroup(this);
        m_radioRaceSingle = Radio(ids::RaceSingle, QStringLiteral("単一レース"), races, 13, 220, 52);
        m_radioRaceMulti = Radio(ids::RaceMulti, QStringLiteral("複数レース"), races, 68, 220, 52);
        connect(m_radioRaceSingle, &QRadioButton::clicked, this, [this] { Rec().m_nRaceMode = kSingle; });
        connect(m_radioRaceMulti, &QRadioButton::clicked, this, [this] { Rec().m_nRaceMode = kMultiple; });

        Group(QStringLiteral("競馬場数"), 7, 240, 120, 28);
        auto* courses = new QButtonGroup(this);
        m_radioCourseSingle = Radio(ids::CourseSingle, QStringLiteral("単一競馬場"), courses, 13, 252, 52);
        m_radioCourseMulti = Radio(ids::CourseMulti, QStringLiteral("複数競馬場"), courses, 68, 252, 52);
        connect(m_radioCourseSingle, &QRadioButton::clicked, this, [this] { Rec().m_nCourseMode = kSingle; });
        connect(m_radioCourseMulti, &QRadioButton::clicked, this, [this] { Rec().m_nCourseMode = kMultiple; });

        Group(QStringLiteral("セル内改行文字の変換"), 7, 272, 150, 40);
        auto* breaks = new QButtonGroup(this);
        m_radioBreakOff = Radio(ids::CellBreakKeep, QStringLiteral("無"), breaks, 13, 284, 24);
        m_radioBreakOn = Radio(ids::CellBreakReplace, QStringLiteral("有　-　文字選択"), breaks, 40, 284, 74);
        connect(m_radioBreakOff, &QRadioButton::clicked, this, [this] { Rec().m_nCellBreakMode = kCellBreakKeep; });
        connect(m_radioBreakOn, &QRadioButton::clicked, this, [this] { Rec().m_nCellBreakMode = kCellBreakReplace; });
        // Has no handler of its own: a character typed or picked here stays in the control until
        // OnOk reads it.
        m_comboCellBreak = Combo(ids::CellBreakChar, kDelimItems, 7, 118, 283, 30);

        // How the page is read: the classic rules or the extended reading.
        Group(QStringLiteral("読み取り方式"), 162, 272, 94, 40);
        auto* reading = new QButtonGroup(this);
        m_radioReadingClassic = Radio(ids::ReadingClassic, QStringLiteral("従来"), reading, 168, 284, 36);
        m_radioReadingExtended = Radio(ids::ReadingExtended, QStringLiteral("拡張"), reading, 208, 284, 36);
        connect(m_radioReadingClassic, &QRadioButton::clicked, this,
                [this] { Rec().m_nReadingMode = kReadingClassic; });
        connect(m_radioReadingExtended, &QRadioButton::clicked, this,
                [this] { Rec().m_nReadingMode = kReadingExtended; });

        // The whole project.
        connect(Button(ids::UpdateProject, QStringLiteral("プロジェクトの更新"), 262, 222, 144), &QPushButton::clicked, this, [this] {
            m_owner.UpdateProject();
        });
        connect(Button(ids::UpdateAndExecute, QStringLiteral("プロジェクトの更新と処理実行"), 262, 240, 144), &QPushButton::clicked, this,
                [this] { m_owner.UpdateProjectAndExecute(); });
        connect(Button(ids::ClearProject, QStringLiteral("プロジェクトのクリア"), 262, 258, 144), &QPushButton::clicked, this,
                [this] { OnClear(); });
        auto* ok = Button(ctl::Ok, QStringLiteral("OK"), 262, 296, 68);
        // Enter presses OK.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
        connect(Button(ctl::Cancel, QStringLiteral("キャンセル"), 338, 296, 68), &QPushButton::clicked, this,
                [this] { OnCancel(); });

        // Connected last, so that it runs after each control's own handler.
        for (QAbstractButton* b : findChildren<QAbstractButton*>())
            connect(b, &QAbstractButton::clicked, this, [this] { m_owner.m_host.ProjectMayHaveChanged(); });
    }

    void OnOutputButton(int slot) {
        // When the core refuses the button, no dialog opens.
        if (!OnOutputFileButton(Ctx(), slot)) return;
        MessageSink& sink = Ctx().sink;
        // OK checks the per-day template the dialog stored, and says when the
        // layout holds meeting and day that 回次日次 does not give.
        COutputFileDialog dlg(Rec(), [this, slot, &sink](const std::string&) { return AcceptOutputSettings(Rec(), slot, sink); },
                              this);
        // Blocks until the dialog closes, so the slot and the sink captured by the callback above
        // stay valid for as long as it can be called.
        dlg.exec();
    }

    void OnClear() {
        // Asked before anything is touched: a "no" leaves record, context and controls as they
        // are.
        if (!CProjectSettingsDialog::confirmClear(this)) return;
        ClearProject(Ctx());
        // The edits empty; the display values stay until OK takes the edits.
        for (QLineEdit* e : {m_editYear, m_editMonth, m_editDay, m_editCourse, m_editRaceNo, m_editHorseFrom,
                             m_editHorseTo, m_editKai, m_editNichi})
            e->clear();
        // Shows the state but not the display values: ShowDisplayValues here would bring the old
        // texts back into the edits just emptied.
        ShowControlState();
    }

    // Takes over what no click handler has stored: first the combo texts, then the edits. The host
    // hears of the closing last, when the context is complete.
    void OnOk() {
        DesignationContext& c = Ctx();
        c.m_strComboCellBreak = FromQ(m_comboCellBreak->currentText());
        c.m_strComboHorseDelim = FromQ(m_comboHorseDelim->currentText());
        c.m_strComboHorseOrdinal = FromQ(m_comboHorseOrdinal->currentText());
        for (int i = 0; i < kIndexCount; ++i) {
            c.m_strComboIndexDelim[i] = FromQ(m_index[i].delim->currentText());
            c.m_strComboIndexOrdinal[i] = FromQ(m_index[i].ordinal->currentText());
        }
        // Works from the context alone, so the combo texts must have been copied there by the
        // lines above.
        StoreComboTexts(c);
        m_owner.m_host.EnableExecute();
        const std::pair<QLineEdit*, std::string*> pairs[] = {
            {m_editYear, &c.m_strEditYear},   {m_editMonth, &c.m_strEditMonth},
            {m_editDay, &c.m_strEditDay},     {m_editCourse, &c.m_strEditCourse},
            {m_editRaceNo, &c.m_strEditRaceNo}, {m_editHorseFrom, &c.m_strEditHorseFrom},
            {m_editHorseTo, &c.m_strEditHorseTo}, {m_editKai, &c.m_strEditKai},
            {m_editNichi, &c.m_strEditNichi},
        };
        // An empty edit is taken as it is; after a clear, this is where the display values become
        // empty too.
        for (const auto& [edit, value] : pairs) *value = FromQ(edit->text());
        // Only a notice: the window closes with OK all the same.
        if (WritesKaiNichiOff(c.rec)) c.sink.Show(kMsgKaiNichiOff);
        m_owner.m_host.ProjectSettingsClosed(&m_owner, ctl::Ok);
    }

    // Cancel: the project and the dialog's values go back to what they were
    // when the window opened.
    void OnCancel() {
        // m_opened is retaken when the project is replaced under an open window, so Cancel then
        // goes back to the new project as it was opened, not to the one before it.
        RestoreSnapshot(Ctx(), m_owner.m_opened);
        // Told after the record is back, so that the host sets the unsaved mark against the
        // restored project.
        m_owner.m_host.ProjectRestored(m_owner.m_bOpenedModified);
        m_owner.m_host.ProjectSettingsClosed(&m_owner, ctl::Cancel);
    }

    // Escape and the window's close button act as Cancel.
    void reject() override { OnCancel(); }

    // The controls of one index row. The window is their parent and deletes them; these pointers
    // only refer to them.
    struct IndexRow {
        QCheckBox* check = nullptr;
        QRadioButton* number = nullptr;
        QRadioButton* symbol = nullptr;
        QCheckBox* multi = nullptr;
        QComboBox* delim = nullptr;
        QComboBox* ordinal = nullptr;
    };

    // The dialog that makes and deletes this window, and so outlives it. Context, host and opening
    // snapshot are all reached through it.
    CProjectSettingsDialog& m_owner;
    QLineEdit *m_editYear, *m_editMonth, *m_editDay, *m_editCourse, *m_editRaceNo, *m_editHorseFrom,
        *m_editHorseTo, *m_editKai, *m_editNichi;
    QCheckBox *m_checkKaiNichi, *m_checkHorseMulti, *m_checkReplaceRaces;
    QComboBox *m_comboHorseDelim, *m_comboHorseOrdinal, *m_comboCellBreak;
    QRadioButton *m_radioRaceSingle, *m_radioRaceMulti, *m_radioCourseSingle, *m_radioCourseMulti,
        *m_radioBreakOff, *m_radioBreakOn, *m_radioReadingClassic, *m_radioReadingExtended;
    IndexRow m_index[kIndexCount];
};

// The context is made once for each dialog object, not for each window, so display values survive
// closing the window and appear in the next one.
CProjectSettingsDialog::CProjectSettingsDialog(CProjectSettingsDialogHost& host)
    : m_host(host),
      m_selection(host.CsvSelection()),
      m_ctx(std::make_unique<DesignationContext>(host.Project(), host.CsvGrid(), m_selection, host.Messages())) {
    // A dialog made after a project was opened shows what that project stores.
    ShowStoredValues(*m_ctx);
}

// The window goes first, while the context and the host reference it works with still exist.
CProjectSettingsDialog::~CProjectSettingsDialog() { DestroyWindow(); }

// A replaceable function, so that the question can be answered without a message box. "No" is the
// default button: pressing Enter keeps the settings.
std::function<bool(QWidget*)> CProjectSettingsDialog::confirmClear = [](QWidget* parent) {
    return QMessageBox::question(parent, QStringLiteral("Tessellan"),
                                 QStringLiteral("プロジェクトの設定をすべてクリアします。よろしいですか？"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
};

void CProjectSettingsDialog::Create(QWidget* parent) {
    // With a window already there nothing happens, and above all no new snapshot is taken: Cancel
    // still leads back to the first opening.
    if (m_window) return;
    SyncViewMode();
    m_window = new CProjectSettingsWindow(*this, parent);
    // Taken after the window is built, because its constructor resets and reloads the check flags
    // in the context. The snapshot thus holds the state the user first sees.
    m_opened = TakeSnapshot(*m_ctx);
    m_bOpenedModified = m_host.ProjectModified();
    m_window->show();
}

// The stored values go into the context first, then into an open window, and only then is the
// snapshot taken; taken earlier, it would let Cancel bring back values of the replaced project.
void CProjectSettingsDialog::ProjectReplaced() {
    ShowStoredValues(*m_ctx);
    if (auto* w = static_cast<CProjectSettingsWindow*>(m_window.data())) w->ReloadFromProject();
    m_opened = TakeSnapshot(*m_ctx);
    m_bOpenedModified = m_host.ProjectModified();
}

void CProjectSettingsDialog::DestroyWindow() {
    if (m_window) delete m_window.data();
}

// The context does not follow the host's view by itself, so this is needed before each core
// routine and after each step that may switch the view.
void CProjectSettingsDialog::SyncViewMode() { m_ctx->m_nViewMode = m_host.ViewMode(); }

// The core may switch to the CSV list in the middle of an update. The view mode is copied again
// straight after the switch, since the update goes on with the same context.
std::function<void()> CProjectSettingsDialog::ShowCsvListCallback() {
    return [this] {
        m_host.ShowCsvList();
        SyncViewMode();
    };
}

bool CProjectSettingsDialog::UpdateProject() {
    // Lives to the end of the function, so messages from the update, the followed changes and the
    // refresh fall into one group.
    const MessageGroup oneBox(m_host);
    SyncViewMode();
    // Read anew for each run, as another page may have been loaded since the last one.
    m_ctx->m_strPageTitle = m_host.PageTitle();
    bool ok = tessellan::UpdateProject(*m_ctx, ShowCsvListCallback());
    // Called for a failed update too, like the two steps after it: an update that stopped midway
    // may already have changed the record.
    m_host.ShowFollowed();
    m_host.ProjectReapplied();
    RefreshWindow();
    return ok;
}

void CProjectSettingsDialog::UpdateProjectAndExecute() {
    // Nothing designated yet: said plainly, rather than the designations
    // failing on cells nobody chose.
    if (!HasDesignatedIndex(m_ctx->rec)) {
        m_ctx->sink.Show(kMsgNothingDesignated);
        return;
    }
    // Opened only after the check above, so that the notice about missing designations goes out
    // without a group.
    const MessageGroup oneBox(m_host);
    SyncViewMode();
    m_ctx->m_strPageTitle = m_host.PageTitle();
    // The callback shows what the update followed before Execute runs, which puts it ahead of
    // Execute's own results.
    const bool ran = tessellan::UpdateProjectAndExecute(*m_ctx, ShowCsvListCallback(), [this] {
        m_host.ShowFollowed();
        m_host.ExecuteOnActiveDocument();
    });
    // The callback did the same when Execute ran; here it is made up for an update that stopped
    // before that.
    if (!ran) m_host.ShowFollowed();
    m_host.ProjectReapplied();
    RefreshWindow();
}

// Proposes designations from the page and applies them. If another reading suits the page better,
// the user is asked first and the proposal is made a second time. An incomplete proposal ends in a
// message with nothing applied.
void CProjectSettingsDialog::AutoDetect() {
    SyncViewMode();
    m_ctx->m_strPageTitle = m_host.PageTitle();
    ReadProposal proposed;
    // Lets the proposal try other readings of the page without changing the list on show.
    auto extract = [this](const PageReading& reading, std::string& csv, std::string& title) {
        return m_host.ExtractPageWith(reading, csv, title);
    };
    if (!ProposeInDialog(*m_ctx, extract, proposed)) return;
    const PageReading current = ReadingOf(m_ctx->rec);
    if (proposed.reading != current) {
        // The page reads better another way: offered in one click, then the
        // list is extracted again with it and the proposal made on it.
        QString how;
        if (proposed.reading.extended != current.extended)
            how += proposed.reading.extended ? QStringLiteral("読み取り方式「拡張」") : QStringLiteral("読み取り方式「従来」");
        // With both parts different, the question begins 読み取り方式「拡張」、セル内改行文字「/」; the comma is added
        // only when the first part is there. A reading without a replacement character shows empty
        // brackets.
        if (proposed.reading.cellBreak != current.cellBreak)
            how += (how.isEmpty() ? QString() : QStringLiteral("、")) + QStringLiteral("セル内改行文字「") +
                   ToQ(proposed.reading.cellBreak.value_or(std::string())) + QStringLiteral("」");
        QMessageBox ask(QMessageBox::Question, QStringLiteral("自動検出"),
                        how + QStringLiteral("で読み取ると見つかります。切り替えますか？"),
                        QMessageBox::Yes | QMessageBox::No, m_window);
        ask.setObjectName(QStringLiteral("AutoDetectReading"));
        if (ask.exec() == QMessageBox::Yes) {
            // The reading must be in the record before the list is redrawn, and the view mode is
            // copied again afterwards because redrawing may change the view.
            SetReading(*m_ctx, proposed.reading);
            m_host.RedrawCsvList();
            SyncViewMode();
        }
        // Runs after "no" as well, replacing the proposal made for the declined reading. Without
        // an extract function it has only the present list to work on, so no second offer follows.
        if (!ProposeInDialog(*m_ctx, nullptr, proposed)) return;
    }
    if (!proposed.proposal.Complete()) {
        m_ctx->sink.Show(proposed.proposal.missing);
        RefreshWindow();
        return;
    }
    // Stays empty when there are no candidates or the choice is cancelled; the rest of the
    // proposal is still applied.
    std::vector<int> chosen;
    if (!proposed.proposal.candidates.empty()) {
        CIndexCandidateDialog pick(proposed.proposal.candidates, m_window);
        if (pick.exec() == QDialog::Accepted) chosen = pick.Chosen();
    }
    FixedSelection cells;
    // For the time of ApplyProposal the selection refers to these cells instead of the user's. The
    // pointer must be cleared before the function returns, since cells is a local object.
    m_selection.pressing = &cells;
    ApplyProposal(*m_ctx, cells, proposed.proposal, chosen);
    m_selection.pressing = nullptr;
    RefreshWindow();
}

// After an update the controls show what loading the project set and the
// display values the designations left.
void CProjectSettingsDialog::RefreshWindow() {
    // Without a window there is nothing to do: the values wait in the context for the next one.
    // The cast holds because Create stores nothing but a CProjectSettingsWindow here.
    if (auto* w = static_cast<CProjectSettingsWindow*>(m_window.data())) {
        w->ShowControlState();
        w->ShowDisplayValues();
    }
}
