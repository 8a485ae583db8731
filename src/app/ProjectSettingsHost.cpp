/*
 * Carries the settings dialog's requests to the main frame and to the document the frame returns
 * at that moment. Most calls pass straight through; closing, message grouping and the modified
 * mark also depend on the order of steps. The two view functions at the end run the other way:
 * they open the dialog, or run its update and then execute.
 */
#include "ProjectSettingsHost.h"

#include <QTimer>

#include "MainFrame.h"
#include "PageDocument.h"

using namespace tessellan;

ProjectRecord& CProjectSettingsHost::Project() { return m_frame.Project(); }
const GridReader& CProjectSettingsHost::CsvGrid() { return m_frame.CsvGrid(); }
const Selection& CProjectSettingsHost::CsvSelection() { return m_frame.CsvSelection(); }
MessageSink& CProjectSettingsHost::Messages() { return m_frame.Messages(); }
int CProjectSettingsHost::ViewMode() { return m_frame.State().m_nViewMode; }
void CProjectSettingsHost::ShowCsvList() { m_frame.OnViewCsvList(); }

void CProjectSettingsHost::EnableExecute() { m_frame.Document().AllowExecute(); }

void CProjectSettingsHost::ExecuteOnActiveDocument() { m_frame.Document().RunExecute(); }

void CProjectSettingsHost::ProjectMayHaveChanged() {
    m_frame.RefreshCellMarks();
    m_frame.Document().NoteProjectEdited();
}

void CProjectSettingsHost::ProjectReapplied() { m_frame.Document().NoteProjectReapplied(); }

bool CProjectSettingsHost::ProjectModified() {
    // Comes before the query so that the answer takes in edits the document has not yet been told
    // about.
    m_frame.Document().NoteProjectEdited();
    return m_frame.Document().IsProjectModified();
}

void CProjectSettingsHost::ProjectRestored(bool wasModified) {
    m_frame.Document().RestoreProjectModified(wasModified);
    m_frame.RefreshCellMarks();
}

// The group lasts as long as the object on this stack, so nested Begin calls are closed innermost
// first.
void CProjectSettingsHost::BeginMessageGroup() { m_groups.push_back(std::make_unique<CMainFrame::MessageGroup>(m_frame)); }

void CProjectSettingsHost::EndMessageGroup() {
    // An End without a Begin is ignored; pop_back on an empty vector is undefined.
    if (!m_groups.empty()) m_groups.pop_back();
}

std::string CProjectSettingsHost::PageTitle() { return m_frame.PageTitle(); }

void CProjectSettingsHost::ShowFollowed() {
    const ProjectRecord& rec = m_frame.Project();
    m_frame.ShowFollowedCells(FollowedSummary(rec), FollowedLines(rec));
}

bool CProjectSettingsHost::ExtractPageWith(const PageReading& reading, std::string& csv, std::string& title) {
    return m_frame.Document().ExtractPageWith(reading, csv, title);
}

void CProjectSettingsHost::RedrawCsvList() { m_frame.Document().ReExtractIfReadingChanged(); }

void CProjectSettingsHost::ProjectSettingsClosed(CProjectSettingsDialog* dlg, int code) {
    Q_UNUSED(code);
    // Like a posted message: the window goes once the click that closed it has
    // been handled, and only while its owning view still exists.
    QPointer<QDialog> window = dlg->Window();
    // The next opening comes back where the user left this one.
    m_frame.NoteSettingsDialogPlace(window);
    if (window) window->hide();
    // A reading option changed in the dialog shows at once in the grid.
    m_frame.Document().ReExtractIfReadingChanged();
    m_frame.Document().NoteProjectEdited();
    if (!m_pOwnerView) return;
    // The view is the timer's context object: if it dies first, the lambda never runs and dlg is
    // not touched. Comparing windows spares one created since.
    QTimer::singleShot(0, m_pOwnerView.data(), [dlg, window] {
        if (window && dlg->Window() == window) dlg->DestroyWindow();
    });
}

void ViewProjectSettings::Open(CMainFrame& frame) {
    // Read before Create, which keeps an existing window; only a new one is placed, so an open
    // dialog stays where the user put it.
    const bool wasOpen = dlg.Window() != nullptr;
    dlg.Create(&frame);
    if (!wasOpen && dlg.Window()) frame.PlaceBeside(dlg.Window());
}

void ViewProjectSettings::UpdateAndExecute(CMainFrame& frame) {
    if (dlg.UpdateProject()) frame.Document().RunExecute();
    // Cleared after success and failure alike, so this result does not outlast the command.
    dlg.Context().m_bUpdateOk = 0;
    frame.RefreshCellMarks();
}
