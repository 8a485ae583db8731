/*
 * Drives the output-file dialog through its real widgets and checks what reaches the project
 * record. Each test fills a ProjectRecord, builds the dialog on it, finds controls by their ids,
 * clicks or types, and then compares both the widgets and the record. The record's output settings
 * are arrays, and m_nOutSetIndex picks the slot that a dialog shows and edits. Radio buttons
 * change the record straight away, whereas typed texts reach it only through OK.
 */
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "ControlIds.h"
#include "OutputFileDialog.h"

using namespace tessellan;

namespace {
// findChild matches the object name and the widget class, so W has to fit the control behind the
// id. On a mismatch it returns null, and the callers here use the result unchecked.
template <class W>
W* Control(QWidget& dlg, int id) {
    return dlg.findChild<W*>(ctl::ControlName(id));
}
}  // namespace

class TestOutputFileDialog : public QObject {
    Q_OBJECT
private slots:
    void showsAndChangesOnlyItsIndex() {
        ProjectRecord rec;
        rec.m_nOutSetIndex = 2;
        rec.m_strOutFolder[2] = "C:\\出力";
        rec.m_nOutputMode[2] = kOutputSingle;
        // Stored formats count from 1 and the Format ids from 0: a stored 6 checks Format[5], and
        // the click on Format[2] below stores 3.
        rec.m_nIdFormat[2] = 6;
        COutputFileDialog dlg(rec, nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("出力ファイル仕様を設定する"));
        QCOMPARE(Control<QLineEdit>(dlg, ctl::output::Folder)->text(), QStringLiteral("C:\\出力"));
        QCOMPARE(Control<QLineEdit>(dlg, ctl::output::DayTemplate)->text(), QStringLiteral("FileName%Y1%M1%D1.csv"));
        QVERIFY(Control<QRadioButton>(dlg, ctl::output::Single)->isChecked());
        QVERIFY(Control<QRadioButton>(dlg, ctl::output::Format[5])->isChecked());

        // Radio buttons write at once and Cancel keeps them; the texts are not stored.
        Control<QRadioButton>(dlg, ctl::output::Format[2])->click();
        Control<QRadioButton>(dlg, ctl::output::PerDay)->click();
        Control<QLineEdit>(dlg, ctl::output::Folder)->setText(QStringLiteral("/tmp/x"));
        Control<QPushButton>(dlg, ctl::Cancel)->click();
        QCOMPARE(rec.m_nIdFormat[2], 3);
        QCOMPARE(rec.m_nOutputMode[2], kOutputPerDay);
        QCOMPARE(rec.m_strOutFolder[2], std::string("C:\\出力"));
        QVERIFY(!Control<QRadioButton>(dlg, ctl::output::Format[5])->isChecked());
        // Nothing in the test sets these slots, so they must still hold the values of a new
        // record. A dialog that wrote to a fixed slot, or to all of them, would fail here.
        for (int i : {0, 1, 3, 4}) {
            QCOMPARE(rec.m_nIdFormat[i], 5);
            QCOMPARE(rec.m_nOutputMode[i], kOutputPerDay);
        }
    }

    // Tool tips say what each variable and each save format gives, for a race
    // held today.
    void toolTipsExplainVariablesAndFormats() {
        ProjectRecord rec;
        COutputFileDialog dlg(rec, nullptr);
        const QDate today = QDate::currentDate();
        // Finds a label by its exact text. Without a match it returns an empty string, which
        // contains none of the expected texts, so a renamed label fails the test too.
        auto tipOf = [&](const QString& text) {
            for (QLabel* l : dlg.findChildren<QLabel*>())
                if (l->text() == text) return l->toolTip();
            return QString();
        };
        const QString yy = today.toString(QStringLiteral("yy")), mm = today.toString(QStringLiteral("MM"));
        // QString::arg replaces only a percent sign followed by a number. %Y1 or %M1 therefore
        // stays in the text as written, while the bare %1 becomes the example value.
        const struct {
            const char16_t* label;
            QString has;
        } labels[] = {
            {u"・%Y1 / %Y2 / %Y3 / %Y4", QStringLiteral("%Y1  西暦の下2桁（例: %1）").arg(yy)},
            {u"・%Y1 / %Y2 / %Y3 / %Y4", QStringLiteral("%Y3  西暦4桁（例: %1）").arg(today.year())},
            {u"・%M1 / %M2 / %M3", QStringLiteral("%M1  月2桁（例: %1）").arg(mm)},
            {u"・%D1 / %D2 / %D3", QStringLiteral("（例: %1）").arg(today.toString(QStringLiteral("dd")))},
            {u"・%P1 / %P2 / %P3 / %P4 / %PN", QStringLiteral("%P2  競馬場名（例: 東京）")},
            {u"・%K1 / %K2 / %K3 / %K4", QStringLiteral("%K3  回次2桁（例: 02）")},
            {u"・%N1 / %N2 / %N3 / %N4", QStringLiteral("%N1  日次（16進）（例: B）")},
        };
        for (const auto& l : labels)
            QVERIFY2(tipOf(QString::fromUtf16(l.label)).contains(l.has), qPrintable(l.has));
        const QString ymd = today.toString(QStringLiteral("yyyyMMdd"));
        // For 26 May 2024 the first example is 05242b11 and the third 2024052605021111. The
        // bracket closing the last four matters: 05021111 is also the start of 0502111103, so
        // without it the third check would accept the fourth format's example.
        const struct {
            int id;
            QString example;
        } formats[] = {
            {ctl::output::Format[0], QStringLiteral("例: 05%1%2").arg(yy, QStringLiteral("2b11"))},
            {ctl::output::Format[1], QStringLiteral("例: 05%1%2").arg(yy, QStringLiteral("2b1103"))},
            {ctl::output::Format[2], QStringLiteral("例: %1%2（").arg(ymd, QStringLiteral("05021111"))},
            {ctl::output::Format[3], QStringLiteral("例: %1%2（").arg(ymd, QStringLiteral("0502111103"))},
            {ctl::output::Format[4], QStringLiteral("例: %1%2（").arg(ymd, QStringLiteral("0511"))},
            {ctl::output::Format[5], QStringLiteral("例: %1%2（").arg(ymd, QStringLiteral("051103"))},
        };
        for (const auto& f : formats)
            QVERIFY2(Control<QRadioButton>(dlg, f.id)->toolTip().contains(f.example), qPrintable(f.example));
    }

    void formatOutsideItsRangeShowsNoButton() {
        ProjectRecord rec;
        // The buttons stand for 1 to 6, so 9 matches none. The dialog must leave them all
        // unchecked and not fall back to some default.
        rec.m_nIdFormat[0] = 9;
        COutputFileDialog dlg(rec, nullptr);
        for (int id : ctl::output::Format) QVERIFY(!Control<QRadioButton>(dlg, id)->isChecked());
    }

    void okStoresTheTextsBeforeTheTemplateCheckAndStaysOpenWhenRefused() {
        ProjectRecord rec;
        rec.m_nOutSetIndex = 1;
        std::string checked;
        bool accept = false;
        // The lambda captures by reference, so the test sees the template it was given and can
        // change the answer between two presses of OK.
        COutputFileDialog dlg(rec, [&](const std::string& t) { checked = t; return accept; });
        // A dialog that was never shown is not visible, so without this call the later visibility
        // checks could not tell a refusal from a close.
        dlg.show();
        Control<QLineEdit>(dlg, ctl::output::Folder)->setText(QStringLiteral("/tmp/東京"));
        Control<QLineEdit>(dlg, ctl::output::DayTemplate)->setText(QStringLiteral("%Y5.csv"));
        Control<QLineEdit>(dlg, ctl::output::SingleName)->setText(QStringLiteral("all.csv"));
        Control<QPushButton>(dlg, ctl::Ok)->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(checked, std::string("%Y5.csv"));
        // The check has refused, yet the folder and the single-file name are already in slot 1:
        // refusal keeps the dialog open but does not undo the storing.
        QCOMPARE(rec.m_strOutFolder[1], std::string("/tmp/東京"));
        QCOMPARE(rec.m_strOutSingleName[1], std::string("all.csv"));
        accept = true;
        Control<QPushButton>(dlg, ctl::Ok)->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void browsing() {
        ProjectRecord rec;
        QStringList initials, titles;
        // Stands in for the folder dialog, which would wait for a user, and notes the title and
        // starting folder of each call.
        CFolderDialog::chooser = [&](QWidget*, const QString& title, const QString& initial) -> QString {
            initials << initial;
            titles << title;
            return QStringLiteral("/data/out");
        };
        COutputFileDialog::fileChooser = [](QWidget*) { return QStringLiteral("/data/keep/index1.csv"); };
        COutputFileDialog dlg(rec, nullptr);
        Control<QLineEdit>(dlg, ctl::output::Folder)->setText(QStringLiteral("/typed"));
        Control<QPushButton>(dlg, ctl::output::BrowseFolder)->click();
        Control<QPushButton>(dlg, ctl::output::BrowseFolder)->click();
        // The first call starts from an empty path although /typed stands in the edit, and the
        // second from the folder chosen before. The starting folder follows the last choice, not
        // the typed text.
        QCOMPARE(initials, (QStringList{QString(), QStringLiteral("/data/out")}));
        QCOMPARE(titles.value(0), QStringLiteral("データを出力するフォルダを選択して下さい"));
        QCOMPARE(Control<QLineEdit>(dlg, ctl::output::Folder)->text(), QStringLiteral("/data/out"));

        Control<QPushButton>(dlg, ctl::output::BrowseFile)->click();
        // The chosen path is split: /data/keep/index1.csv puts index1.csv in the name edit and
        // /data/keep in the folder edit. It also switches to single-file output, in the record as
        // well, without OK.
        QCOMPARE(Control<QLineEdit>(dlg, ctl::output::SingleName)->text(), QStringLiteral("index1.csv"));
        QCOMPARE(Control<QLineEdit>(dlg, ctl::output::Folder)->text(), QStringLiteral("/data/keep"));
        QVERIFY(Control<QRadioButton>(dlg, ctl::output::Single)->isChecked());
        QVERIFY(!Control<QRadioButton>(dlg, ctl::output::PerDay)->isChecked());
        QCOMPARE(rec.m_nOutputMode[0], kOutputSingle);

        dlg.show();
        // Saving an image does not create directories, so the folder has to exist first. The
        // picture is only written, not compared.
        QDir().mkpath(QStringLiteral(TESSELLAN_SCREENSHOTS));
        dlg.grab().save(QStringLiteral(TESSELLAN_SCREENSHOTS "/dialog_file_out_set.png"));
    }
};

QTEST_MAIN(TestOutputFileDialog)
#include "test_output_file_dialog.moc"
