// What a view's project settings dialog reaches through its view: the frame's
// project record, the grid of the CSV list and its selection, the message
// boxes, the CSV-list command, Execute on the document, and the owning view,
// which destroys the dialog window once the closing click has been handled.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "MainFrame.h"
#include "ProjectSettingsDialog.h"

class CMainFrame;

class CProjectSettingsHost : public CProjectSettingsDialogHost {
public:
    CProjectSettingsHost(CMainFrame& frame, QWidget& ownerView) : m_frame(frame), m_pOwnerView(&ownerView) {}

    tessellan::ProjectRecord& Project() override;
    const tessellan::GridReader& CsvGrid() override;
    const tessellan::Selection& CsvSelection() override;
    tessellan::MessageSink& Messages() override;
    int ViewMode() override;
    void ShowCsvList() override;
    void EnableExecute() override;
    void ExecuteOnActiveDocument() override;
    void ProjectSettingsClosed(CProjectSettingsDialog* dlg, int code) override;
    void ProjectMayHaveChanged() override;
    std::string PageTitle() override;
    void ShowFollowed() override;
    bool ExtractPageWith(const tessellan::PageReading& reading, std::string& csv, std::string& title) override;
    void RedrawCsvList() override;
    void ProjectReapplied() override;
    bool ProjectModified() override;
    void ProjectRestored(bool wasModified) override;
    void BeginMessageGroup() override;
    void EndMessageGroup() override;

private:
    CMainFrame& m_frame;
    QPointer<QWidget> m_pOwnerView;
    std::vector<std::unique_ptr<CMainFrame::MessageGroup>> m_groups;
};

// One view's dialog: the object lives as long as the view; its window exists
// while the dialog is open.
struct ViewProjectSettings {
    ViewProjectSettings(CMainFrame& frame, QWidget& view) : host(frame, view), dlg(host) {}
    CProjectSettingsHost host;
    CProjectSettingsDialog dlg;

    // "プロジェクト設定": opens the window unless it is open already.
    void Open(CMainFrame& frame);
    // cmd::UpdateAndExecute: the project update, then Execute on the document when it
    // succeeded; the success flag is cleared in every case.
    void UpdateAndExecute(CMainFrame& frame);
};
