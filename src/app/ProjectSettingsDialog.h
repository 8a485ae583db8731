// "プロジェクト設定": the modeless project settings dialog. Each view owns one
// CProjectSettingsDialog object for its whole life; the dialog window exists only while the
// dialog is open, and the display values survive between openings.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "designation/designation.h"
#include "designation/proposal.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class CProjectSettingsDialog;

// What the dialog needs from the program around it.
class CProjectSettingsDialogHost {
public:
    virtual ~CProjectSettingsDialogHost() = default;
    virtual tessellan::ProjectRecord& Project() = 0;
    virtual const tessellan::GridReader& CsvGrid() = 0;
    virtual const tessellan::Selection& CsvSelection() = 0;
    virtual tessellan::MessageSink& Messages() = 0;
    virtual int ViewMode() = 0;
    // The CSV-list command: shows the CSV list, extracting the page when it changed.
    virtual void ShowCsvList() = 0;
    // OK: the active view's document may execute from now on.
    virtual void EnableExecute() = 0;
    // Execute on the active view's document.
    virtual void ExecuteOnActiveDocument() = 0;
    // The dialog asks its owner, after the current event, to destroy its window
    // (code ctl::Ok after OK, ctl::Cancel after Cancel).
    virtual void ProjectSettingsClosed(CProjectSettingsDialog* dlg, int code) = 0;
    // A button or box of the dialog was clicked: the record may have changed.
    virtual void ProjectMayHaveChanged() {}
    // The title of the page shown (code page 932).
    virtual std::string PageTitle() { return std::string(); }
    // After a project update: tells which designations were found elsewhere
    // on the page (the record's m_followed; nothing when it is empty).
    virtual void ShowFollowed() {}
    // The page shown extracted with another reading or in-cell break, without
    // showing it (code page 932 CSV text and the page's title); false when
    // there is no page to read.
    virtual bool ExtractPageWith(const tessellan::PageReading&, std::string&, std::string&) { return false; }
    // Extracts the page again with the project's reading and shows the CSV list.
    virtual void RedrawCsvList() {}
    // The designations were re-applied to the page shown ("プロジェクトの更新").
    virtual void ProjectReapplied() {}
    // Whether the project has unsaved changes; Cancel puts the project back
    // as it was when the dialog opened, and with it this mark (wasModified).
    virtual bool ProjectModified() { return false; }
    virtual void ProjectRestored(bool wasModified) { Q_UNUSED(wasModified); }
    // What the dialog says between these two calls is shown in one message
    // box when the second comes: the failure of an update and its stop are
    // one message.
    virtual void BeginMessageGroup() {}
    virtual void EndMessageGroup() {}
};

class CProjectSettingsDialog {
public:
    explicit CProjectSettingsDialog(CProjectSettingsDialogHost& host);
    ~CProjectSettingsDialog();

    // Creates and shows the window; does nothing when it already exists.
    void Create(QWidget* parent);
    // Destroys the window; the object and its display values stay.
    void DestroyWindow();
    QDialog* Window() const { return m_window; }

    // "プロジェクトの更新" (also the views' cmd::UpdateAndExecute): true when every
    // designation succeeded (m_bUpdateOk).
    bool UpdateProject();
    // "プロジェクトの更新と処理実行".
    void UpdateProjectAndExecute();

    tessellan::DesignationContext& Context() { return *m_ctx; }

    // Another project was opened or a new one started: the dialog shows what
    // the record stores, and Cancel from now on goes back to that project.
    void ProjectReplaced();

    // "プロジェクトのクリア" asks first; true to clear. Tests replace it.
    static std::function<bool(QWidget* parent)> confirmClear;

    // "自動検出": proposes the designation of the page shown, offers the
    // reading it needs, applies it and lets the user tick the indexes.
    void AutoDetect();

private:
    friend class CProjectSettingsWindow;
    void SyncViewMode();
    void RefreshWindow();
    std::function<void()> ShowCsvListCallback();

    // The selection the designations read: the grid's, or while a proposal
    // is applied, the proposed cells.
    class PressSelection : public tessellan::Selection {
    public:
        explicit PressSelection(const tessellan::Selection& grid) : m_grid(grid) {}
        int GetSelectedCount() const override { return Current().GetSelectedCount(); }
        tessellan::CellPos GetPressCell() const override { return Current().GetPressCell(); }
        tessellan::CellPos GetReleaseCell() const override { return Current().GetReleaseCell(); }
        const tessellan::Selection* pressing = nullptr;

    private:
        const tessellan::Selection& Current() const { return pressing ? *pressing : m_grid; }
        const tessellan::Selection& m_grid;
    };

    CProjectSettingsDialogHost& m_host;
    PressSelection m_selection;
    std::unique_ptr<tessellan::DesignationContext> m_ctx;
    QPointer<QDialog> m_window;
    // The project and the dialog's values when the window opened, and whether
    // the project had unsaved changes then: what Cancel puts back.
    tessellan::DialogSnapshot m_opened;
    bool m_bOpenedModified = false;
};
