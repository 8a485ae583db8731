// The CSV list view: a grid control filling the whole view; it answers for the
// edit commands while it is shown (the grid's clipboard commands).
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "EditableView.h"
#include "output/used_cells.h"

class CMainFrame;
class CGridCtrl;
class CProjectSettingsDialog;
class QLabel;
struct ViewProjectSettings;

class CCsvListView : public QWidget, public CEditableView {
    Q_OBJECT
public:
    CCsvListView(CMainFrame& frame, QWidget* parent = nullptr);
    ~CCsvListView() override;

    void OnInitialUpdate();
    void OnProjectSettings();
    // cmd::UpdateAndExecute: the project update, then Execute when it succeeded.
    void OnUpdateAndExecute();

    // The grid control; null until the first initial update.
    CGridCtrl* Grid() const { return m_pGridCtrl; }
    // Marks the cells in the grid and names the colours of their roles in the
    // bar above it; an empty list removes every mark and hides the bar.
    void ShowCellMarks(const std::vector<tessellan::UsedCell>& cells);
    QLabel* MarkLegend() const { return m_pLegend; }
    // "行の高さを自動調整" on the grid.
    void SetFitRowHeights(bool on);
    // The strip above the grid with Execute's result; hidden while empty.
    void ShowExecuteResult(const QString& text, bool failed);
    QLabel* ResultStrip() const { return m_pResult; }

    // The view's own project settings dialog.
    CProjectSettingsDialog& ProjectSettings();

    // The edit commands, on the grid.
    bool CanEdit(int id) const override;
    void OnEdit(int id) override;

private:
    // The bar above the grid naming the colours of the roles present
    // (CellRole bits); hidden when there are none.
    void ShowMarkLegend(std::uint32_t roles);

    CGridCtrl* m_pGridCtrl = nullptr;
    std::unique_ptr<ViewProjectSettings> m_pProjectSettings;
    CMainFrame& frame_;
    QLabel* m_pLegend = nullptr;
    QLabel* m_pResult = nullptr;
};
