// Start-up shared by the window tests: settings in a fresh temporary folder,
// the web engine's environment, then the test object.
#pragma once

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "AppEnvironment.h"

#define TESSELLAN_APP_TEST_MAIN(TestClass)                                         \
    int main(int argc, char** argv) {                                              \
        QTemporaryDir config;                                                      \
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());                        \
        PrepareWebEngineEnvironment();                                             \
        QApplication app(argc, argv);                                              \
        QApplication::setOrganizationName(QStringLiteral("Orrisfield"));           \
        QApplication::setApplicationName(QStringLiteral("Tessellan"));             \
        QDir().mkpath(QStringLiteral(TESSELLAN_SCREENSHOTS));                      \
        TestClass tc;                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                 \
        return QTest::qExec(&tc, argc, argv);                                      \
    }

// The settings file, emptied.
inline void ClearProfile() {
    QSettings s(QStringLiteral("Orrisfield"), QStringLiteral("Tessellan"));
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

// A screenshot the usage guide shows: with the others, and in the images folder
// of the support folder next to the program, so that the guide shows it at once
// (the build copies it there again from the screenshots).
inline void SaveGuideScreenshot(QWidget* w, const char* name) {
    SaveScreenshot(w, name);
    const QString images = QStringLiteral(TESSELLAN_SUPPORT "/images");
    QDir().mkpath(images);
    const QString path = images + QLatin1Char('/') + QString::fromLatin1(name);
    QVERIFY2(w->grab().save(path), qPrintable(path));
}
