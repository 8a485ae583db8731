/*
 * Edits the output settings of one index directly in the project record. The constructor places
 * the controls, runs the name and identifier builders on an example race for the tool tips, and
 * loads the values of the index Slot() picks. From there data goes back by two paths: a click on a
 * radio button writes the output mode or identifier format at once, while the three texts wait in
 * their fields until accept() stores them and asks the validator whether the dialog may close. The
 * folder and file choosers are replaceable static functions, and what they return goes into the
 * fields.
 */
#include "OutputFileDialog.h"

#include <QButtonGroup>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "DialogLayout.h"
#include "FileDialogs.h"
#include "output/file_name.h"
#include "output/race_id.h"

namespace {

namespace ids = ctl::output;

// Race identifier values of an example race held today: 東京 (code 05), the
// 2nd meeting, the 11th day, race 11, horse 3. The tool tips show what the
// variables and the save formats make of it.
tessellan::RunContext ExampleRace() {
    const QDate today = QDate::currentDate();
    tessellan::RunContext doc;
    // The context holds the date as zero-padded text: month 3 becomes "03", day 7 "07".
    doc.m_strIdYear = FromQ(QString::asprintf("%04d", today.year()));
    doc.m_strIdMonth = FromQ(QString::asprintf("%02d", today.month()));
    doc.m_strIdDay = FromQ(QString::asprintf("%02d", today.day()));
    tessellan::PrepareYear2(doc);
    doc.m_strIdCourse = "05";
    doc.m_strIdKai = "02";
    // A day above 9 makes the hexadecimal forms differ from the decimal ones in the tips: 11 is
    // the single digit B.
    doc.m_strIdNichi = "11";
    doc.m_strIdRace = "11";
    return doc;
}

// The variable alone serves as the whole file name template, so a tip shows what the expander
// itself gives and follows any change made to it.
QString Expanded(const tessellan::RunContext& doc, const char* variable) {
    return ToQ(tessellan::ExpandFileName(doc, variable, tessellan::ExpandPass::Block));
}

// One line per variable: what it stands for and what it gives for the example race.
QString VariableTip(const tessellan::RunContext& doc, std::initializer_list<std::pair<const char*, const char16_t*>> vars) {
    // The joined text has no line break at its end; the callers add one before the line that
    // describes the example race.
    QStringList lines;
    for (const auto& [name, meaning] : vars)
        lines << QStringLiteral("%1  %2（例: %3）").arg(QString::fromLatin1(name), QString::fromUtf16(meaning), Expanded(doc, name));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace


std::function<QString(QWidget*, const QString&, const QString&)> CFolderDialog::chooser =
    [](QWidget* parent, const QString& title, const QString& initial) {
        return ChooseFolderInJapanese(parent, title, initial);
    };

CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent)
    : m_strTitle(title), m_strInitial(initialFolder), m_pParent(parent) {}

// An empty text from the chooser counts as cancelled and leaves m_strPath as it was, so
// GetFolderPath() is meaningful only after Accepted.
int CFolderDialog::DoModal() {
    QString chosen = chooser(m_pParent, m_strTitle, m_strInitial);
    if (chosen.isEmpty()) return QDialog::Rejected;
    m_strPath = chosen;
    return QDialog::Accepted;
}

// Offers existing files only, so the name of a file still to be created has to be typed into the
// dialog's field. Cancelling gives an empty text, which OnBrowseFile takes as "change nothing".
std::function<QString(QWidget*)> COutputFileDialog::fileChooser = [](QWidget*) {
    QFileDialog dlg(nullptr);
    MakeJapaneseFileDialog(dlg);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters({QStringLiteral("CSVファイル(*.csv)"), QStringLiteral("全て(*.*)")});
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().constFirst();
};

COutputFileDialog::COutputFileDialog(tessellan::ProjectRecord& project,
                                     std::function<bool(const std::string&)> validate, QWidget* parent)
    : QDialog(parent), m_project(project), m_validate(std::move(validate)) {
    setWindowTitle(QStringLiteral("出力ファイル仕様を設定する"));
    setFixedSize(DluRect(0, 0, 354, 280).size());
    setObjectName(ctl::ControlName(ids::Dialog));

    PlaceControl(new QLabel(QStringLiteral("出力フォルダを設定する"), this), 0, 7, 7, 80, 8);
    m_editFolder = PlaceControl(new QLineEdit(this), ids::Folder, 7, 21, 269, 14);
    auto* browseFolder = PlaceControl(new QPushButton(QStringLiteral("参照"), this), ids::BrowseFolder, 285, 20, 50, 14);

    // The group box is a sibling of the controls it frames, not their parent; lower() keeps it
    // behind them in the stacking order.
    PlaceControl(new QGroupBox(QStringLiteral("出力ファイルを設定する"), this), 0, 7, 40, 338, 53)->lower();
    m_radioDay = PlaceControl(new QRadioButton(QStringLiteral("ファイルを日単位で分割出力する"), this), ids::PerDay, 9, 54, 127, 10);
    m_editDay = PlaceControl(new QLineEdit(this), ids::DayTemplate, 135, 52, 138, 14);
    m_radioSingle = PlaceControl(new QRadioButton(QStringLiteral("ファイルをひとつにまとめる"), this), ids::Single, 9, 71, 97, 10);
    m_editSingle = PlaceControl(new QLineEdit(this), ids::SingleName, 135, 70, 138, 14);
    auto* browseFile = PlaceControl(new QPushButton(QStringLiteral("参照"), this), ids::BrowseFile, 285, 70, 50, 14);
    // All the radio buttons have the dialog as parent, so Qt would treat them as one exclusive
    // set. This group limits the exclusion to the two output modes and keeps the save formats out
    // of it.
    auto* split = new QButtonGroup(this);
    split->addButton(m_radioDay);
    split->addButton(m_radioSingle);

    PlaceControl(new QGroupBox(QStringLiteral("保存形式"), this), 0, 7, 100, 338, 52)->lower();
    struct Fmt { const char16_t* text; int x, y, w; };
    // The order is the format number less one: entry 0 is format 1, entry 5 is format 6. Even
    // formats are the preceding odd one with the horse number added. formatMeaning below and
    // ids::Format follow the same order.
    const Fmt formats[6] = {
        {u"旧仕様８桁", 7, 118, 53},           {u"旧仕様１０桁（馬番付き）", 7, 134, 97},
        {u"新仕様１６桁", 111, 118, 59},       {u"新仕様１８桁（馬番付き）", 111, 135, 97},
        {u"第３仕様１２桁", 220, 119, 64},     {u"第３仕様１４桁（馬番付き）", 220, 135, 102},
    };
    // No exclusive group: a stored format outside 1..6 shows no button selected.
    auto* formatGroup = new QButtonGroup(this);
    formatGroup->setExclusive(false);
    for (int k = 0; k < 6; ++k) {
        const Fmt& f = formats[k];
        m_radioFormat[k] = PlaceControl(new QRadioButton(QString::fromUtf16(f.text), this), ids::Format[k], f.x, f.y, f.w + 20, 10);
        m_radioFormat[k]->setAutoExclusive(false);
        // The button's id is the format number as the record stores it, so the click handler can
        // write the id unchanged.
        formatGroup->addButton(m_radioFormat[k], k + 1);
    }

    const struct { const char16_t* text; int x, y, w; } notes[] = {
        {u"【注】", 18, 163, 17},
        {u"・フォルダ名に変数は使用できません", 20, 178, 113},
        {u"・ファイル名に使用できる変数は以下の通りです", 20, 192, 148},
        {u"・%Y1 / %Y2 / %Y3 / %Y4", 35, 207, 86},
        {u"・%M1 / %M2 / %M3", 35, 220, 68},
        {u"・%D1 / %D2 / %D3", 35, 234, 66},
        {u"・%P1 / %P2 / %P3 / %P4 / %PN", 157, 207, 109},
        {u"・%K1 / %K2 / %K3 / %K4", 157, 221, 86},
        {u"・%N1 / %N2 / %N3 / %N4", 157, 235, 89},
    };
    // The tool tips below address these labels by position: 0 to 2 are the headings, 3 to 8 the
    // variable lines from %Y to %N. A line inserted into notes shifts the tips unless those
    // indexes move too. The dialog owns the labels; the array only points to them.
    QLabel* noteLabels[std::size(notes)];
    for (std::size_t k = 0; k < std::size(notes); ++k)
        noteLabels[k] = PlaceControl(new QLabel(QString::fromUtf16(notes[k].text), this), 0, notes[k].x, notes[k].y,
                                     notes[k].w + 40, 9);

    // Tool tips: each variable with what it gives for a race held today, each
    // save format with an identifier it writes.
    const tessellan::RunContext example = ExampleRace();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy年M月d日"));
    const QString race = QStringLiteral("例は %1、東京、2回11日目、11R の場合").arg(today);
    noteLabels[3]->setToolTip(VariableTip(example, {{"%Y1", u"西暦の下2桁"}, {"%Y2", u"西暦の下2桁（全角）"},
                                                    {"%Y3", u"西暦4桁"}, {"%Y4", u"西暦4桁（全角）"}}) +
                              QLatin1Char('\n') + race);
    noteLabels[4]->setToolTip(VariableTip(example, {{"%M1", u"月2桁"}, {"%M2", u"月2桁（全角）"}, {"%M3", u"月（先頭の0なし）"}}) +
                              QLatin1Char('\n') + race);
    noteLabels[5]->setToolTip(VariableTip(example, {{"%D1", u"日2桁"}, {"%D2", u"日2桁（全角）"}, {"%D3", u"日（先頭の0なし）"}}) +
                              QLatin1Char('\n') + race);
    noteLabels[6]->setToolTip(VariableTip(example, {{"%P1", u"競馬場の漢字1文字"}, {"%P2", u"競馬場名"},
                                                    {"%P3", u"競馬場コードの下1桁"}, {"%P4", u"競馬場コード2桁"},
                                                    {"%PN", u"競馬場名のローマ字"}}) +
                              QLatin1Char('\n') + race);
    noteLabels[7]->setToolTip(VariableTip(example, {{"%K1", u"回次（16進）"}, {"%K2", u"回次（16進・全角）"},
                                                    {"%K3", u"回次2桁"}, {"%K4", u"回次（先頭の0なし）"}}) +
                              QLatin1Char('\n') + race);
    noteLabels[8]->setToolTip(VariableTip(example, {{"%N1", u"日次（16進）"}, {"%N2", u"日次（16進・全角）"},
                                                    {"%N3", u"日次2桁"}, {"%N4", u"日次（先頭の0なし）"}}) +
                              QLatin1Char('\n') + race);

    // What each save format writes for the example race, horse 3.
    const char16_t* formatMeaning[6] = {
        u"競馬場コード2桁・西暦下2桁・回次と日次（各1桁、16進）・レース番号2桁", u"旧仕様８桁＋馬番2桁",
        u"西暦4桁・月日・競馬場コード・回次2桁・日次2桁・レース番号2桁", u"新仕様１６桁＋馬番2桁",
        u"西暦4桁・月日・競馬場コード・レース番号2桁", u"第３仕様１２桁＋馬番2桁"};
    // The odd formats show the identifier as built; the even ones get horse number 03 appended
    // here. Format 5, for example, has 4 digits of year, 4 of month and day, 2 of course and 2 of
    // race, 12 in all, and format 6 shows 14.
    for (int k = 0; k < 6; ++k) {
        std::string id = tessellan::BuildRaceId(example, k + 1);
        if ((k + 1) % 2 == 0) id += "03";
        m_radioFormat[k]->setToolTip(QStringLiteral("%1\n例: %2（%3）").arg(QString::fromUtf16(formatMeaning[k]), ToQ(id), race));
    }

    auto* ok = PlaceControl(new QPushButton(QStringLiteral("OK"), this), ctl::Ok, 221, 259, 50, 14);
    ok->setDefault(true);
    auto* cancel = PlaceControl(new QPushButton(QStringLiteral("キャンセル"), this), ctl::Cancel, 285, 259, 50, 14);

    // Show the slot's values.
    const int i = Slot();
    (m_project.m_nOutputMode[i] == tessellan::kOutputPerDay ? m_radioDay : m_radioSingle)->setChecked(true);
    // A value outside 1..6 also stays in the record as it is until a format button is clicked; OK
    // does not touch it.
    int format = m_project.m_nIdFormat[i];
    if (format >= 1 && format <= 6) m_radioFormat[format - 1]->setChecked(true);
    m_editFolder->setText(ToQ(m_project.m_strOutFolder[i]));
    m_editDay->setText(ToQ(m_project.m_strOutDayTemplate[i]));
    m_editSingle->setText(ToQ(m_project.m_strOutSingleName[i]));

    // Radio buttons write the record at once; Cancel does not undo them.
    connect(m_radioDay, &QRadioButton::clicked, this, [this] { m_project.m_nOutputMode[Slot()] = tessellan::kOutputPerDay; });
    connect(m_radioSingle, &QRadioButton::clicked, this, [this] { m_project.m_nOutputMode[Slot()] = tessellan::kOutputSingle; });
    // In a group that is not exclusive a click toggles its button, so clicking the selected format
    // would clear it. The loop sets all six again: id 3 checks button 2 and clears the others.
    // setChecked() does not emit clicked, so the handler is not entered again.
    connect(formatGroup, &QButtonGroup::idClicked, this, [this](int id) {
        for (int k = 0; k < 6; ++k) m_radioFormat[k]->setChecked(k + 1 == id);
        m_project.m_nIdFormat[Slot()] = id;
    });
    connect(browseFolder, &QPushButton::clicked, this, &COutputFileDialog::OnBrowseFolder);
    connect(browseFile, &QPushButton::clicked, this, &COutputFileDialog::OnBrowseFile);
    connect(ok, &QPushButton::clicked, this, &COutputFileDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &COutputFileDialog::reject);
}

// The index being edited, with 0 in place of a number outside the record's arrays. It is worked
// out anew at each use while the fields are loaded only once, so m_nOutSetIndex must not change
// while the dialog is open, or one index's texts would be stored under another.
int COutputFileDialog::Slot() const {
    int i = m_project.m_nOutSetIndex;
    return (i >= 0 && i < tessellan::kIndexCount) ? i : 0;
}

// Starts from the folder browsed last, not from the text in the field, which may have been typed
// or filled in by OnBrowseFile. The record gets the new folder only on OK.
void COutputFileDialog::OnBrowseFolder() {
    CFolderDialog dlg(QStringLiteral("データを出力するフォルダを選択して下さい"), m_strFolder, this);
    if (dlg.DoModal() == QDialog::Accepted) {
        m_strFolder = dlg.GetFolderPath();
        m_editFolder->setText(m_strFolder);
    }
}

// Splits the chosen path over two fields: /data/list.csv gives the name list.csv and the folder
// /data. Both replace what was typed there.
void COutputFileDialog::OnBrowseFile() {
    QString path = fileChooser(this);
    if (path.isEmpty()) return;
    QFileInfo info(path);
    m_editSingle->setText(info.fileName());
    m_editFolder->setText(info.absolutePath());
    // A picked file implies single-file output. setChecked() does not emit clicked, so the radio
    // button's handler does not run and the mode has to be written here as well; like a click, it
    // outlasts Cancel.
    m_radioSingle->setChecked(true);
    m_project.m_nOutputMode[Slot()] = tessellan::kOutputSingle;
}

// Runs for the OK button and stores all three texts, whichever output mode is selected.
void COutputFileDialog::accept() {
    const int i = Slot();
    // The texts are stored first and stay stored when the template is refused.
    m_project.m_strOutFolder[i] = FromQ(m_editFolder->text());
    m_project.m_strOutDayTemplate[i] = FromQ(m_editDay->text());
    m_project.m_strOutSingleName[i] = FromQ(m_editSingle->text());
    // The day template is checked in single-file mode too. A refusal returns before
    // QDialog::accept(), which keeps the dialog open for correction; without a validator every
    // template passes.
    if (m_validate && !m_validate(m_project.m_strOutDayTemplate[i])) return;
    QDialog::accept();
}
