// Start-up shared by the window tests: settings in a fresh temporary folder,
// the web engine's environment, then the test object.
#pragma once

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <initializer_list>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "AppEnvironment.h"
#include "PageDocument.h"
#include "ProjectSettingsDialog.h"
#include "StoredSettings.h"

#define TESSELLAN_APP_TEST_MAIN(TestClass)                                         \
    int main(int argc, char** argv) {                                              \
        QTemporaryDir config;                                                      \
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());                        \
        PrepareWebEngineEnvironment();                                             \
        QApplication app(argc, argv);                                              \
        QApplication::setOrganizationName(QStringLiteral("Orrisfield"));           \
        QApplication::setApplicationName(QStringLiteral("Tessellan"));             \
        QDir().mkpath(QStringLiteral(TESSELLAN_SCREENSHOTS));                      \
        /* Unsaved changes are let go unless a test answers otherwise. */         \
        CPageDocument::askSaveChanges = [](QWidget*, const QString&) {                 \
            return CPageDocument::SaveAnswer::Discard;                                 \
        };                                                                         \
        /* So are they when the open project is read again from its file. */     \
        CPageDocument::askRevert = [](QWidget*, const QString&) { return true; };  \
        /* プロジェクトのクリア is confirmed unless a test answers otherwise. */   \
        CProjectSettingsDialog::confirmClear = [](QWidget*) { return true; };     \
        TestClass tc;                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                 \
        return QTest::qExec(&tc, argc, argv);                                      \
    }

// The settings file, emptied.
inline void ClearStoredSettings() {
    StoredSettings s;
    s.clear();
    s.sync();
}

inline QString Fixture(const char* name) {
    return QStringLiteral(TESSELLAN_FIXTURES "/app/") + QString::fromLatin1(name);
}

inline QString FixtureUrl(const char* name) { return QUrl::fromLocalFile(Fixture(name)).toString(); }

inline void SaveScreenshot(QWidget* w, const char* name) {
    const QString path = QStringLiteral(TESSELLAN_SCREENSHOTS "/") + QString::fromLatin1(name);
    QVERIFY2(w->grab().save(path), qPrintable(path));
}

// A path of this machine's folders (the build's, the tests', a temporary
// one) as an ordinary user's: a file keeps its name in a folder of their
// home, a folder becomes one there.
inline QString InventedPath(const QString& text) {
    static const QRegularExpression path(QStringLiteral("^(file://)?/(?:[^/]+/)*([^/]*)$"));
    const QRegularExpressionMatch m = path.match(text);
    if (!m.hasMatch()) return text;
    const QString name = m.captured(2).contains(QLatin1Char('.')) ? m.captured(2) : QStringLiteral("指数");
    return m.captured(1) + QStringLiteral("/home/user/競馬/") + name;
}

// A picture for the usage guide of the windows given, each where it stands
// on the screen area given (screen coordinates; one window: its own picture),
// saved as SaveScreenshot does and into the images folder of the support
// folder next to the program, so that the guide shows it at once (the build
// copies it there again from the screenshots). Paths in their edit fields are
// shown as a user's for the picture.
inline void SaveGuideScreen(const QRect& area, std::initializer_list<QWidget*> windows, const char* name) {
    QList<QPair<QLineEdit*, QString>> shown;
    for (QWidget* w : windows)
        for (QLineEdit* edit : w->findChildren<QLineEdit*>()) {
            const QString invented = InventedPath(edit->text());
            if (invented == edit->text()) continue;
            shown.append({edit, edit->text()});
            const bool modified = edit->isModified();
            edit->setText(invented);
            edit->setModified(modified);
        }
    QImage picture;
    if (windows.size() == 1) {
        picture = (*windows.begin())->grab().toImage();
    } else {
        picture = QImage(area.size(), QImage::Format_RGB32);
        picture.fill(QColor(0x50, 0x60, 0x70));
        QPainter p(&picture);
        for (QWidget* w : windows) p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    }
    for (const auto& [edit, text] : shown) {
        const bool modified = edit->isModified();
        edit->setText(text);
        edit->setModified(modified);
    }
    const QString shot = QStringLiteral(TESSELLAN_SCREENSHOTS "/") + QString::fromLatin1(name);
    QVERIFY2(picture.save(shot), qPrintable(shot));
    const QString images = QStringLiteral(TESSELLAN_SUPPORT "/images");
    QDir().mkpath(images);
    const QString path = images + QLatin1Char('/') + QString::fromLatin1(name);
    QVERIFY2(picture.save(path), qPrintable(path));
}

// A screenshot of one window for the usage guide (SaveGuideScreen).
inline void SaveGuideScreenshot(QWidget* w, const char* name) { SaveGuideScreen(w->rect(), {w}, name); }
