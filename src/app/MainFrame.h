// The main window: menus, tool bars, status bar and the two views.
#pragma once

#include <QMainWindow>

#include "project/project_record.h"

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    tessellan::ProjectRecord& Project() { return m_project; }

private:
    tessellan::ProjectRecord m_project;
};
