/*
 * Connects a view's dialog to the main frame and the document. Most calls pass straight through;
 * those that change something also refresh what depends on it, such as command states and cell
 * marks. Closing happens in two steps: the window is hidden at once and destroyed from the event
 * loop later.
 */
#include "ViewPsetHost.h"

#include <QTimer>

#include "MainFrame.h"
#include "QuorbDoc.h"

using namespace tessellan;

ProjectRecord& CViewPsetHost::Project() { return m_frame.Project(); }
const GridReader& CViewPsetHost::CsvGrid() { return m_frame.CsvGrid(); }
const Selection& CViewPsetHost::CsvSelection() { return m_frame.CsvSelection(); }
MessageSink& CViewPsetHost::Messages() { return m_frame.Messages(); }
int CViewPsetHost::ViewMode() { return m_frame.State().m_nViewMode; }
void CViewPsetHost::ShowCsvList() { m_frame.OnViewCsvList(); }

void CViewPsetHost::EnableExecute() {
    m_frame.Document().m_run.m_bCanExecute = 1;
    m_frame.UpdateCommandStates();
}

void CViewPsetHost::ExecuteOnActiveDocument() { m_frame.Document().RunExecute(); }

void CViewPsetHost::ProjectMayHaveChanged() {
    m_frame.RefreshCellMarks();
    m_frame.Document().NoteProjectEdited();
}

void CViewPsetHost::ProjectReapplied() { m_frame.Document().NoteProjectReapplied(); }

std::string CViewPsetHost::PageTitle() { return m_frame.PageTitle(); }

void CViewPsetHost::ShowFollowed() {
    const ProjectRecord& rec = m_frame.Project();
    m_frame.ShowFollowedCells(FollowedSummary(rec), FollowedLines(rec));
}

bool CViewPsetHost::ExtractPageWith(const PageReading& reading, std::string& csv, std::string& title) {
    // The title is filled in whether or not the extraction succeeds.
    title = m_frame.PageTitle();
    return m_frame.ExtractPageWith(ExtractOptionsOfReading(reading), csv);
}

void CViewPsetHost::RedrawCsvList() { m_frame.ReExtractIfReadingChanged(); }

void CViewPsetHost::DialogPsetClosed(CDialogPset* dlg, int code) {
    Q_UNUSED(code);
    // Like a posted message: the window goes once the click that closed it has
    // been handled, and only while its owning view still exists.
    QPointer<QDialog> window = dlg->Window();
    if (window) window->hide();
    // A reading option changed in the dialog shows at once in the grid.
    m_frame.ReExtractIfReadingChanged();
    m_frame.Document().NoteProjectEdited();
    if (!m_pOwnerView) return;
    // The owning view is the timer's context, so Qt drops the call if the view is destroyed first;
    // dlg, which belongs to that view, is then never touched. The comparison covers a dialog
    // reopened in the meantime: only the window that was closed may be destroyed, not its
    // successor.
    QTimer::singleShot(0, m_pOwnerView.data(), [dlg, window] {
        if (window && dlg->Window() == window) dlg->DestroyWindow();
    });
}

void ViewDialogPset::Open(CMainFrame& frame) {
    const bool wasOpen = dlg.Window() != nullptr;
    dlg.Create(&frame);
    // Only a newly created window is placed; one already open stays where the user moved it.
    if (!wasOpen && dlg.Window()) frame.PlaceBeside(dlg.Window());
}

void ViewDialogPset::UpdateAndExecute(CMainFrame& frame) {
    if (dlg.UpdateProject()) frame.Document().RunExecute();
    dlg.Context().m_bUpdateOk = 0;
    frame.RefreshCellMarks();
}
