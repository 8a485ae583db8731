/*
 * Prepares the environment variables Qt WebEngine reads when it starts, and finds the installed
 * data folder and the support page from the program's folder.
 */
#include "AppEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>
#include <unistd.h>

void PrepareWebEngineEnvironment() {
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Flags already set are kept: "--foo" becomes "--foo --disable-gpu".
    if (!flags.contains("--disable-gpu")) {
        flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

// TESSELLAN_DATA_FROM_BIN: the data folder relative to the program's, set by
// the build from the install layout ("../share/tessellan").
QString InstalledDataDir(const QString& programDir) {
    // cleanPath folds the ".." away: /usr/bin with "../share/tessellan" gives
    // /usr/share/tessellan.
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(TESSELLAN_DATA_FROM_BIN)));
}

QString SupportPageFile(const QString& programDir) {
    const QString page = QStringLiteral("support/index.html");
    const QString beside = QDir(programDir).filePath(page);
    if (QFileInfo(beside).isFile()) return beside;
    const QString installed = QDir(InstalledDataDir(programDir)).filePath(page);
    return QFileInfo(installed).isFile() ? installed : beside;
}
