// The URL box and its recent list, kept between runs, and the Open-URL dialog.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include "CommandIds.h"
#include "OpenAddressDialog.h"
#include "MainFrame.h"
#include "BrowserView.h"
#include "QtText.h"
#include "StoredSettings.h"
#include "app_test_main.h"
#include "app_window_helpers.h"

using namespace tessellan;

namespace {

// Copies the item texts from top to bottom, so one comparison checks order, count and duplicates
// together.
QStringList Entries(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// Types into the URL box and presses Enter.
void TypeAndEnter(CMainFrame& f, const QString& text) {
    // The keys go straight to the field, which is cleared first because it may already show an
    // address that the typed text would be inserted into. Empty text sends Return alone.
    QLineEdit* edit = f.UrlCombo()->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QString Url(int i) { return QStringLiteral("http://race.example/%1").arg(i); }

}  // namespace

// Each test builds its own CMainFrame over the stored settings. What a test stores must be in
// place before the frame is constructed, since the list is filled by then.
class TestUrlBar : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Clearing comes first, or it would wipe the start address written next. QtTest runs this
        // before each test, so no list carries over from the one before.
        ClearStoredSettings();
        StoredSettings().setValue(QStringLiteral("Support_Section/address"), FixtureUrl("race_page.html"));
    }

    void listRulesOnEnter() {
        StoredSettings s;
        for (int i = 0; i < 5; ++i) s.setValue(QStringLiteral("Recent URL List/%1").arg(i), Url(i));
        s.sync();
        CMainFrame f;
        f.show();
        QCOMPARE(Entries(f.UrlCombo()), QStringList({Url(0), Url(1), Url(2), Url(3), Url(4)}));
        QCOMPARE(f.UrlCombo()->currentText(), Url(0));

        // A new address goes to the top, the fifth drops out, and it is navigated to.
        QSignalSpy loaded(f.BrowserView(), &CBrowserView::pageLoaded);
        // The list is full at five: the new address takes index 0, Url(0) to Url(3) move down to 1
        // to 4, and Url(4) is lost.
        TypeAndEnter(f, FixtureUrl("second_page.html"));
        QCOMPARE(f.State().m_strCurrentUrl, FromQ(FixtureUrl("second_page.html")));
        QCOMPARE(f.State().m_bNavigatePending, 1);
        QCOMPARE(Entries(f.UrlCombo()), QStringList({FixtureUrl("second_page.html"), Url(0), Url(1), Url(2), Url(3)}));
        QCOMPARE(f.UrlCombo()->currentText(), FixtureUrl("second_page.html"));
        QTRY_COMPARE_WITH_TIMEOUT(f.BrowserView()->url(), QUrl(FixtureUrl("second_page.html")), 20000);

        // Already listed: navigated to, order unchanged.
        TypeAndEnter(f, Url(2));
        // The state is compared right after Enter without waiting for a page, so the made-up host
        // need not answer.
        QCOMPARE(f.State().m_strCurrentUrl, FromQ(Url(2)));
        QCOMPARE(Entries(f.UrlCombo()), QStringList({FixtureUrl("second_page.html"), Url(0), Url(1), Url(2), Url(3)}));

        // The beginning of a listed address, in capitals: navigated to as typed, not added.
        TypeAndEnter(f, QStringLiteral("HTTP://RACE.EXAMPLE/"));
        // The exact comparison would fail if the typed text were completed to Url(0) or changed to
        // the stored lower case.
        QCOMPARE(f.State().m_strCurrentUrl, std::string("HTTP://RACE.EXAMPLE/"));
        QCOMPARE(f.UrlCombo()->count(), 5);
        QCOMPARE(f.UrlCombo()->itemText(0), FixtureUrl("second_page.html"));

        // Picking an entry navigates and leaves the list alone.
        f.UrlCombo()->activated(2);
        // Emits the combo's signal directly. Index 2 holds Url(1), because the second page sits at
        // index 0 and moves each Url(i) down by one.
        QCOMPARE(f.State().m_strCurrentUrl, FromQ(Url(1)));
        QCOMPARE(f.UrlCombo()->count(), 5);

        // The list is written back at close.
        QVERIFY(f.close());
        QCOMPARE(StoredSettings().value(QStringLiteral("Recent URL List/0")).toString(), FixtureUrl("second_page.html"));
        QCOMPARE(StoredSettings().value(QStringLiteral("Recent URL List/4")).toString(), Url(3));
    }

    // Keys as a user's keyboard delivers them: to the combo box, which has the
    // focus, not to its field. A plain path and a file address both navigate
    // and join the list.
    void enterTypedIntoTheComboBox() {
        CMainFrame f;
        QSignalSpy loaded(f.BrowserView(), &CBrowserView::pageLoaded);
        f.show();
        // The start page must finish first, so that the address changes awaited below come from
        // the typed text.
        QVERIFY(loaded.wait(20000));
        QComboBox* combo = f.UrlCombo();
        // The list keeps the text as typed, while the browser reports a file address, so the plain
        // path needs a different expected page.
        const struct {
            QString typed;
            QString page;
        } cases[] = {{Fixture("second_page.html"), FixtureUrl("second_page.html")},
                     {FixtureUrl("race_page.html"), FixtureUrl("race_page.html")}};
        for (const auto& c : cases) {
            combo->lineEdit()->clear();
            QTest::keyClicks(combo, c.typed);
            QCOMPARE(combo->currentText(), c.typed);
            QTest::keyClick(combo, Qt::Key_Return);
            QCOMPARE(combo->itemText(0), c.typed);
            QTRY_COMPARE_WITH_TIMEOUT(f.BrowserView()->url(), QUrl(c.page), 20000);
            // The address can change before loading ends; waiting here keeps one case's load from
            // running into the next.
            QTRY_VERIFY_WITH_TIMEOUT(!f.BrowserView()->IsLoading(), 20000);
        }
        // Newest first, so the reverse of the typing order.
        QCOMPARE(Entries(combo), QStringList({FixtureUrl("race_page.html"), Fixture("second_page.html")}));
    }

    // With nothing listed, Enter on an empty box adds one empty entry but starts no page load.
    void emptyEnterWithEmptyList() {
        CMainFrame f;
        QSignalSpy loaded(f.BrowserView(), &CBrowserView::pageLoaded);
        QVERIFY(loaded.wait(20000));
        const QUrl before = f.BrowserView()->url();
        TypeAndEnter(f, QString());
        QCOMPARE(Entries(f.UrlCombo()), QStringList({QString()}));
        // The wait has to time out to pass. The start page's signal was already consumed above, so
        // any signal here would mean a new load.
        QVERIFY(!loaded.wait(500));
        QCOMPARE(f.BrowserView()->url(), before);
    }

    void gapInStoredValues() {
        {
            StoredSettings s;
            s.setValue(QStringLiteral("Recent URL List/0"), Url(0));
            s.setValue(QStringLiteral("Recent URL List/2"), Url(2));
            s.setValue(QStringLiteral("Recent URL List/3"), QStringLiteral("（なし）"));
        }
        {
            CMainFrame f;
            // Reading goes on past the missing slot 1 and closes the gap; the placeholder text in
            // slot 3 is not listed.
            QCOMPARE(Entries(f.UrlCombo()), QStringList({Url(0), Url(2)}));
            QVERIFY(f.close());
        }
        // Two entries are written back, to slots 0 and 1. Slot 2 keeps its earlier Url(2), so the
        // next frame lists that address twice.
        QCOMPARE(StoredSettings().value(QStringLiteral("Recent URL List/1")).toString(), Url(2));
        QCOMPARE(StoredSettings().value(QStringLiteral("Recent URL List/2")).toString(), Url(2));
        CMainFrame again;
        QCOMPARE(Entries(again.UrlCombo()), QStringList({Url(0), Url(2), Url(2)}));
    }

    void urlBoxShowsThePageShown() {
        FileDialogAnswers answers;
        answers.Install();
        // The stored entry differs from the start page, so the box text shows whether it follows
        // the page or the list.
        StoredSettings().setValue(QStringLiteral("Recent URL List/0"), Url(0));
        CMainFrame f;
        QSignalSpy loaded(f.BrowserView(), &CBrowserView::pageLoaded);
        f.show();
        QVERIFY(loaded.wait(20000));
        QTRY_COMPARE(f.UrlCombo()->currentText(), FixtureUrl("race_page.html"));

        // A page opened from a file: its file address; the list stays as it was.
        QVERIFY(OpenPageFile(f, answers, Fixture("second_page.html")));
        QCOMPARE(f.UrlCombo()->currentText(), FixtureUrl("second_page.html"));
        QCOMPARE(Entries(f.UrlCombo()), QStringList({Url(0)}));

        // Back and forward.
        triggerAction(f.Command(cmd::WebBack));
        QTRY_COMPARE_WITH_TIMEOUT(f.UrlCombo()->currentText(), FixtureUrl("race_page.html"), 20000);
        triggerAction(f.Command(cmd::WebForward));
        QTRY_COMPARE_WITH_TIMEOUT(f.UrlCombo()->currentText(), FixtureUrl("second_page.html"), 20000);

        // What the user is typing is not overwritten by a page arriving.
        QLineEdit* edit = f.UrlCombo()->lineEdit();
        // A field gets keyboard focus only in an active window, and the focus marks the text as
        // being typed.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("http://typing"));
        triggerAction(f.Command(cmd::WebBack));
        // Wait for the page to arrive before checking the text; checked earlier, the text would
        // pass without having been put to the test.
        QTRY_COMPARE_WITH_TIMEOUT(f.BrowserView()->url(), QUrl(FixtureUrl("race_page.html")), 20000);
        QCOMPARE(f.UrlCombo()->currentText(), QStringLiteral("http://typing"));
    }

    void openUrlDialogShowsTheCurrentPage() {
        CMainFrame f;
        QSignalSpy loaded(f.BrowserView(), &CBrowserView::pageLoaded);
        f.show();
        QVERIFY(loaded.wait(20000));
        // Reach the second page by a link click: the dialog shows that address.
        f.BrowserView()->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
        QVERIFY(loaded.wait(20000));

        QString shown;
        // Queued before the command is triggered, because the modal dialog blocks there until
        // closed. The lambda runs inside the dialog's event loop, so its references to locals stay
        // valid.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<COpenAddressDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("URL"));
            auto* edit = dlg->findChild<QLineEdit*>(ctl::ControlName(ctl::address::Url));
            // Taken before the field is overwritten, and compared once the dialog has closed.
            shown = edit->text();
            edit->setText(FixtureUrl("race_page.html"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        triggerAction(f.Command(cmd::FileOpenUrl));
        QCOMPARE(shown, FixtureUrl("second_page.html"));
        QCOMPARE(f.State().m_strCurrentUrl, FromQ(FixtureUrl("race_page.html")));
        QCOMPARE(f.UrlCombo()->count(), 0);  // the dialog's address is not listed
        QVERIFY(loaded.wait(20000));
        QCOMPARE(f.BrowserView()->url(), QUrl(FixtureUrl("race_page.html")));

        // Cancel changes nothing.
        f.State().m_bNavigatePending = 0;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<COpenAddressDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            // A different address is entered before rejecting, so a cancel that still took the
            // text would show up in the current URL.
            dlg->findChild<QLineEdit*>(ctl::ControlName(ctl::address::Url))->setText(QStringLiteral("http://elsewhere.example/"));
            dlg->reject();
        });
        triggerAction(f.Command(cmd::FileOpenUrl));
        QCOMPARE(f.State().m_strCurrentUrl, FromQ(FixtureUrl("race_page.html")));
        QCOMPARE(f.State().m_bNavigatePending, 0);
    }
};

TESSELLAN_APP_TEST_MAIN(TestUrlBar)
#include "test_urlbar.moc"
