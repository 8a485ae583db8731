#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "OutputFileDialog.h"

using tessellan::ProjectRecord;

namespace {
template <class W>
W* Control(QWidget& dlg, int id) {
    return dlg.findChild<W*>(QString::number(id));
}
}  // namespace

class TestOutputFileDialog : public QObject {
    Q_OBJECT
private slots:
    void showsAndChangesOnlyItsIndex() {
        ProjectRecord rec;
        rec.m_nOutSetIndex = 2;
        rec.m_strOutFolder[2] = "C:\\出力";
        rec.m_nOutputMode[2] = 2;
        rec.m_nIdFormat[2] = 6;
        COutputFileDialog dlg(rec, nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("出力ファイル仕様を設定する"));
        QCOMPARE(Control<QLineEdit>(dlg, 1067)->text(), QStringLiteral("C:\\出力"));
        QCOMPARE(Control<QLineEdit>(dlg, 1069)->text(), QStringLiteral("FileName%Y1%M1%D1.csv"));
        QVERIFY(Control<QRadioButton>(dlg, 1070)->isChecked());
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
        for (int i : {0, 1, 3, 4}) {
            QCOMPARE(rec.m_nIdFormat[i], 5);
            QCOMPARE(rec.m_nOutputMode[i], 1);
        }
    }

    // Tool tips say what each variable and each save format gives, for a race
    // held today.
    void toolTipsExplainVariablesAndFormats() {
        ProjectRecord rec;
        COutputFileDialog dlg(rec, nullptr);
        const QDate today = QDate::currentDate();
        auto tipOf = [&](const QString& text) {
            for (QLabel* l : dlg.findChildren<QLabel*>())
                if (l->text() == text) return l->toolTip();
            return QString();
        };
        const QString yy = today.toString(QStringLiteral("yy")), mm = today.toString(QStringLiteral("MM"));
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
        const struct {
            int id;
            QString example;
        } formats[] = {
            {1117, QStringLiteral("例: 05%1%2").arg(yy, QStringLiteral("2b11"))},
            {1118, QStringLiteral("例: 05%1%2").arg(yy, QStringLiteral("2b1103"))},
            {1119, QStringLiteral("例: %1%2（").arg(ymd, QStringLiteral("05021111"))},
            {1120, QStringLiteral("例: %1%2（").arg(ymd, QStringLiteral("0502111103"))},
            {1121, QStringLiteral("例: %1%2（").arg(ymd, QStringLiteral("0511"))},
            {1122, QStringLiteral("例: %1%2（").arg(ymd, QStringLiteral("051103"))},
        };
        for (const auto& f : formats)
            QVERIFY2(Control<QRadioButton>(dlg, f.id)->toolTip().contains(f.example), qPrintable(f.example));
    }

    void formatOutsideItsRangeShowsNoButton() {
        ProjectRecord rec;
        rec.m_nIdFormat[0] = 9;
        COutputFileDialog dlg(rec, nullptr);
        for (int id = 1117; id <= 1122; ++id) QVERIFY(!Control<QRadioButton>(dlg, id)->isChecked());
    }

    void okStoresTheTextsBeforeTheTemplateCheckAndStaysOpenWhenRefused() {
        ProjectRecord rec;
        rec.m_nOutSetIndex = 1;
        std::string checked;
        bool accept = false;
        COutputFileDialog dlg(rec, [&](const std::string& t) { checked = t; return accept; });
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
        COutputFileDialog::fileChooser = [](QWidget*) { return QStringLiteral("/data/keep/index1.csv"); };
        COutputFileDialog dlg(rec, nullptr);
        Control<QLineEdit>(dlg, 1067)->setText(QStringLiteral("/typed"));
        Control<QPushButton>(dlg, 1072)->click();
        Control<QPushButton>(dlg, 1072)->click();
        QCOMPARE(initials, (QStringList{QString(), QStringLiteral("/data/out")}));
        QCOMPARE(titles.value(0), QStringLiteral("データを出力するフォルダを選択して下さい"));
        QCOMPARE(Control<QLineEdit>(dlg, 1067)->text(), QStringLiteral("/data/out"));

        Control<QPushButton>(dlg, 1073)->click();
        QCOMPARE(Control<QLineEdit>(dlg, 1071)->text(), QStringLiteral("index1.csv"));
        QCOMPARE(Control<QLineEdit>(dlg, 1067)->text(), QStringLiteral("/data/keep"));
        QVERIFY(Control<QRadioButton>(dlg, 1070)->isChecked());
        QVERIFY(!Control<QRadioButton>(dlg, 1068)->isChecked());
        QCOMPARE(rec.m_nOutputMode[0], 2);

        dlg.show();
        QDir().mkpath(QStringLiteral(TESSELLAN_SCREENSHOTS));
        dlg.grab().save(QStringLiteral(TESSELLAN_SCREENSHOTS "/dialog_file_out_set.png"));
    }
};

QTEST_MAIN(TestOutputFileDialog)
#include "test_output_file_dialog.moc"
