// The CSV list view: a grid control filling the whole view.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

class CMainFrame;
class CGridCtrl;
class QLabel;
struct ViewProjectSettings;

class CCsvListView : public QWidget {
    Q_OBJECT
public:
    CCsvListView(CMainFrame& frame, QWidget* parent = nullptr);
    ~CCsvListView() override;

    void OnInitialUpdate();
    void OnProjectSettings();
    // Command 1106: the project update, then Execute when it succeeded.
    void OnUpdateAndExecute();

    // The bar above the grid naming the colours of the roles present
    // (CellRole bits); hidden when there are none.
    void ShowMarkLegend(std::uint32_t roles);
    QLabel* MarkLegend() const { return m_pLegend; }
    // The strip above the grid with Execute's result; hidden while empty.
    void ShowExecuteResult(const QString& text, bool failed);
    QLabel* ResultStrip() const { return m_pResult; }

    // Null until the first initial update.
    CGridCtrl* m_pGridCtrl = nullptr;
    // The view's own project settings dialog.
    std::unique_ptr<ViewProjectSettings> m_pProjectSettings;

private:
    CMainFrame& frame_;
    QLabel* m_pLegend = nullptr;
    QLabel* m_pResult = nullptr;
};
