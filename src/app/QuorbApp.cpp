/*
 * Names the application, then creates the main window and shows it in a state derived from the
 * stored placement.
 */
#include "QuorbApp.h"

#include <QApplication>

#include "AppIcons.h"
#include "MainFrame.h"

CQuorbApp::CQuorbApp() = default;
CQuorbApp::~CQuorbApp() = default;

bool CQuorbApp::InitInstance(const QStringList& arguments) {
    Q_UNUSED(arguments);  // documents named on the command line open with the document commands
    QApplication::setOrganizationName(QStringLiteral("Orrisfield"));
    QApplication::setApplicationName(QStringLiteral("Tessellan"));
    QApplication::setWindowIcon(MakeAppIcon());
    // ReadPlacement is static, so the stored show state is known before the window exists.
    const int show = tessellan::StartShowState(CMainFrame::ReadPlacement().show);
    m_pMainWnd = std::make_unique<CMainFrame>();
    m_pMainWnd->ShowAs(show);
    return true;
}
