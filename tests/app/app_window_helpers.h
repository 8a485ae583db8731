// Helpers of the window tests that work the program the way a user does:
// finding controls by id, clicking grid cells, answering the file dialogs.
#pragma once

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include "CommandIds.h"
#include "ControlIds.h"
#include "GridCtrl.h"
#include "MainFrame.h"
#include "PageDocument.h"
#include "StoredSettings.h"
#include "BrowserView.h"

constexpr int kPageLoadTimeout = 20000;

template <class W>
W* Ctl(QWidget* parent, int id) {
    return parent ? parent->findChild<W*>(ctl::ControlName(id)) : nullptr;
}

// One mouse event on a grid cell, with the button state a real mouse has.
inline void GridMouse(CGridCtrl& g, QEvent::Type type, int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    g.scrollTo(g.IndexOf(row, col));
    const QPoint pos = g.visualRect(g.IndexOf(row, col)).center();
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, g.viewport()->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(g.viewport(), &e);
}

inline void ClickCell(CGridCtrl& g, int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    GridMouse(g, QEvent::MouseButtonPress, row, col, mods);
    GridMouse(g, QEvent::MouseButtonRelease, row, col, mods);
}

// Selects the cells from (r0, c0) to (r1, c1): a click on the first, a
// Shift-click on the last.
inline void SelectCells(CGridCtrl& g, int r0, int c0, int r1, int c1) {
    ClickCell(g, r0, c0);
    if (r1 != r0 || c1 != c0) ClickCell(g, r1, c1, Qt::ShiftModifier);
}

// The file dialogs answer with the paths queued here, in order; an empty
// queue answers Cancel. Each call is noted.
struct FileDialogAnswers {
    QStringList paths;
    QStringList filtersAsked;
    int saveAsked = 0;
    void Install() {
        CPageDocument::fileDialog = [this](QWidget*, CPageDocument::FileDialogKind kind, const QString& filter,
                                       const QString&) {
            filtersAsked << filter;
            if (kind == CPageDocument::FileDialogKind::Save) ++saveAsked;
            return paths.isEmpty() ? QString() : paths.takeFirst();
        };
    }
};

// Chooses a command as a user can: through its menu item, tool-bar button or
// shortcut, which a user can choose only while it is enabled and shown. A
// disabled or hidden command fails the test instead of doing nothing.
inline void triggerAction(QAction* action) {
    QVERIFY2(action, "no such command");
    QVERIFY2(action->isEnabled(), qPrintable(QStringLiteral("disabled: ") + action->objectName() + QLatin1Char(' ') + action->text()));
    QVERIFY2(action->isVisible(), qPrintable(QStringLiteral("hidden: ") + action->objectName() + QLatin1Char(' ') + action->text()));
    action->trigger();
}

// Runs fn on the modal dialog that the next call opens.
template <class Fn>
void OnNextModal(Fn fn) {
    QTimer::singleShot(0, qApp, [fn] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        fn(w);
    });
}

// Opens a page file with "開く（HTML/CSV）" and waits until the browser shows it.
inline bool OpenPageFile(CMainFrame& f, FileDialogAnswers& answers, const QString& path) {
    QSignalSpy loaded(f.BrowserView(), &CBrowserView::pageLoaded);
    answers.paths << path;
    triggerAction(f.Command(cmd::FileOpen));
    const QUrl want = QUrl::fromLocalFile(path);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kPageLoadTimeout) {
        if (!loaded.isEmpty() && f.BrowserView()->url() == want && !f.BrowserView()->IsLoading()) return true;
        loaded.wait(500);
    }
    return false;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A main window starting on startPage, with a recording message sink, shown and
// with the page loaded; null when either did not come up.
// Needs the settings cleared first (ClearStoredSettings of app_test_main.h).
inline std::unique_ptr<CMainFrame> ShowFrameOnRacePage(const QString& startPage, tessellan::RecordingSink*& sink) {
    StoredSettings().setValue(QStringLiteral("Support_Section/address"), startPage);
    auto frame = std::make_unique<CMainFrame>();
    auto owned = std::make_unique<tessellan::RecordingSink>();
    sink = owned.get();
    frame->SetMessageSink(std::move(owned));
    QSignalSpy loaded(frame->BrowserView(), &CBrowserView::pageLoaded);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get()) || !loaded.wait(kPageLoadTimeout)) return nullptr;
    return frame;
}
