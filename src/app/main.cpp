#include <QApplication>

#include <csignal>

#include "AppEnvironment.h"
#include "TessellanApp.h"

int main(int argc, char** argv) {
    // A write past the file size limit (ulimit -f) fails instead of ending the
    // program mid-line: Execute cuts the race back and reports it as for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    PrepareWebEngineEnvironment();
    QApplication qapp(argc, argv);
    CTessellanApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    return qapp.exec();
}
