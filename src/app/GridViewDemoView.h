// The CSV list view: a grid control filling the whole view.
#pragma once

#include <QWidget>

class CMainFrame;
class CGridCtrl;

class CGridViewDemoView : public QWidget {
    Q_OBJECT
public:
    CGridViewDemoView(CMainFrame& frame, QWidget* parent = nullptr);

    void OnInitialUpdate();
    void OnProjectSettings();

    // Null until the first initial update.
    CGridCtrl* m_pGridCtrl = nullptr;

private:
    CMainFrame& frame_;
};
