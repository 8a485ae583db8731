// The CSV list's project settings dialog worked as a user works it: its
// buttons pressed by id, cells picked in the grid before a designation button.
#pragma once

#include <QAbstractButton>

#include "ControlIds.h"
#include "CsvListView.h"
#include "ProjectSettingsDialog.h"
#include "app_window_helpers.h"

inline CGridCtrl& CsvGrid(CMainFrame& f) { return *f.CsvListView()->Grid(); }
inline QDialog* SettingsWindow(CMainFrame& f) { return f.CsvListView()->ProjectSettings().Window(); }

inline void PressSettingsButton(CMainFrame& f, int id) {
    auto* b = Ctl<QAbstractButton>(SettingsWindow(f), id);
    QVERIFY2(b, qPrintable(ctl::ControlName(id)));
    b->click();
}

// Picks cells in the grid, then presses a designation button.
inline void DesignateCells(CMainFrame& f, int id, int r0, int c0, int r1, int c1) {
    SelectCells(CsvGrid(f), r0, c0, r1, c1);
    PressSettingsButton(f, id);
}
