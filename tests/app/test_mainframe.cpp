// The main window: menus and bars, placement kept between runs, the caption,
// the About box and the support page.
#include <QComboBox>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QDesktopServices>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>

#include "AboutDlg.h"
#include "AppEnvironment.h"
#include "CommandIds.h"
#include "ControlIds.h"
#include "FileDialogs.h"
#include "MainFrame.h"
#include "TessellanApp.h"
#include "BrowserView.h"
#include "StoredSettings.h"
#include "app_test_main.h"
#include "app_window_helpers.h"

using namespace tessellan;

namespace {

// The texts of a menu's items, "-" for a separator, sub-menus as "title>[...]".
QStringList Texts(QMenu* menu) {
    // Each sub-menu is read by a recursive call and folded into one string, so a menu with nested
    // items still compares as a flat list. The charset sub-menu, for example, gives the single
    // entry "文字コード>[自動|Shift_JIS|EUC-JP|UTF-8]".
    QStringList out;
    for (QAction* a : menu->actions()) {
        // This test comes before the separator test, so a hidden separator leaves no "-" in the
        // result.
        if (!a->isVisible()) continue;  // what the user sees
        if (a->isSeparator()) out << QStringLiteral("-");
        else if (a->menu()) out << a->text() + QStringLiteral(">[") + Texts(a->menu()).join(QLatin1Char('|')) + QStringLiteral("]");
        else out << a->text();
    }
    return out;
}

// Records what the desktop was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URLs in the order they arrived. The test compares the whole list, so a page opened twice
    // would fail it.
    QList<QUrl> opened;
public slots:
    // Qt calls this by the name given to setUrlHandler, so it must stay a slot called "open" that
    // takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

// Qt Test runs the private slots as tests and calls init() before each test function and each of
// its data rows.
class TestMainFrame : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Placement and addresses outlive a window in the stored settings, so they are wiped to
        // keep the tests independent of each other. The address below has to be written after
        // this, or it would be wiped too.
        ClearStoredSettings();
        StoredSettings().setValue(QStringLiteral("Support_Section/address"), FixtureUrl("race_page.html"));
    }

    void menusToolBarsAndStatusBar() {
        CMainFrame f;
        const QList<QAction*> top = f.menuBar()->actions();
        QStringList titles;
        for (QAction* a : top) titles << a->text();
        // A mismatch leaves the test here, so top[0] to top[4] below are indexed only when all
        // five menus are there.
        QCOMPARE(titles, QStringList({QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"),
                                      QStringLiteral("処理"), QStringLiteral("ヘルプ(&H)")}));
        QCOMPARE(Texts(top[0]->menu()),
                 QStringList({QStringLiteral("新規プロジェクト"), QStringLiteral("開く(&O)...>[開く（プロジェクト）|開く（HTML/CSV）]"),
                              QStringLiteral("開く &URL..."), QStringLiteral("上書き保存"),
                              QStringLiteral("保存(&S)...>[名前を付けて保存（プロジェクト）|名前を付けて保存（その他）]"),
                              QStringLiteral("-"), QStringLiteral("最近使ったファイル"), QStringLiteral("-"),
                              QStringLiteral("アプリケーションの終了(&X)")}));
        QCOMPARE(Texts(top[1]->menu()),
                 QStringList({QStringLiteral("元に戻す\tCtrl+Z(&U)"), QStringLiteral("やり直し\tCtrl+Y(&R)"), QStringLiteral("-"),
                              QStringLiteral("切り取り\tCtrl+X(&T)"),
                              QStringLiteral("コピー\tCtrl+C(&C)"), QStringLiteral("貼り付け\tCtrl+V(&P)")}));
        QCOMPARE(Texts(top[2]->menu()),
                 QStringList({QStringLiteral("ツール バー(&T)"), QStringLiteral("ステータス バー(&S)"), QStringLiteral("-"),
                              QStringLiteral("HTMLビュー"), QStringLiteral("CSVリストビュー"), QStringLiteral("-"),
                              QStringLiteral("指数１出力"), QStringLiteral("指数２出力"), QStringLiteral("指数３出力"),
                              QStringLiteral("指数４出力"), QStringLiteral("指数５出力"), QStringLiteral("-"),
                              QStringLiteral("行の高さを自動調整"), QStringLiteral("使用セルの色分け"),
                              QStringLiteral("文字コード>[自動|Shift_JIS|EUC-JP|UTF-8]")}));
        QCOMPARE(Texts(top[3]->menu()),
                 QStringList({QStringLiteral("処理実行"), QStringLiteral("このページから一日分を実行"), QStringLiteral("-"),
                              QStringLiteral("プロジェクト設定")}));
        QCOMPARE(Texts(top[4]->menu()),
                 QStringList({QStringLiteral("バージョン情報 Tessellan"), QStringLiteral("サポートホームページ")}));
        // Keys: no two commands share one.
        const struct {
            int id;
            QKeySequence key;
        } keys[] = {{cmd::FileNew, QKeySequence(Qt::CTRL | Qt::Key_N)}, {cmd::FileSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
                    {cmd::ViewCsvList, QKeySequence(Qt::Key_F8)},         {cmd::Execute, QKeySequence(Qt::Key_F9)}};
        for (const auto& k : keys) QCOMPARE(f.Command(k.id)->shortcut(), k.key);
        QHash<QKeySequence, QString> taken;
        for (QAction* a : f.findChildren<QAction*>()) {
            for (const QKeySequence& key : a->shortcuts()) {
                // Actions are told apart by object name: a key met again under the same name
                // passes, while a second name on that key fails with the key and both names in the
                // message.
                QVERIFY2(!taken.contains(key) || taken.value(key) == a->objectName(),
                         qPrintable(key.toString() + QStringLiteral(": ") + taken.value(key) + QStringLiteral(", ") + a->objectName()));
                taken.insert(key, a->objectName());
            }
        }
        QVERIFY(!f.Command(cmd::EditUndo)->isEnabled());
        QVERIFY(!f.Command(cmd::EditRedo)->isEnabled());
        QVERIFY(f.Command(cmd::ViewCharsetAuto)->isChecked());
        QVERIFY(!f.Command(cmd::Execute)->isEnabled());
        QVERIFY(!f.Command(cmd::ExecuteDay)->isEnabled());

        // Main tool bar: open, save, cut, copy, paste, About, back, forward, refresh, Execute, the day's Execute.
        QStringList buttons;
        // Buttons are compared by object name, which has to equal ctl::CommandName of the
        // command's id, so a change of caption or icon does not matter here.
        for (QAction* a : f.MainToolBar()->actions()) buttons << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QStringList expected;
        // 0 stands for a separator in this list.
        for (int id : {cmd::FileOpen, 0, cmd::FileSave, 0, cmd::EditCut, cmd::EditCopy, cmd::EditPaste, 0, cmd::AppAbout, 0,
                       cmd::WebBack, cmd::WebForward, cmd::WebRefresh, 0, cmd::Execute, cmd::ExecuteDay})
            expected << (id ? ctl::CommandName(id) : QStringLiteral("-"));
        QCOMPARE(buttons, expected);
        QCOMPARE(f.Command(cmd::WebBack)->toolTip(), QStringLiteral("ウェブ戻る"));
        QCOMPARE(f.Command(cmd::WebBack)->statusTip(), QStringLiteral("ウェブブラウザ戻る"));
        // The break puts the address bar on a tool-bar row of its own instead of beside the main
        // tool bar.
        QCOMPARE(f.toolBarBreak(f.UrlBar()), true);
        QCOMPARE(f.UrlCombo()->parentWidget(), static_cast<QWidget*>(f.UrlBar()));
        QCOMPARE(f.UrlCombo()->width(), 500);

        // The tool-bar toggle acts on the main tool bar; the status bar has its own.
        f.show();
        // isVisible() is true only once the window itself is shown, so the checks on the toggles
        // have to wait for this. isHidden() tells of the explicit hiding that a toggle does.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        triggerAction(f.Command(cmd::ViewToolBar));
        QVERIFY(f.MainToolBar()->isHidden());
        QVERIFY(f.UrlBar()->isVisible());
        triggerAction(f.Command(cmd::ViewStatusBar));
        QVERIFY(f.statusBar()->isHidden());
        QVERIFY(!f.Command(cmd::ViewStatusBar)->isChecked());
        // The labels are children of the window and are found by object name, so they can be read
        // although the status bar was just hidden.
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("pane_message"))->text(), QStringLiteral("レディ"));
        QVERIFY(f.findChild<QLabel*>(ctl::PaneName(ctl::PaneCaps)));
        QVERIFY(f.findChild<QLabel*>(ctl::PaneName(ctl::PaneScroll)));

        // How the Edit and View menus look (checked by eye).
        for (int i : {1, 2}) {
            QMenu* m = top[i]->menu();
            // popup() returns at once, where exec() would block until the menu closed, so the open
            // menu can be photographed here. The offsets come to x = 80 for the Edit menu and 140
            // for the View menu.
            m->popup(f.mapToGlobal(QPoint(20 + 60 * i, 20)));
            QVERIFY(QTest::qWaitForWindowExposed(m));
            SaveScreenshot(m, i == 1 ? "menu_edit.png" : "menu_view.png");
            m->close();
        }
    }

    void firstRunWithEmptySettings() {
        CMainFrame f;
        QCOMPARE(f.geometry(), QRect(40, 40, 960, 640));
        QCOMPARE(f.UrlCombo()->count(), 0);
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessellan"));
        // close() is true only if the window accepted the close event. The placement must be
        // stored by the time it returns, since it is read back right below.
        QVERIFY(f.close());
        StoredSettings s;
        QCOMPARE(s.value(QStringLiteral("Window_Section/left")).toInt(), 40);
        QCOMPARE(s.value(QStringLiteral("Window_Section/top")).toInt(), 40);
        // The stored edges are left + width and top + height: 40 + 960 = 1000 and 40 + 640 = 680.
        // QRect::right() and bottom() would give one less, 999 and 679.
        QCOMPARE(s.value(QStringLiteral("Window_Section/right")).toInt(), 1000);
        QCOMPARE(s.value(QStringLiteral("Window_Section/bottom")).toInt(), 680);
        QCOMPARE(s.value(QStringLiteral("Window_Section/show")).toInt(), kShowNormal);
    }

    void placementSurvivesARestart_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("normal") << kShowNormal;
        QTest::newRow("maximised") << kShowMaximized;
        QTest::newRow("minimised") << kShowMinimized;
    }
    void placementSurvivesARestart() {
        QFETCH(int, state);
        const QRect normal(120, 90, 700, 500);
        {
            // The inner block ends the first program before the second one starts, so the
            // placement can only reach the second through the stored settings.
            CTessellanApp app;
            QVERIFY(app.InitInstance({}));
            CMainFrame& f = *app.MainFrame();
            // The normal geometry is set before the window is maximised or minimised, so that
            // there is a normal placement to go back to.
            f.setGeometry(normal);
            if (state == kShowMaximized) f.showMaximized();
            if (state == kShowMinimized) f.showMinimized();
            // The window system applies a state change some time after the call, so the event loop
            // runs a little before the window is closed.
            QTest::qWait(50);
            QVERIFY(f.close());
        }
        StoredSettings s;
        // The same four edges are expected for every state: 120 + 700 = 820 and 90 + 500 = 590. A
        // maximised window must therefore store its normal rectangle and not the size of the
        // screen.
        QCOMPARE(s.value(QStringLiteral("Window_Section/left")).toInt(), 120);
        QCOMPARE(s.value(QStringLiteral("Window_Section/top")).toInt(), 90);
        QCOMPARE(s.value(QStringLiteral("Window_Section/right")).toInt(), 820);
        QCOMPARE(s.value(QStringLiteral("Window_Section/bottom")).toInt(), 590);
        QCOMPARE(s.value(QStringLiteral("Window_Section/show")).toInt(), state);

        CTessellanApp again;
        QVERIFY(again.InitInstance({}));
        CMainFrame& f = *again.MainFrame();
        QCOMPARE(f.isMaximized(), state == kShowMaximized);
        QCOMPARE(f.isMinimized(), state == kShowMinimized);
        QCOMPARE(f.normalGeometry(), normal);
        f.showNormal();
        // Leaving the maximised or minimised state takes the window system a moment, so the
        // geometry is polled instead of read once.
        QTRY_COMPARE(f.geometry(), normal);
    }

    void hiddenShowStateStartsNormal() {
        // 0 stands for a hidden window. Taken over as it is, it would start the program with
        // nothing on the screen for the user to work with.
        StoredSettings().setValue(QStringLiteral("Window_Section/show"), 0);
        CTessellanApp app;
        QVERIFY(app.InitInstance({}));
        QVERIFY(app.MainFrame()->isVisible());
        QVERIFY(!app.MainFrame()->isMinimized());
    }

    void captionStaysTessellan() {
        CMainFrame f;
        // The spy is connected before show(), so a load that begins with the window cannot be
        // missed.
        QSignalSpy loaded(f.BrowserView(), &CBrowserView::pageLoaded);
        f.show();
        QVERIFY(loaded.wait(20000));
        // This shows that the page has a title of its own, without which an unchanged caption
        // would prove nothing.
        QCOMPARE(f.BrowserView()->title(), QStringLiteral("第9回 架空杯 出馬表"));
        triggerAction(f.Command(cmd::ViewCsvList));
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessellan"));
    }

    void aboutBoxTextsAndClosing() {
        CMainFrame f;
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            QString caption, texts;
            // The dialog's modal loop keeps triggerAction() from returning, so the code that reads
            // and closes the dialog is queued beforehand and runs inside that loop.
            QTimer::singleShot(0, [&] {
                auto* dlg = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                caption = dlg->windowTitle();
                for (QLabel* l : dlg->findChildren<QLabel*>()) texts += l->text() + QLatin1Char('|');
                // The key goes last because it closes the dialog, and both Escape and Return must
                // do so for triggerAction() to come back.
                QTest::keyClick(dlg, key);
            });
            triggerAction(f.Command(cmd::AppAbout));
            QCOMPARE(caption, QStringLiteral("バージョン情報 Tessellan"));
            QVERIFY(texts.contains(QStringLiteral("HTML to CSV ( for TARGET )|")));
            QVERIFY(texts.contains(QStringLiteral("Tessellan Version 2.0.0.1|")));
        }
    }

    // The project settings dialog goes beside the window; where the screen
    // has no room on the right the window moves left and, down to a useful
    // width, narrows; a screen too narrow for both gets the dialog at its edge.
    void settingsDialogBesideTheWindow() {
        const QRect screen(0, 0, 1920, 1040);
        const QSize dialog(620, 500);
        // The dialog stands 4 pixels right of the window: 40 + 960 + 4 = 1004. Its rightmost x is
        // 1920 - 620 = 1300, so a window of width 960 moves to 1300 - 4 - 960 = 336, and one of
        // 1800 moved to 0 narrows to 1296. In the last case the dialog rises to 1040 - 500 = 540
        // to stay on the screen.
        const struct {
            QRect window;
            QRect windowAfter;
            QPoint dialogAt;
        } cases[] = {
            {QRect(40, 40, 960, 640), QRect(40, 40, 960, 640), QPoint(1004, 40)},
            {QRect(700, 40, 960, 640), QRect(336, 40, 960, 640), QPoint(1300, 40)},
            {QRect(0, 0, 1800, 900), QRect(0, 0, 1296, 900), QPoint(1300, 0)},
            {QRect(40, 700, 960, 300), QRect(40, 700, 960, 300), QPoint(1004, 540)},
        };
        for (const auto& c : cases) {
            const CMainFrame::Beside b = CMainFrame::PlaceBeside(screen, c.window, dialog);
            QCOMPARE(b.window, c.windowAfter);
            QCOMPARE(b.dialog, c.dialogAt);
            QVERIFY(!b.window.intersects(QRect(b.dialog, dialog)));
            QVERIFY(screen.contains(QRect(b.dialog, dialog)));
        }
        const QRect narrow(0, 0, 1024, 768);
        // Beside the dialog only 1024 - 620 - 4 = 400 pixels would be left for the window, so it
        // keeps its place and size. The dialog goes to x = 1024 - 620 = 404 and overlaps it, which
        // is why this case is not in the loop above.
        const CMainFrame::Beside b = CMainFrame::PlaceBeside(narrow, QRect(40, 40, 960, 640), dialog);
        QCOMPARE(b.window, QRect(40, 40, 960, 640));
        QCOMPARE(b.dialog, QPoint(404, 40));
    }

    // Every menu path the usage guide names ("ファイル → 開く... → ...") is one
    // the menus have, as the user reads them (without the access-key marks).
    void guideMenuPathsExist() {
        CMainFrame f;
        auto plain = [](QString t) {
            // Cutting at the tab removes the key and the access mark behind it: "元に戻す\tCtrl+Z(&U)"
            // becomes "元に戻す".
            t = t.section(QLatin1Char('\t'), 0, 0);
            // The bracketed marks go before the single "&". In the other order "開く(&O)..." would
            // keep "(O)", while now it becomes "開く...", and "開く &URL..." becomes "開く URL...".
            t.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
            return t.remove(QLatin1Char('&'));
        };
        QFile guide(QStringLiteral(TESSELLAN_TESTS "/../res/support/index.html"));
        QVERIFY(guide.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(guide.readAll()).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The match is non-greedy, so two menu paths in one paragraph are found as two and not as
        // one long one.
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<span class=\"menu\">(.*?)</span>")).globalMatch(html);
        int paths = 0;
        while (it.hasNext()) {
            const QStringList steps = it.next().captured(1).split(QStringLiteral(" → "));
            // The search starts at the menu titles and goes one menu deeper with each step.
            QList<QAction*> level = f.menuBar()->actions();
            bool found = true;
            for (const QString& step : steps) {
                // A lone item names a command found in any menu.
                QList<QAction*> candidates = level;
                // findChildren() also returns nested sub-menus, so a lone item is found at
                // whatever depth it stands.
                if (steps.size() == 1)
                    for (QMenu* m : f.menuBar()->findChildren<QMenu*>()) candidates += m->actions();
                auto hit = std::find_if(candidates.begin(), candidates.end(),
                                        [&](QAction* a) { return plain(a->text()) == step; });
                if (hit == candidates.end()) {
                    found = false;
                    break;
                }
                // A plain command has no menu and leaves an empty level, so a path that goes on
                // beyond it fails at its next step.
                level = (*hit)->menu() ? (*hit)->menu()->actions() : QList<QAction*>();
            }
            QVERIFY2(found, qPrintable(steps.join(QStringLiteral(" → "))));
            ++paths;
        }
        // If the guide's markup changed, the expression would match nothing and the loop would
        // pass without checking a path. This lower bound catches that.
        QVERIFY(paths > 10);
    }

    // Qt's own texts (file dialogs, standard buttons) in Japanese.
    void qtDialogsSpeakJapanese() {
        // The translations have to be installed before the dialogs are made, since the buttons get
        // their texts when they are created.
        QVERIFY(CTessellanApp::LoadQtTranslations());
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QFileDialog files;
        // A native dialog has no Qt child widgets, so the label looked up below exists only in
        // Qt's own dialog.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        QVERIFY(!files.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text().contains(QStringLiteral("name")));

        // The program's file dialogs: a folder's kind and every date in Japanese.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile page(dir.path() + QStringLiteral("/a.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        QFileDialog ours(nullptr, QString(), dir.path());
        MakeJapaneseFileDialog(ours);
        QVERIFY(ours.testOption(QFileDialog::DontUseNativeDialog));
        QAbstractItemModel* model = ours.proxyModel();
        QVERIFY(model);
        // The dialog shows its files through a proxy, so the folder's index in the file system
        // model has to be mapped before it can be used with the proxy's rows.
        const QModelIndex root = ours.proxyModel()->mapFromSource(
            static_cast<QFileSystemModel*>(ours.proxyModel()->sourceModel())->index(dir.path()));
        // The file system model reads folders in the background, so the two entries, the
        // sub-folder and the page, may appear only after a while.
        QTRY_COMPARE(model->rowCount(root), 2);
        QStringList kinds;
        for (int row = 0; row < 2; ++row) {
            // In the file system model column 2 is the kind and column 3 the date of change. The
            // date must look like 2024/05/26 09:30.
            kinds << model->index(row, 2, root).data().toString();
            const QString date = model->index(row, 3, root).data().toString();
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d$")).match(date).hasMatch(), qPrintable(date));
        }
        // The order of the rows is not part of the test. Sorted, the Latin "html" comes before the
        // katakana.
        kinds.sort();
        QCOMPARE(kinds, QStringList({QStringLiteral("html ファイル"), QStringLiteral("フォルダー")}));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("更新日時"));
    }

    void supportPageOpensInTheDesktopBrowser() {
        CMainFrame f;
        auto sink = std::make_unique<RecordingSink>();
        RecordingSink* messages = sink.get();
        // The window owns the sink from here on, and the plain pointer kept above is good only as
        // long as the window lives.
        f.SetMessageSink(std::move(sink));
        UrlCatcher catcher;
        // While this handler is set, Qt hands file URLs to the catcher and no browser starts on
        // the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        triggerAction(f.Command(cmd::ViewCsvList));  // works whichever view is shown
        triggerAction(f.Command(cmd::SupportPage));
        // The handler is removed before the catcher goes out of scope, since Qt would otherwise
        // keep it registered for later file URLs.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl(FixtureUrl("race_page.html"))}));
        QVERIFY(messages->messages.empty());

        // Nothing can open it: the message, and the program goes on.
        StoredSettings().setValue(QStringLiteral("Support_Section/address"), QStringLiteral("nosuchscheme:page"));
        // The address was changed after the window was made, so the command must read the setting
        // each time it runs.
        triggerAction(f.Command(cmd::SupportPage));
        QCOMPARE(messages->messages, std::vector<std::string>({"ウェブ起動ができません."}));
    }

    // Without the setting, the page beside the program (the build folder) comes
    // first, then the one in the installed data folder; with neither, the path
    // beside the program.
    void supportPageBesideTheProgramThenInTheDataFolder() {
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString beside = bin + QStringLiteral("/support/index.html");
        const QString installed = InstalledDataDir(bin) + QStringLiteral("/support/index.html");
        // The installed folder is worked out from the program's folder. This makes sure it lies
        // inside the temporary folder before anything is written there.
        QVERIFY(installed.startsWith(root.path() + QLatin1Char('/')));
        const auto place = [](const QString& file) {
            // The folders are made on demand, so before the first call neither candidate page
            // exists.
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        QCOMPARE(SupportPageFile(bin), beside);
        // The installed page is made first, to show that it is used when it stands alone. The page
        // beside the program then has to win although both exist.
        place(installed);
        QCOMPARE(SupportPageFile(bin), installed);
        place(beside);
        QCOMPARE(SupportPageFile(bin), beside);
    }
};

TESSELLAN_APP_TEST_MAIN(TestMainFrame)
#include "test_mainframe.moc"
