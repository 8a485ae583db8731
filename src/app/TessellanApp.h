// The application: names the program and its settings, and opens the main window.
#pragma once

#include <QStringList>
#include <memory>

class CMainFrame;

class CTessellanApp {
public:
    CTessellanApp();
    ~CTessellanApp();

    // Start-up: program names, the main window at its stored placement and
    // show state. Returns false when the program cannot start.
    bool InitInstance(const QStringList& arguments);

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }

    // Qt's own texts (file dialogs, standard buttons) in Japanese, like the
    // rest of the window. False when the system has no translations of Qt.
    static bool LoadQtTranslations();

private:
    std::unique_ptr<CMainFrame> m_pMainWnd;
};
