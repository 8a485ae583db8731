#include "TessellanApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "AppIcons.h"
#include "MainFrame.h"
#include "PageDocument.h"

CTessellanApp::CTessellanApp() = default;
CTessellanApp::~CTessellanApp() = default;

bool CTessellanApp::LoadQtTranslations() {
    auto* translator = new QTranslator(qApp);
    // Every text of the window is Japanese, so Qt's are too, whatever the
    // system's language (its own catalogue is taken when it is Japanese anyway).
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"), dir)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool CTessellanApp::InitInstance(const QStringList& arguments) {
    LoadQtTranslations();
    QApplication::setOrganizationName(QStringLiteral("Orrisfield"));
    QApplication::setApplicationName(QStringLiteral("Tessellan"));
    // Ties the window to the installed menu entry (its icon and name on the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("tessellan"));
    QApplication::setWindowIcon(MakeAppIcon());
    const int show = tessellan::StartShowState(CMainFrame::ReadPlacement().show);
    m_pMainWnd = std::make_unique<CMainFrame>();
    m_pMainWnd->ShowAs(show);
    // A file named on the command line opens as the document, as a dropped file does.
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) m_pMainWnd->Document().OpenDocumentFile(arguments.at(1));
    return true;
}
