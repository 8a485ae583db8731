/*
 * Drives CDialogFileOutSet through its child controls, found by number, and compares the result
 * with the ProjectRecord handed to it. The dialog edits the one index named by m_nOutSetIndex.
 * Radio clicks reach the record at once, while the folder and file name texts reach it on OK,
 * before the template callback decides whether the dialog may close. Replaceable chooser functions
 * let the browse buttons run on fixed paths.
 */
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "DialogFileOutSet.h"

using tessellan::ProjectRecord;

namespace {
// Works because each control's object name is its id in decimal. findChild gives null if the id is
// absent or the control is of another type, and the callers dereference the result directly.
template <class W>
W* Control(QWidget& dlg, int id) {
    return dlg.findChild<W*>(QString::number(id));
}
}  // namespace

class TestFileOutSet : public QObject {
    Q_OBJECT
private slots:
    void showsAndChangesOnlyItsIndex() {
        ProjectRecord rec;
        // Index 2 is neither the first nor the last of the five, so a dialog that used a fixed
        // slot would be noticed.
        rec.m_nOutSetIndex = 2;
        rec.m_strOutFolder[2] = "C:\\出力";
        rec.m_nOutputMode[2] = 2;
        rec.m_nIdFormat[2] = 6;
        CDialogFileOutSet dlg(rec, nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("出力ファイル仕様を設定する"));
        QCOMPARE(Control<QLineEdit>(dlg, 1067)->text(), QStringLiteral("C:\\出力"));
        QCOMPARE(Control<QLineEdit>(dlg, 1069)->text(), QStringLiteral("FileName%Y1%M1%D1.csv"));
        QVERIFY(Control<QRadioButton>(dlg, 1070)->isChecked());
        // Formats 1 to 6 map to buttons 1117 to 1122, so format 6 checks 1122 and the later click
        // on 1119 stores 3.
        QVERIFY(Control<QRadioButton>(dlg, 1122)->isChecked());

        // Radio buttons write at once and Cancel keeps them; the texts are not stored.
        Control<QRadioButton>(dlg, 1119)->click();
        Control<QRadioButton>(dlg, 1068)->click();
        Control<QLineEdit>(dlg, 1067)->setText(QStringLiteral("/tmp/x"));
        Control<QPushButton>(dlg, 2)->click();
        QCOMPARE(rec.m_nIdFormat[2], 3);
        QCOMPARE(rec.m_nOutputMode[2], 1);
        QCOMPARE(rec.m_strOutFolder[2], std::string("C:\\出力"));
        QVERIFY(!Control<QRadioButton>(dlg, 1122)->isChecked());
        // The other four indexes still hold the record's defaults, format 5 and mode 1.
        for (int i : {0, 1, 3, 4}) {
            QCOMPARE(rec.m_nIdFormat[i], 5);
            QCOMPARE(rec.m_nOutputMode[i], 1);
        }
    }

    void formatOutsideItsRangeShowsNoButton() {
        ProjectRecord rec;
        rec.m_nIdFormat[0] = 9;
        CDialogFileOutSet dlg(rec, nullptr);
        for (int id = 1117; id <= 1122; ++id) QVERIFY(!Control<QRadioButton>(dlg, id)->isChecked());
    }

    void okStoresTheTextsBeforeTheTemplateCheckAndStaysOpenWhenRefused() {
        ProjectRecord rec;
        rec.m_nOutSetIndex = 1;
        std::string checked;
        // Captured by reference, so setting it to true later changes the answer for the second OK
        // on the same dialog.
        bool accept = false;
        CDialogFileOutSet dlg(rec, [&](const std::string& t) { checked = t; return accept; });
        // Without this the isVisible check after the refused OK would fail even though the dialog
        // had not closed.
        dlg.show();
        Control<QLineEdit>(dlg, 1067)->setText(QStringLiteral("/tmp/東京"));
        Control<QLineEdit>(dlg, 1069)->setText(QStringLiteral("%Y5.csv"));
        Control<QLineEdit>(dlg, 1071)->setText(QStringLiteral("all.csv"));
        Control<QPushButton>(dlg, 1)->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(checked, std::string("%Y5.csv"));
        QCOMPARE(rec.m_strOutFolder[1], std::string("/tmp/東京"));
        QCOMPARE(rec.m_strOutSingleName[1], std::string("all.csv"));
        accept = true;
        Control<QPushButton>(dlg, 1)->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void browsing() {
        ProjectRecord rec;
        QStringList initials, titles;
        CFolderDialog::chooser = [&](QWidget*, const QString& title, const QString& initial) -> QString {
            initials << initial;
            titles << title;
            return QStringLiteral("/data/out");
        };
        CDialogFileOutSet::fileChooser = [](QWidget*) { return QStringLiteral("/data/keep/index1.csv"); };
        CDialogFileOutSet dlg(rec, nullptr);
        Control<QLineEdit>(dlg, 1067)->setText(QStringLiteral("/typed"));
        Control<QPushButton>(dlg, 1072)->click();
        Control<QPushButton>(dlg, 1072)->click();
        // The first chooser starts from an empty path despite the typed folder; the second starts
        // from the folder chosen before.
        QCOMPARE(initials, (QStringList{QString(), QStringLiteral("/data/out")}));
        QCOMPARE(titles.value(0), QStringLiteral("データを出力するフォルダを選択して下さい"));
        QCOMPARE(Control<QLineEdit>(dlg, 1067)->text(), QStringLiteral("/data/out"));

        // Choosing a file splits its path between the name and folder fields and also switches the
        // output mode to 2.
        Control<QPushButton>(dlg, 1073)->click();
        QCOMPARE(Control<QLineEdit>(dlg, 1071)->text(), QStringLiteral("index1.csv"));
        QCOMPARE(Control<QLineEdit>(dlg, 1067)->text(), QStringLiteral("/data/keep"));
        QVERIFY(Control<QRadioButton>(dlg, 1070)->isChecked());
        QVERIFY(!Control<QRadioButton>(dlg, 1068)->isChecked());
        QCOMPARE(rec.m_nOutputMode[0], 2);

        dlg.show();
        // Saving a pixmap does not create missing folders.
        QDir().mkpath(QStringLiteral(TESSELLAN_SCREENSHOTS));
        dlg.grab().save(QStringLiteral(TESSELLAN_SCREENSHOTS "/dialog_file_out_set.png"));
    }
};

QTEST_MAIN(TestFileOutSet)
#include "test_fileoutset.moc"
