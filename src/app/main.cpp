#include <QApplication>

#include "AppEnvironment.h"
#include "MainFrame.h"

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orrisfield"));
    QApplication::setApplicationName(QStringLiteral("Tessellan"));
    CMainFrame frame;
    frame.show();
    return app.exec();
}
