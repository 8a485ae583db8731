#include "PageDocument.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "FileDialogs.h"
#include "OpenAddressDialog.h"
#include "GridCtrl.h"
#include "CsvListView.h"
#include "MainFrame.h"
#include "StoredSettings.h"
#include "BrowserView.h"
#include "QtText.h"
#include "project/document.h"
#include "project/project_file.h"
#include "designation/designation.h"

using namespace tessellan;

namespace {

const QString kRecentFileSection = QStringLiteral("Recent File List");
constexpr int kRecentFileMax = 4;

const QString kFilterOpen =
    QStringLiteral("Webページ (*.htm, *.html)|*.htm;*.html|CSVファイル (*.csv)|*.csv|全てのファイル(*.*)|*.*||");
const QString kFilterProject = QStringLiteral("プロジェクトファイル (*.tsp)|*.tsp|全てのファイル(*.*)|*.*||");
const QString kFilterSaveAs = QStringLiteral("全てのファイル(*.*)|*.*||");
const QString kFilterSaveOther =
    QStringLiteral("全てのファイル(*.*)|*.*|Webページ(*.htm)|*.htm|CSVファイル(*.csv)|*.csv||");

// "text|patterns|text|patterns||" as Qt's file dialogs take it. The patterns
// go in parentheses at the end of each entry (hidden from the user); "*.*"
// matches every file, also one without a dot.
QString ToQtFilter(const QString& filter) {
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

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The path as the document keeps it: absolute, links resolved when the file exists.
QString FullPath(const QString& path) {
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

}  // namespace

std::function<QString(QWidget*, CPageDocument::FileDialogKind, const QString&, const QString&)> CPageDocument::fileDialog =
    [](QWidget* parent, FileDialogKind kind, const QString& filter, const QString& initialName) {
        QFileDialog dlg(parent, QString(), initialName);
        MakeJapaneseFileDialog(dlg);
        dlg.setOption(QFileDialog::HideNameFilterDetails);
        if (kind == FileDialogKind::Open) {
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setFileMode(QFileDialog::ExistingFile);
        } else {
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setFileMode(QFileDialog::AnyFile);
        }
        QString qtFilter = ToQtFilter(filter);
        if (kind == FileDialogKind::Save && filter == kFilterSaveAs) {
            // Saving a project: project files are offered first, and a name
            // typed without an extension gets ".tsp", so that the file opens
            // as a project later and the desktop knows its type.
            qtFilter = ToQtFilter(kFilterProject);
            dlg.setDefaultSuffix(QStringLiteral("tsp"));
        }
        dlg.setNameFilters(qtFilter.split(QStringLiteral(";;")));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        return dlg.selectedFiles().constFirst();
    };

std::function<CPageDocument::SaveAnswer(QWidget*, const QString&)> CPageDocument::askSaveChanges =
    [](QWidget* parent, const QString& projectName) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessellan"),
                        QStringLiteral("プロジェクト「%1」の変更を保存しますか？").arg(projectName), QMessageBox::NoButton,
                        parent);
        box.setInformativeText(QStringLiteral("保存しないと、指定したセルや設定の変更は失われます。"));
        QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(QStringLiteral("保存しない"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save) return SaveAnswer::Save;
        if (box.clickedButton() == discard) return SaveAnswer::Discard;
        return SaveAnswer::Cancel;
    };

CPageDocument::CPageDocument(CMainFrame& frame) : QObject(nullptr), frame_(frame), m_lastSeen(frame.Project()) {
    LoadRecentFiles();
}

void CPageDocument::UpdateAllViews() {
    if (CBrowserView* view = frame_.BrowserView()) view->OnUpdate();
}

void CPageDocument::OnFileOpenUrl() {
    COpenAddressDialog dlg(frame_, &frame_);
    if (dlg.exec() != QDialog::Accepted) return;
    tessellan::FrameState& st = frame_.State();
    st.m_strCurrentUrl = dlg.Url();
    st.m_bNavigatePending = 1;
    UpdateAllViews();
}

// ---- opening -------------------------------------------------------------------

void CPageDocument::OnFileOpen() {
    const QString path = fileDialog(&frame_, FileDialogKind::Open, kFilterOpen, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CPageDocument::OnFileOpenProject() {
    const QString path = fileDialog(&frame_, FileDialogKind::Open, kFilterProject, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CPageDocument::OpenDocumentFile(const QString& path) {
    m_bOpenCancelled = false;
    const QString full = FullPath(path);
    if (!m_strPathName.isEmpty() && full == m_strPathName) {
        // Already the document: nothing is read again.
        frame_.raise();
        frame_.activateWindow();
        return true;
    }
    // A project file replaces the project: unsaved changes are asked about first.
    const bool project = KindOfExtension(Utf8ToCp932(ExtensionAfterFirstDot(Native(QFileInfo(full).fileName())))) ==
                         DocKind::Project;
    if (project && !MayDiscardProject()) {
        m_bOpenCancelled = true;
        return false;
    }
    FrameState& st = frame_.State();
    DocumentState doc{frame_.Project(),     st.m_strCsvText,     st.m_strCurrentUrl,
                      st.m_bNavigatePending, st.m_bCsvFileLoaded, m_run.m_bCanExecute};
    const OpenResult result = OpenDocument(Native(full), doc, frame_.Messages());
    if (result.switchToView && frame_.ActiveView()) frame_.SwitchView(result.switchToView);
    if (!result.ok) {
        frame_.UpdateCommandStates();
        return false;
    }
    SetPathName(full);
    AddToRecentFiles(full);
    if (project) {
        NoteProjectSaved(full);
        emit projectReplaced();
    }
    // Every view starts over on the new document: the browser navigates to an
    // HTML file, the grid takes over a CSV file.
    frame_.BrowserView()->OnInitialUpdate();
    if (CCsvListView* grid = frame_.CsvListView()) grid->OnInitialUpdate();
    frame_.RefreshCellMarks();
    frame_.UpdateCommandStates();
    return true;
}

void CPageDocument::OnFileNew() {
    if (!MayDiscardProject()) return;
    ProjectRecord fresh;
    // The kind of the file opened last stays: it is no setting of the project.
    fresh.m_strDocType = frame_.Project().m_strDocType;
    frame_.Project() = fresh;
    // Nothing is designated yet: Execute waits for the settings' OK.
    m_run.m_bCanExecute = 0;
    if (m_strPathName == m_strProjectPath) SetPathName(QString());
    m_strProjectPath.clear();
    m_bModified = false;
    m_lastSeen = frame_.Project();
    frame_.UpdateTitle();
    emit projectReplaced();
    frame_.RefreshCellMarks();
    frame_.UpdateCommandStates();
}

// ---- saving --------------------------------------------------------------------

void CPageDocument::OnFileSave() {
    // The project's own file, whatever page or CSV file was opened since (a
    // project written over those would destroy them); a project without a
    // file yet is given a name first.
    if (m_strProjectPath.isEmpty()) {
        OnFileSaveAs();
        return;
    }
    const QString path = m_strProjectPath;
    if (!SaveProjectDocument(Native(path), frame_.Project(), frame_.Messages())) return;
    AddToRecentFiles(path);
    NoteProjectSaved(path);
}

void CPageDocument::OnFileSaveAs() {
    const QString path = fileDialog(&frame_, FileDialogKind::Save, kFilterSaveAs, QString());
    if (path.isEmpty()) return;
    const QString full = FullPath(path);
    if (!SaveProjectDocument(Native(full), frame_.Project(), frame_.Messages())) return;
    SetPathName(FullPath(full));
    AddToRecentFiles(m_strPathName);
    NoteProjectSaved(m_strPathName);
}

// ---- unsaved changes -----------------------------------------------------------

namespace {

// The project as the user edits it: the document kind says which file was
// opened last, not what the project holds.
bool SameProject(ProjectRecord a, ProjectRecord b) {
    a.m_strDocType.clear();
    b.m_strDocType.clear();
    return a == b;
}

}  // namespace

void CPageDocument::NoteProjectEdited() {
    if (!SameProject(frame_.Project(), m_lastSeen)) {
        m_bModified = true;
        m_lastSeen = frame_.Project();
    }
    frame_.UpdateTitle();
}

void CPageDocument::NoteProjectReapplied() { m_lastSeen = frame_.Project(); }

void CPageDocument::RestoreProjectModified(bool modified) {
    m_bModified = modified;
    m_lastSeen = frame_.Project();
    frame_.UpdateTitle();
}

void CPageDocument::NoteProjectSaved(const QString& path) {
    m_strProjectPath = path;
    m_bModified = false;
    m_lastSeen = frame_.Project();
    frame_.UpdateTitle();
    frame_.statusBar()->showMessage(QStringLiteral("プロジェクト: %1").arg(QDir::toNativeSeparators(path)), 5000);
}

bool CPageDocument::MayDiscardProject() {
    NoteProjectEdited();
    if (!m_bModified) return true;
    const QString name = m_strProjectPath.isEmpty() ? QStringLiteral("無題") : QFileInfo(m_strProjectPath).fileName();
    switch (askSaveChanges(&frame_, name)) {
        case SaveAnswer::Discard: return true;
        case SaveAnswer::Cancel: return false;
        case SaveAnswer::Save: break;
    }
    // The save of a project without a file asks for a name; cancelling that
    // keeps the project too.
    if (m_strProjectPath.isEmpty()) OnFileSaveAs();
    else OnFileSave();
    return !m_bModified;
}

void CPageDocument::OnFileSaveAsOther() {
    const QString path = fileDialog(&frame_, FileDialogKind::Save, kFilterSaveOther, QString());
    if (path.isEmpty()) return;
    std::string text;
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

void CPageDocument::RunExecute() {
    FrameState& st = frame_.State();
    ExecuteEnv env{frame_.Project(),       frame_.CsvGrid(),   st.m_nViewMode,         st.m_bPageChanged,
                   st.m_strIndexCsv,       st.m_bEnableIndexView, st.m_bIndexOutputReady, frame_.Messages()};
    // The title dates a page whose date is written without a year.
    env.page.title = frame_.PageTitle();
    tessellan::RunExecute(m_run, env);
    NoteProjectReapplied();
    const bool failed = std::any_of(m_run.m_indexResult.begin(), m_run.m_indexResult.end(), [](const auto& r) {
        return r.state == IndexRunResult::State::Failed;
    });
    // What the update followed on this page comes first.
    std::string summary = ExecuteSummary(m_run);
    const std::string followed = FollowedSummary(frame_.Project());
    if (!followed.empty()) summary = followed + " ／ " + summary;
    frame_.ShowExecuteResult(summary, failed);
    frame_.RefreshCellMarks();
    frame_.UpdateCommandStates();
}

// ---- recent files --------------------------------------------------------------

void CPageDocument::SetPathName(const QString& path) { m_strPathName = path; }

void CPageDocument::LoadRecentFiles() {
    StoredSettings p;
    p.beginGroup(kRecentFileSection);
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileMax; ++i) {
        const QString value = p.value(QStringLiteral("File%1").arg(i)).toString();
        if (!value.isEmpty()) m_recentFiles << value;
    }
}

void CPageDocument::SaveRecentFiles() {
    StoredSettings p;
    p.beginGroup(kRecentFileSection);
    for (int i = 1; i <= kRecentFileMax; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= m_recentFiles.size()) p.setValue(key, m_recentFiles[i - 1]);
        else p.remove(key);
    }
}

void CPageDocument::AddToRecentFiles(const QString& path) {
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileMax) m_recentFiles.removeLast();
    SaveRecentFiles();
    emit recentFilesChanged();
}

void CPageDocument::RemoveRecentFile(const QString& path) {
    if (m_recentFiles.removeAll(path) == 0) return;
    SaveRecentFiles();
    emit recentFilesChanged();
}
