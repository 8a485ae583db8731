// The document: the working values of Execute, the path of the file opened or
// saved last, opening and saving files, and the recent-file list.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "output/execute.h"

class CMainFrame;
class QWidget;

class CPageDocument : public QObject {
    Q_OBJECT
public:
    explicit CPageDocument(CMainFrame& frame);

    // Every view of the document updates itself (the browser view navigates
    // when a navigation is pending).
    void UpdateAllViews();

    // "開く &URL...": the Open-URL dialog; OK navigates to what it holds.
    void OnFileOpenUrl();

    // "開く（HTML/CSV）" and "開く（プロジェクト）": a file dialog, then the file opens.
    void OnFileOpen();
    void OnFileOpenProject();
    // Opens path as the document, whichever command chose it (the recent-file
    // list, a dropped file and the command line too). The file already open
    // is not read again. True when the document is open.
    bool OpenDocumentFile(const QString& path);
    // "新規プロジェクト" (Ctrl+N): after the question about unsaved changes, a
    // new untitled project with every default; the page and the CSV list stay.
    void OnFileNew();
    // "上書き保存" (Ctrl+S) writes the project to its file without a dialog
    // (asks for a name only while the project has none);
    // "名前を付けて保存（プロジェクト）", "名前を付けて保存（その他）".
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileSaveAsOther();

    // Execute on the CSV list (the document's run context, the frame's state).
    void RunExecute();
    // Whether "処理実行" is enabled: the project settings were confirmed or a
    // project file opened.
    bool CanExecute() const { return m_run.m_bCanExecute == 1; }
    // The project settings were confirmed: "処理実行" is enabled from now on.
    void AllowExecute() { m_run.m_bCanExecute = 1; }

    const QString& PathName() const { return m_strPathName; }
    // The project file opened or saved last ("" before either).
    const QString& ProjectPath() const { return m_strProjectPath; }

    // Unsaved changes: the user changed the project (in the settings dialog)
    // since it was opened or saved. A project update re-applied to a new page
    // is no change of the user's.
    bool IsProjectModified() const { return m_bModified; }
    // The settings dialog reports a click or its closing.
    void NoteProjectEdited();
    // The designations were re-applied to the page (update, Execute).
    void NoteProjectReapplied();
    // Cancel of the settings dialog put the project back as it was when the
    // dialog opened: so is the unsaved-changes mark.
    void RestoreProjectModified(bool modified);
    // Before the project is replaced or the program ends: with unsaved changes,
    // asks whether to save them. False when the user cancels (or the save
    // did not happen).
    bool MayDiscardProject();
    // Whether the last OpenDocumentFile stopped because the user cancelled.
    bool OpenCancelled() const { return m_bOpenCancelled; }
    // The recent-file list, newest first (at most four).
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void RemoveRecentFile(const QString& path);

    enum class FileDialogKind { Open, Save };
    // The file dialogs; tests replace them. Returns the chosen path or "".
    static std::function<QString(QWidget* parent, FileDialogKind kind, const QString& filter,
                                 const QString& initialName)>
        fileDialog;

    enum class SaveAnswer { Save, Discard, Cancel };
    // The question about unsaved changes (保存 / 保存しない / キャンセル); tests
    // replace it. projectName is the file name, or "無題".
    static std::function<SaveAnswer(QWidget* parent, const QString& projectName)> askSaveChanges;

signals:
    void recentFilesChanged();
    // The project was replaced: a project file opened or a new project started.
    void projectReplaced();

private:
    void AddToRecentFiles(const QString& path);
    void LoadRecentFiles();
    void SaveRecentFiles();
    void SetPathName(const QString& path);

    void NoteProjectSaved(const QString& path);

    CMainFrame& frame_;
    // The working values of Execute, with m_bCanExecute.
    tessellan::RunContext m_run;
    QString m_strPathName;
    QString m_strProjectPath;
    bool m_bModified = false;
    bool m_bOpenCancelled = false;
    // The project as last seen by NoteProjectEdited or saved, opened, re-applied.
    tessellan::ProjectRecord m_lastSeen;
    QStringList m_recentFiles;
};
