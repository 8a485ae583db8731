// The invented race day of tests/fixtures/day for the window's tests: a
// project made on 東京2R by the batch command, writing out/day.csv.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "app_window_helpers.h"

// The project of the day in folder, its index file folder/out/day.csv; ""
// when the batch command could not make it.
inline QString MakeDayProject(const QString& folder) {
    const QString project = folder + QStringLiteral("/day.tsp");
    QDir().mkpath(folder + QStringLiteral("/out"));
    QProcess cli;
    cli.start(QStringLiteral(TESSELLAN_CLI),
              {QStringLiteral("designate"), project, QStringLiteral(TESSELLAN_FIXTURES "/day/race_05_02.html"),
               QStringLiteral("--kai-nichi"), QStringLiteral("on"), QStringLiteral("--date"), QStringLiteral("6,0"),
               QStringLiteral("--course"), QStringLiteral("6,0"), QStringLiteral("--kai"), QStringLiteral("6,0"),
               QStringLiteral("--nichi"), QStringLiteral("6,0"), QStringLiteral("--race"), QStringLiteral("7,0"),
               QStringLiteral("--horse"), QStringLiteral("9,0:15,0"), QStringLiteral("--index"),
               QStringLiteral("1=9,2:15,2"), QStringLiteral("--out-folder"),
               QStringLiteral("1=") + folder + QStringLiteral("/out"), QStringLiteral("--single"),
               QStringLiteral("1=day.csv")});
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0) return QString();
    return project;
}

// What the batch command writes for the given pages of the day run one by one.
inline QByteArray DayLinesOf(const QString& project, const QString& folder, const QStringList& pages) {
    QDir().mkpath(folder);
    for (const QString& page : pages) {
        QProcess cli;
        cli.start(QStringLiteral(TESSELLAN_CLI), {QStringLiteral("run"), project,
                                                  QStringLiteral(TESSELLAN_FIXTURES "/day/") + page,
                                                  QStringLiteral("--out-dir"), folder});
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0) return QByteArray("<failed>");
    }
    return ReadAll(folder + QStringLiteral("/day.csv"));
}
