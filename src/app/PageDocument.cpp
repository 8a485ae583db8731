#include "PageDocument.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "FileDialogs.h"
#include "StoredSettings.h"
#include "QtText.h"
#include "project/document.h"
#include "project/messages.h"
#include "project/project_file.h"
#include "designation/designation.h"
#include "table/extract.h"

using namespace tessellan;

namespace {

const QString kRecentFileSection = QStringLiteral("Recent File List");
constexpr int kRecentFileMax = 4;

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

std::function<bool(QWidget*, const QString&)> CPageDocument::askRevert = [](QWidget* parent, const QString& projectName) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessellan"),
                    QStringLiteral("プロジェクト「%1」の変更を破棄して、保存されている内容に戻しますか？").arg(projectName),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("保存されていない変更は失われます。"));
    QPushButton* revert = box.addButton(QStringLiteral("変更を破棄"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == revert;
};

CPageDocument::CPageDocument(FrameState& state, ProjectRecord& project, MessageSink& messages, QObject* parent)
    : QObject(parent), m_state(state), m_project(project), m_messages(messages), m_lastSeen(project) {
    LoadRecentFiles();
}

// ---- navigation ------------------------------------------------------------------

void CPageDocument::Navigate(const std::string& address) {
    if (address.empty()) return;
    NoteNavigationRequested(m_state, address);
    NoteNavigationStarted(m_state);
    emit navigationRequested(ToQ(address));
    emit commandStatesChanged();
}

void CPageDocument::StartViews() {
    if (m_state.m_bCsvFileLoaded == 1) {
        m_extractedWith.reset();
        emit csvFileOpened();
        return;
    }
    const std::string& type = m_project.m_strDocType;
    if (type == "htm" || type == "html") Navigate(m_state.m_strCurrentUrl);
}

// ---- opening -------------------------------------------------------------------

void CPageDocument::OnFileOpen() {
    const QString path = fileDialog(m_dialogParent, FileDialogKind::Open, kFilterOpen, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CPageDocument::OnFileOpenProject() {
    const QString path = fileDialog(m_dialogParent, FileDialogKind::Open, kFilterProject, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CPageDocument::OpenDocumentFile(const QString& path) {
    m_bOpenCancelled = false;
    const QString full = FullPath(path);
    const bool project = KindOfExtension(Utf8ToCp932(ExtensionAfterFirstDot(Native(QFileInfo(full).fileName())))) ==
                         DocKind::Project;
    // The project open already is read again from its file: that is the way
    // back to what was saved. Its unsaved changes go only when the user agrees.
    const bool sameProject = project && full == m_strProjectPath;
    if (sameProject) {
        NoteProjectEdited();
        if (m_bModified && !askRevert(m_dialogParent, ProjectName())) {
            m_bOpenCancelled = true;
            return false;
        }
    } else if (!m_strPathName.isEmpty() && full == m_strPathName) {
        // The page or CSV file that is the document already: nothing is read again.
        emit alreadyOpen();
        return true;
    } else if (project && !MayDiscardProject()) {
        // Another project replaces this one: unsaved changes are asked about first.
        m_bOpenCancelled = true;
        return false;
    }
    DocumentState doc{m_project, m_state.m_strCsvText, m_state.m_strCurrentUrl, m_state.m_bNavigatePending,
                      m_state.m_bCsvFileLoaded, m_run.m_bCanExecute};
    const OpenResult result = OpenDocument(Native(full), doc, m_messages);
    if (result.switchToView) emit viewRequested(result.switchToView);
    if (!result.ok) {
        emit commandStatesChanged();
        return false;
    }
    SetPathName(full);
    AddToRecentFiles(full);
    if (project) NoteProjectSaved(full);
    StartViews();
    emit projectChanged();
    if (project) emit projectReplaced();
    emit commandStatesChanged();
    return true;
}

void CPageDocument::OnFileNew() {
    if (!MayDiscardProject()) return;
    ProjectRecord fresh;
    // The kind of the file opened last stays: it is no setting of the project.
    fresh.m_strDocType = m_project.m_strDocType;
    m_project = fresh;
    // Nothing is designated yet: Execute waits for the settings' OK.
    m_run.m_bCanExecute = 0;
    if (m_strPathName == m_strProjectPath) SetPathName(QString());
    m_strProjectPath.clear();
    m_bModified = false;
    m_lastSeen = m_project;
    emit titleChanged();
    emit projectChanged();
    emit projectReplaced();
    emit commandStatesChanged();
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
    if (!SaveProjectDocument(Native(path), m_project, m_messages)) return;
    AddToRecentFiles(path);
    NoteProjectSaved(path);
}

void CPageDocument::OnFileSaveAs() {
    const QString path = fileDialog(m_dialogParent, FileDialogKind::Save, kFilterSaveAs, QString());
    if (path.isEmpty()) return;
    const QString full = FullPath(path);
    if (!SaveProjectDocument(Native(full), m_project, m_messages)) return;
    SetPathName(FullPath(full));
    AddToRecentFiles(m_strPathName);
    NoteProjectSaved(m_strPathName);
}

void CPageDocument::OnFileSaveAsOther() {
    const QString path = fileDialog(m_dialogParent, FileDialogKind::Save, kFilterSaveOther, QString());
    if (path.isEmpty()) return;
    std::string text;
    if (m_state.m_nViewMode == kModeBrowser) {
        QString html;
        if (m_page) m_page->PageSource(html, m_nPageSourceTimeoutMs);
        text = FromQ(html);
    } else if (m_grid) {
        text = GridToSaveAsOtherText(*m_grid);
    }
    WriteSaveAsOther(Native(FullPath(path)), text, m_project, m_messages);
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

QString CPageDocument::ProjectName() const {
    return m_strProjectPath.isEmpty() ? QStringLiteral("無題") : QFileInfo(m_strProjectPath).fileName();
}

QString CPageDocument::Title() const {
    if (m_strProjectPath.isEmpty() && !m_bModified) return QStringLiteral("Tessellan");
    return (m_bModified ? QStringLiteral("*") : QString()) + ProjectName() + QStringLiteral(" - Tessellan");
}

void CPageDocument::NoteProjectEdited() {
    if (!SameProject(m_project, m_lastSeen)) {
        m_bModified = true;
        m_lastSeen = m_project;
    }
    emit titleChanged();
}

void CPageDocument::NoteProjectReapplied() { m_lastSeen = m_project; }

void CPageDocument::RestoreProjectModified(bool modified) {
    m_bModified = modified;
    m_lastSeen = m_project;
    emit titleChanged();
}

void CPageDocument::NoteProjectSaved(const QString& path) {
    m_strProjectPath = path;
    m_bModified = false;
    m_lastSeen = m_project;
    emit titleChanged();
    emit projectFileNoted(path);
}

bool CPageDocument::MayDiscardProject() {
    NoteProjectEdited();
    if (!m_bModified) return true;
    switch (askSaveChanges(m_dialogParent, ProjectName())) {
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

// ---- the page shown as CSV text ------------------------------------------------

bool CPageDocument::ReadPage(const PageReading& reading, std::string& csv, bool& parserFailed) {
    QString html;
    // The extended reading leaves out what the page's style sheets hide.
    const bool answered = m_page && m_page->PageSource(html, m_nPageSourceTimeoutMs, reading.extended);
    const std::u16string_view source(reinterpret_cast<const char16_t*>(html.utf16()), static_cast<std::size_t>(html.size()));
    parserFailed = false;
    csv = ExtractCsvFromUtf16(source, ExtractOptionsOfReading(reading), nullptr, &parserFailed);
    return answered;
}

void CPageDocument::ExtractPage() {
    const PageReading reading = ReadingOf(m_project);
    std::string csv;
    bool parserFailed = false;
    // A page that does not hand over its document in time extracts as empty.
    ReadPage(reading, csv, parserFailed);
    StoreCsvText(m_state, std::move(csv));
    m_extractedWith = reading;
    // An empty list would pass for a page without tables.
    if (parserFailed) m_messages.Show(kMsgBadFile);
}

bool CPageDocument::ReExtractIfReadingChanged() {
    if (!m_extractedWith || m_state.m_nViewMode != kModeCsvList || m_state.m_bPageChanged != 0) return false;
    if (ReadingOf(m_project) == *m_extractedWith) return false;
    // The page is still there: read it again, no reload needed.
    ExtractPage();
    emit csvTextReplaced();
    return true;
}

bool CPageDocument::ExtractPageWith(const PageReading& reading, std::string& csv, std::string& title) {
    title = PageTitle();
    // A CSV file in the grid is no page's extraction: there is nothing to read again.
    if (!m_extractedWith) return false;
    bool parserFailed = false;
    return ReadPage(reading, csv, parserFailed) && !parserFailed;
}

std::string CPageDocument::PageTitle() const { return m_page ? m_page->PageTitle() : std::string(); }

// ---- Execute -------------------------------------------------------------------

void CPageDocument::AllowExecute() {
    m_run.m_bCanExecute = 1;
    emit commandStatesChanged();
}

void CPageDocument::RunExecute() {
    static const Grid kNoGrid;
    ExecuteEnv env{m_project,          m_grid ? *m_grid : kNoGrid, m_state.m_nViewMode,       m_state.m_bPageChanged,
                   m_state.m_strIndexCsv, m_state.m_bEnableIndexView, m_state.m_bIndexOutputReady, m_messages};
    // The title dates a page whose date is written without a year.
    env.page.title = PageTitle();
    tessellan::RunExecute(m_run, env);
    NoteProjectReapplied();
    const bool failed = std::any_of(m_run.m_indexResult.begin(), m_run.m_indexResult.end(), [](const auto& r) {
        return r.state == IndexRunResult::State::Failed;
    });
    // What the update followed on this page comes first.
    std::string summary = ExecuteSummary(m_run);
    const std::string followed = FollowedSummary(m_project);
    if (!followed.empty()) summary = followed + " ／ " + summary;
    emit executed(ToQ(summary), failed);
    emit projectChanged();
    emit commandStatesChanged();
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
