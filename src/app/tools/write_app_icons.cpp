// Writes the program icon as PNG files in the layout of an icon theme:
// OUTDIR/NxN/apps/tessellan.png for each size N given. Run by the build, so
// the installed icons are the very art the window shows.
#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "AppIcons.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_app_icons OUTDIR SIZE...\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "write_app_icons: bad size %s\n", argv[i]);
            return 2;
        }
        const QString dir = out.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = QDir(dir).filePath(QStringLiteral("tessellan.png"));
        if (!QDir().mkpath(dir) || !DrawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "write_app_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
