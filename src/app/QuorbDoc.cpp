/*
 * Opens, saves and executes the project that the main frame holds, and keeps the recent file list.
 * A path from a file dialog is made absolute by FullPath before it is opened, written or compared,
 * because the document's identity is that path. After a successful open, the path and the recent
 * list are updated first and the views then start over. Execute gathers its inputs from the frame,
 * runs, and hands the summary back to the frame. Changes to the recent list are written to the
 * profile at once and announced by recentFilesChanged.
 */
#include "QuorbDoc.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "DialogOU.h"
#include "GridCtrl.h"
#include "GridViewDemoView.h"
#include "MainFrame.h"
#include "Profile.h"
#include "QuorbView.h"
#include "TextConv.h"
#include "project/document.h"
#include "project/project_file.h"
#include "settings/designation.h"

using namespace tessellan;

namespace {

const QString kRecentFileSection = QStringLiteral("Recent File List");
constexpr int kRecentFileMax = 4;

// These filters are pairs of a text and its patterns, ended by an empty text; ToQtFilter relies on
// that order.
const QString kFilterOpen =
    QStringLiteral("Web Pages (*.htm, *.html)|*.htm;*.html|CSV Files (*.csv)|*.csv|全てのファイル(*.*)|*.*||");
const QString kFilterProject = QStringLiteral("プロジェクトファイル (*.tsp)|*.tsp|全てのファイル(*.*)|*.*||");
const QString kFilterSaveAs = QStringLiteral("全てのファイル(*.*)|*.*||");
const QString kFilterSaveOther =
    QStringLiteral("全てのファイル(*.*)|*.*|Web Pages(*.htm)|*.htm|CSVファイル(*.csv)|*.csv||");

// "text|patterns|text|patterns||" as Qt's file dialogs take it. The patterns
// go in parentheses at the end of each entry (hidden from the user); "*.*"
// matches every file, also one without a dot.
QString ToQtFilter(const QString& filter) {
    // For example, "CSV Files (*.csv)|*.csv|全てのファイル(*.*)|*.*||" splits into six parts, the last
    // two empty. The loop takes the pairs at 0 and 2 and stops at the empty text at 4, which gives
    // "CSV Files (*.csv) (*.csv);;全てのファイル(*.*) (*)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

// The project functions take byte strings, so the path is converted to the encoding the file
// system uses for names, not to code page 932.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The path as the document keeps it: absolute, links resolved when the file exists.
QString FullPath(const QString& path) {
    const QFileInfo fi(path);
    // canonicalFilePath is empty for a file that does not exist yet, as with a new name to save
    // under; the absolute path serves then.
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

}  // namespace

// The dialogs are called through this variable, so another function can be put in their place.
// Callers take an empty result as a cancelled dialog and do nothing.
std::function<QString(QWidget*, CQuorbDoc::FileDialogKind, const QString&, const QString&)> CQuorbDoc::fileDialog =
    [](QWidget* parent, FileDialogKind kind, const QString& filter, const QString& initialName) {
        const QString qtFilter = ToQtFilter(filter);
        const auto options = QFileDialog::HideNameFilterDetails;
        if (kind == FileDialogKind::Open)
            return QFileDialog::getOpenFileName(parent, QString(), initialName, qtFilter, nullptr, options);
        return QFileDialog::getSaveFileName(parent, QString(), initialName, qtFilter, nullptr, options);
    };

CQuorbDoc::CQuorbDoc(CMainFrame& frame) : QObject(nullptr), frame_(frame) { LoadRecentFiles(); }

void CQuorbDoc::UpdateAllViews() {
    // The browser view may be null here. Its OnUpdate navigates only when the pending flag is 1
    // and the address is not empty.
    if (CQuorbView* view = frame_.BrowserView()) view->OnUpdate();
}

void CQuorbDoc::OnFileOpenUrl() {
    CDialogOU dlg(frame_, &frame_);
    if (dlg.exec() != QDialog::Accepted) return;
    tessellan::FrameState& st = frame_.State();
    // Address and flag must both be set before UpdateAllViews, since the view reads them from the
    // frame's state during that call.
    st.m_strCurrentUrl = dlg.m_strUrl;
    st.m_bNavigatePending = 1;
    UpdateAllViews();
}

// ---- opening -------------------------------------------------------------------

void CQuorbDoc::OnFileOpen() {
    const QString path = fileDialog(&frame_, FileDialogKind::Open, kFilterOpen, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CQuorbDoc::OnFileOpenProject() {
    const QString path = fileDialog(&frame_, FileDialogKind::Open, kFilterProject, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CQuorbDoc::OpenDocumentFile(const QString& path) {
    const QString full = FullPath(path);
    // Both sides come from FullPath, so a link and the file it points to count as the same
    // document.
    if (!m_strPathName.isEmpty() && full == m_strPathName) {
        // Already the document: nothing is read again.
        frame_.raise();
        frame_.activateWindow();
        return true;
    }
    FrameState& st = frame_.State();
    DocumentState doc{frame_.Project(),     st.m_strCsvText,     st.m_strCurrentUrl,
                      st.m_bNavigatePending, st.m_bCsvFileLoaded, m_run.m_bCanExecute};
    const OpenResult result = OpenDocument(Native(full), doc, frame_.Messages());
    // This comes before the check of ok, so the view can change even when opening reports a
    // failure. Without an active view there is nothing to switch.
    if (result.switchToView && frame_.ActiveView()) frame_.SwitchView(result.switchToView);
    if (!result.ok) {
        frame_.UpdateCommandStates();
        return false;
    }
    // Reached only after a successful open: a failed one leaves the document's path and the recent
    // list as they were.
    SetPathName(full);
    AddToRecentFiles(full);
    // Every view starts over on the new document: the browser navigates to an
    // HTML file, the grid takes over a CSV file.
    frame_.BrowserView()->OnInitialUpdate();
    if (CGridViewDemoView* grid = frame_.GridView()) grid->OnInitialUpdate();
    frame_.RefreshCellMarks();
    frame_.UpdateCommandStates();
    return true;
}

void CQuorbDoc::OnFileNew() {
    // With an empty path, the next OnFileSave goes to OnFileSaveAs and asks for a name.
    SetPathName(QString());
    frame_.BrowserView()->OnInitialUpdate();
    if (CGridViewDemoView* grid = frame_.GridView()) grid->OnInitialUpdate();
    frame_.UpdateCommandStates();
}

// ---- saving --------------------------------------------------------------------

void CQuorbDoc::OnFileSave() {
    // The document's path may be the page or CSV file it was opened from; a
    // project written there would destroy that file, so a new name is asked for.
    const DocKind kind = KindOfExtension(Utf8ToCp932(ExtensionAfterFirstDot(Native(m_strPathName))));
    if (m_strPathName.isEmpty() || kind == DocKind::Html || kind == DocKind::Csv) {
        OnFileSaveAs();
        return;
    }
    // A file enters the recent list only once it has been written.
    if (SaveProjectDocument(Native(m_strPathName), frame_.Project(), frame_.Messages())) AddToRecentFiles(m_strPathName);
}

void CQuorbDoc::OnFileSaveAs() {
    const QString path = fileDialog(&frame_, FileDialogKind::Save, kFilterSaveAs, QString());
    if (path.isEmpty()) return;
    const QString full = FullPath(path);
    if (!SaveProjectDocument(Native(full), frame_.Project(), frame_.Messages())) return;
    // The path is resolved again because the file exists now. If /link points to /real, a new
    // /link/a.tsp stays as it is before the write and becomes /real/a.tsp after it, which is what
    // OpenDocumentFile will compare with later.
    SetPathName(FullPath(full));
    AddToRecentFiles(m_strPathName);
}

void CQuorbDoc::OnFileSaveAsOther() {
    const QString path = fileDialog(&frame_, FileDialogKind::Save, kFilterSaveOther, QString());
    if (path.isEmpty()) return;
    std::string text;
    // Browser mode saves the page as the browser holds it now, scripts' changes included; the
    // other modes save the text of the CSV grid.
    if (frame_.State().m_nViewMode == kModeBrowser) {
        QString html;
        frame_.BrowserView()->PageSource(html, frame_.PageSourceTimeout());
        text = FromQ(html);
    } else {
        text = GridToSaveAsOtherText(frame_.CsvGrid());
    }
    WriteSaveAsOther(Native(FullPath(path)), text, frame_.Project(), frame_.Messages());
}

// ---- Execute -------------------------------------------------------------------

void CQuorbDoc::RunExecute() {
    FrameState& st = frame_.State();
    ExecuteEnv env{frame_.Project(),       frame_.CsvGrid(),   st.m_nViewMode,         st.m_bPageChanged,
                   st.m_strIndexCsv,       st.m_bEnableIndexView, st.m_bIndexOutputReady, frame_.Messages()};
    // The title dates a page whose date is written without a year.
    env.page.title = frame_.PageTitle();
    // The qualification is needed: a plain RunExecute would find this method, which takes no
    // arguments. The title must be in env before the call.
    tessellan::RunExecute(m_run, env);
    // What the update followed on this page comes first.
    std::string summary = ExecuteSummary(m_run);
    // With "A" followed and "B" as the result of the run, the frame shows "A ／ B"; with nothing
    // followed it shows "B" alone.
    const std::string followed = FollowedSummary(frame_.Project());
    if (!followed.empty()) summary = followed + " ／ " + summary;
    frame_.ShowExecuteResult(summary);
    frame_.RefreshCellMarks();
    frame_.UpdateCommandStates();
}

// ---- recent files --------------------------------------------------------------

void CQuorbDoc::SetPathName(const QString& path) { m_strPathName = path; }

void CQuorbDoc::LoadRecentFiles() {
    Profile p;
    p.beginGroup(kRecentFileSection);
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileMax; ++i) {
        const QString value = p.value(QStringLiteral("File%1").arg(i)).toString();
        // Empty entries are skipped, so gaps close up: with only File1 and File3 stored, the list
        // holds two paths, and the next save writes them as File1 and File2.
        if (!value.isEmpty()) m_recentFiles << value;
    }
}

void CQuorbDoc::SaveRecentFiles() {
    Profile p;
    p.beginGroup(kRecentFileSection);
    for (int i = 1; i <= kRecentFileMax; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        // Keys beyond the end of the list are removed. Otherwise a list shortened from four to
        // three would leave the old File4 to be loaded again at the next start.
        if (i <= m_recentFiles.size()) p.setValue(key, m_recentFiles[i - 1]);
        else p.remove(key);
    }
}

void CQuorbDoc::AddToRecentFiles(const QString& path) {
    // Taking the path out first moves a known file to the front instead of listing it twice. When
    // a fifth path comes in, the oldest one drops off the end.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileMax) m_recentFiles.removeLast();
    SaveRecentFiles();
    emit recentFilesChanged();
}

void CQuorbDoc::RemoveRecentFile(const QString& path) {
    // For a path that is not listed, nothing is written and no signal is sent.
    if (m_recentFiles.removeAll(path) == 0) return;
    SaveRecentFiles();
    emit recentFilesChanged();
}
