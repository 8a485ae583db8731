// The document: the file commands (open, save, CSV), the navigation to a page,
// the reading of the page shown into the CSV text, Execute's working values,
// the path of the file opened or saved last, and the recent-file list.
//
// The document works on the frame state and the project record it is given
// and writes them only through the core's functions. It knows no window: the
// page shown and the CSV list's grid are handed to it (none until then), and
// it tells the window what happened through its signals, which the main
// window connects. A document without a window opens files and projects all
// the same.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "designation/proposal.h"
#include "output/execute.h"
#include "project/frame_state.h"

class QWidget;

// The page shown, as the document reads it (the browser view is one).
class CPageSource {
public:
    virtual ~CPageSource() = default;
    // The page's current document, serialised as the browser holds it now.
    // Waits at most timeoutMs; false and an empty text when the page did not
    // answer in time. markStyleHidden: see tessellan::browser::SerialiseDocument.
    virtual bool PageSource(QString& html, int timeoutMs, bool markStyleHidden = false) = 0;
    // The page's title and its top-level address (code page 932).
    virtual std::string PageTitle() const = 0;
    virtual std::string CurrentLocation() const = 0;
};

class CPageDocument : public QObject {
    Q_OBJECT
public:
    CPageDocument(tessellan::FrameState& state, tessellan::ProjectRecord& project, tessellan::MessageSink& messages,
                  QObject* parent = nullptr);

    tessellan::FrameState& State() { return m_state; }
    tessellan::ProjectRecord& Project() { return m_project; }
    tessellan::MessageSink& Messages() { return m_messages; }

    // What the document reads, given by the window: the page shown, the CSV
    // list's grid, and the window its dialogs belong to. Without them the
    // page reads as empty and the grid as empty.
    void SetPage(CPageSource* page) { m_page = page; }
    void SetGrid(const tessellan::GridReader* grid) { m_grid = grid; }
    void SetDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // How long the extraction waits for the page's document.
    void SetPageSourceTimeout(int ms) { m_nPageSourceTimeoutMs = ms; }
    int PageSourceTimeout() const { return m_nPageSourceTimeoutMs; }

    // Shows address (typed, picked, opened; a path or an address): it becomes
    // the current address and the browser is asked to go there
    // (navigationRequested), which starts a new page for the CSV list.
    void Navigate(const std::string& address);

    // "開く（HTML/CSV）" and "開く（プロジェクト）": a file dialog, then the file opens.
    void OnFileOpen();
    void OnFileOpenProject();
    // Opens path as the document, whichever command chose it (the recent-file
    // list, a dropped file and the command line too). The page or CSV file
    // already open is not read again. The project already open is read again
    // from its file; with unsaved changes only when the user agrees to let
    // them go (askRevert). True when the document is open.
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

    // ---- the page shown as CSV text ----
    // Reads the page shown into the main CSV text with the project's reading.
    // A page that does not hand over its document in time reads as empty; a
    // page the parser could not read says so.
    void ExtractPage();
    // The CSV text is a CSV file's from now on: no page's extraction.
    void ForgetExtraction() { m_extractedWith.reset(); }
    // When the project's reading now differs from the one the CSV list of the
    // page was read with, and the CSV list still shows that page, the page is
    // read again (no reload) and csvTextReplaced is emitted. True when it was.
    bool ReExtractIfReadingChanged();
    // The page shown read with another reading, without showing it: its CSV
    // text and title. False when there is no page's extraction to read again
    // (a CSV file in the grid) or the page did not hand over its document.
    bool ExtractPageWith(const tessellan::PageReading& reading, std::string& csv, std::string& title);
    // The title of the page shown ("" without a page).
    std::string PageTitle() const;

    // ---- Execute ----
    // Execute on the CSV list (the document's run context, the frame state).
    void RunExecute();
    // Whether "処理実行" is enabled: the project settings were confirmed or a
    // project file opened.
    bool CanExecute() const { return m_run.m_bCanExecute == 1; }
    // The project settings were confirmed: "処理実行" is enabled from now on.
    void AllowExecute();

    const QString& PathName() const { return m_strPathName; }
    // The project file opened or saved last ("" before either).
    const QString& ProjectPath() const { return m_strProjectPath; }
    // The window's title: the project's file name, a mark while it has
    // unsaved changes; "Tessellan" alone for an untouched untitled project.
    QString Title() const;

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
    // The question before the open project is read again from its file while
    // it has unsaved changes: true lets them go. Tests replace it.
    static std::function<bool(QWidget* parent, const QString& projectName)> askRevert;

signals:
    // The browser is to show address (the current address now).
    void navigationRequested(const QString& address);
    // The view of this kind (tessellan::kViewBrowser, kViewGrid) is to be shown.
    void viewRequested(int kind);
    // A CSV file was read into the main CSV text: the grid takes it over.
    void csvFileOpened();
    // The page was read again into the main CSV text: the CSV list shows it anew.
    void csvTextReplaced();
    // The project record was replaced or re-applied: its marks in the grid change.
    void projectChanged();
    // The title (project name, unsaved mark) may have changed.
    void titleChanged();
    // The project was saved to or opened from path.
    void projectFileNoted(const QString& path);
    // The file opened is the document already: the window comes forward.
    void alreadyOpen();
    // Execute ran: what each index wrote (failed: some index stopped).
    void executed(const QString& summary, bool failed);
    // The enable states of the commands may have changed.
    void commandStatesChanged();
    void recentFilesChanged();
    // The project was replaced: a project file opened or a new project started.
    void projectReplaced();

private:
    void AddToRecentFiles(const QString& path);
    void LoadRecentFiles();
    void SaveRecentFiles();
    void SetPathName(const QString& path);
    // Every view starts over on the document just opened: the browser goes to
    // a page file, the grid takes over a CSV file.
    void StartViews();
    bool ReadPage(const tessellan::PageReading& reading, std::string& csv, bool& parserFailed);
    void NoteProjectSaved(const QString& path);
    QString ProjectName() const;

    tessellan::FrameState& m_state;
    tessellan::ProjectRecord& m_project;
    tessellan::MessageSink& m_messages;
    CPageSource* m_page = nullptr;
    const tessellan::GridReader* m_grid = nullptr;
    QPointer<QWidget> m_dialogParent;
    int m_nPageSourceTimeoutMs = 10000;
    // The reading the CSV list of the page was last read with; none while the
    // CSV text is a CSV file's.
    std::optional<tessellan::PageReading> m_extractedWith;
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
