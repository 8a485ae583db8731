// The CSV list view: a grid control filling the whole view.
#pragma once

#include <QWidget>
#include <memory>

class CMainFrame;
class CGridCtrl;
struct ViewDialogPset;

class CGridViewDemoView : public QWidget {
    Q_OBJECT
public:
    CGridViewDemoView(CMainFrame& frame, QWidget* parent = nullptr);
    ~CGridViewDemoView() override;

    void OnInitialUpdate();
    void OnProjectSettings();
    // Command 1106: the project update, then Execute when it succeeded.
    void OnUpdateAndExecute();

    // Null until the first initial update.
    CGridCtrl* m_pGridCtrl = nullptr;
    // The view's own project settings dialog.
    std::unique_ptr<ViewDialogPset> m_pDlgPset;

private:
    CMainFrame& frame_;
};
