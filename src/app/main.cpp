#include <QApplication>

#include "AppEnvironment.h"
#include "QuorbApp.h"

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication qapp(argc, argv);
    CQuorbApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    return qapp.exec();
}
