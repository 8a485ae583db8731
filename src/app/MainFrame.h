// The main window: menus, tool bars, status bar, the URL box and the two views,
// the frame's own state and the project record.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QUrl>
#include <memory>
#include <optional>

#include "project/frame_state.h"
#include "project/message_sink.h"
#include "project/project_record.h"
#include "designation/selection.h"
#include "table/extract.h"
#include "table/grid.h"

class CDayRun;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QMimeData;
class QDragEnterEvent;
class QDropEvent;
class CPageDocument;
class CBrowserView;
class CCsvListView;
class CGridCtrl;
class CEditableView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    tessellan::ProjectRecord& Project() { return m_project; }
    tessellan::FrameState& State() { return m_state; }
    CPageDocument& Document() { return *m_pDoc; }
    // Where messages for the user go. The dialogs keep this reference; it
    // forwards to the sink set last.
    tessellan::MessageSink& Messages() { return m_messages; }
    void SetMessageSink(std::unique_ptr<tessellan::MessageSink> sink) { m_pMessages = std::move(sink); }
    // While one lives, what is said goes in one message box, shown when the
    // outermost group ends, one message after the other: a failure and what
    // it stopped are one box, not two in a row.
    class MessageGroup {
    public:
        explicit MessageGroup(CMainFrame& f) : f_(f) { f_.m_messages.Begin(); }
        ~MessageGroup() { f_.m_messages.End(); }
        MessageGroup(const MessageGroup&) = delete;
        MessageGroup& operator=(const MessageGroup&) = delete;

    private:
        CMainFrame& f_;
    };

    // The command's action (menu item, tool-bar button or accelerator).
    QAction* Command(int id) const { return m_commands.value(id); }
    QComboBox* UrlCombo() const { return m_wndUrlCombo; }
    QToolBar* MainToolBar() const { return m_wndToolBar; }
    QToolBar* UrlBar() const { return m_wndUrlBar; }

    QWidget* ActiveView() const { return m_pActiveView; }
    CBrowserView* BrowserView() const { return m_pBrowserView; }
    CCsvListView* CsvListView() const { return m_pCsvListView; }
    // The grid control of the active view; null while the browser is shown.
    CGridCtrl* ActiveGrid() const;
    // The grid of the CSV list view and its selection, as the designations and
    // Execute read them; an empty grid and no selection before the grid view exists.
    const tessellan::GridReader& CsvGrid() const { return m_csvGrid; }
    const tessellan::Selection& CsvSelection() const { return m_csvSelection; }

    // The address of the support page (a setting), also the first page shown.
    static QString SupportPageAddress();
    // Stored window placement, defaults where absent.
    static tessellan::WindowPlacement ReadPlacement();
    // Shows the window in a start show state (StartShowState).
    void ShowAs(int showState);

    // How long the extraction waits for the page's document.
    void SetPageSourceTimeout(int ms);

    // A command as the menu sends it: ignored while it is disabled.
    void SendCommand(int id);
    // "処理実行": the CSV list, the project settings, then the project update and
    // Execute (cmd::UpdateAndExecute) in the active view.
    void OnExecute();
    // cmd::UpdateAndExecute, handed to the active view.
    void OnUpdateAndExecute();
    // "このページから一日分を実行" (CDayRun).
    void OnExecuteDay();
    CDayRun* DayRun() const { return m_pDayRun.get(); }

    // View switching and the view commands.
    void SwitchView(int nKind);
    void SaveGridToCsvText();
    void FillGridFromCsv(int n);
    void OnViewHtml();
    void OnViewCsvList();
    void OnViewIndex(int n);

    // "開く &URL...": the Open-URL dialog; OK shows the address it holds.
    void OnFileOpenUrl();
    // URL box: Enter in its field, a list entry picked.
    void OnUrlEnter();
    void OnUrlSelEndOk(int index);

    void OnAppAbout();
    void OnSupportPage();

    // Enables and disables the commands from the enable bytes and the active view.
    void UpdateCommandStates();

    // Marks in the CSV list's grid the cells the project uses, from the record
    // and the grid as they are now; no marks while an index output is shown or
    // when "使用セルの色分け" is off.
    void RefreshCellMarks();
    // After Execute: what each index wrote, in the status bar for a while and
    // in the result strip above the grid until the next Execute or until
    // another page is shown (failed: some index stopped with a message).
    void ShowExecuteResult(const std::string& summary, bool failed = false);
    const QString& ExecuteResult() const { return m_strExecuteResult; }
    bool ExecuteResultFailed() const { return m_bExecuteResultFailed; }
    // The browser shows url: a result strip of another page goes.
    void OnPageShown(const QUrl& url);
    // Places a project settings dialog as it opens: where the user left the
    // last one; otherwise beside the window, so that it covers no cell (where
    // the screen is too narrow for both, the window gives way), or on a
    // maximised window beside the grid's used columns, or at the screen's
    // edge where they leave no room. Its title bar is always on the screen.
    void PlaceBeside(QWidget* dialog);
    // A project settings dialog closes: where it stood, for the next opening.
    void NoteSettingsDialogPlace(const QWidget* dialog);
    // The top-left corner of a window's inside (geometry) that keeps its
    // outer frame (frame margins around size) within the screen's available
    // area; where it cannot fit, its top-left corner, title bar first, stays on it.
    static QPoint ClampToScreen(const QRect& avail, const QPoint& inside, const QSize& size, const QMargins& frame);
    // The same on given rectangles (outer frames, screen coordinates): where
    // the window goes and where the dialog's top-left corner.
    struct Beside {
        QRect window;
        QPoint dialog;
    };
    static Beside PlaceBeside(const QRect& screen, const QRect& window, const QSize& dialog);
    // The title: the project's file name, a mark while it has unsaved changes.
    void UpdateTitle();
    // After a project update that found designated cells elsewhere on the page:
    // the summary in the status bar, every line in its tool tip.
    void ShowFollowedCells(const std::string& summary, const std::vector<std::string>& lines);
    // The title of the page in the browser view (code page 932).
    std::string PageTitle() const;
    // The browser shows a new address: the URL box shows it too, unless the
    // user is typing there.
    void ShowPageAddress(const QUrl& url);
    // How long the status bar keeps Execute's result.
    static constexpr int kExecuteResultMs = 10000;

signals:
    // "プロジェクト設定" chosen while view is active.
    void projectSettingsRequested(QWidget* view);

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAction* AddCommand(int id, const QString& text, const QString& prompt = {});
    void CreateMenus();
    void CreateBars();
    void CreateUrlCombo();
    // "表示" → "文字コード", and the status bar's charset line.
    void CreateCharsetMenu(QMenu* view);
    void ShowPageCharset();
    void LoadRecentUrls();
    void SaveRecentUrls();
    void SetUrlList(const std::vector<std::string>& list);
    void SetUrlText(const QString& text);
    void ReadWindowPlacement();
    void WriteWindowPlacement();
    // Connects the document's signals and hands it the page, the grid and the dialogs' parent.
    void ConnectDocument();
    // The view shown, as the edit commands reach it.
    CEditableView* ActiveEditView() const;
    void RouteEdit(int id);
    void UpdateLockPanes();
    void UpdateRecentFileMenu();
    void OnOpenRecentFile(int n);
    // The CSV list view's grid, whichever view is active; null before it exists.
    CGridCtrl* CsvListGrid() const;
    // Whether the active grid holds the CSV list exactly as the main CSV text
    // has it (the text was saved from it when the grid was left).
    bool GridShowsCsvText() const;
    // Opens every local file a drop carries; true when it carried any.
    bool OpenDroppedFiles(const QMimeData* data);

    // The CSV list view's grid and selection, whichever view is active.
    class CsvGridReader : public tessellan::GridReader {
    public:
        explicit CsvGridReader(const CMainFrame& f) : f_(f) {}
        int GetRowCount() const override;
        int GetColumnCount() const override;
        const std::string& GetItemText(int row, int col) const override;

    private:
        const tessellan::Grid* Grid() const;
        const CMainFrame& f_;
        tessellan::Grid empty_;
    };
    class CsvGridSelection : public tessellan::Selection {
    public:
        explicit CsvGridSelection(const CMainFrame& f) : f_(f) {}
        int GetSelectedCount() const override;
        tessellan::CellPos GetPressCell() const override;
        tessellan::CellPos GetReleaseCell() const override;

    private:
        const CMainFrame& f_;
    };

    // Frame state and project record: what every part of the window shares.
    tessellan::FrameState m_state;
    tessellan::ProjectRecord m_project;

    class ForwardingSink : public tessellan::MessageSink {
    public:
        explicit ForwardingSink(CMainFrame& f) : f_(f) {}
        void Show(const std::string& text) override;
        void Begin() { ++depth_; }
        void End();

    private:
        CMainFrame& f_;
        int depth_ = 0;
        std::string pending_;
    };

    ForwardingSink m_messages{*this};
    CsvGridReader m_csvGrid{*this};
    CsvGridSelection m_csvSelection{*this};
    std::unique_ptr<CPageDocument> m_pDoc;
    std::unique_ptr<CDayRun> m_pDayRun;
    std::unique_ptr<tessellan::MessageSink> m_pMessages;
    QHash<int, QAction*> m_commands;
    QToolBar* m_wndToolBar = nullptr;
    QToolBar* m_wndUrlBar = nullptr;
    QComboBox* m_wndUrlCombo = nullptr;
    QLabel* m_wndMessagePane = nullptr;
    QLabel* m_wndCharsetPane = nullptr;
    QLabel* m_wndLockPanes[3] = {};
    QStackedWidget* m_wndViews = nullptr;
    QWidget* m_pActiveView = nullptr;
    CBrowserView* m_pBrowserView = nullptr;
    CCsvListView* m_pCsvListView = nullptr;
    QString m_strExecuteResult;
    bool m_bExecuteResultFailed = false;
    QUrl m_resultPage;  // the page the result strip is about
    // The inside's top-left corner of the last project settings dialog closed.
    std::optional<QPoint> m_settingsDialogAt;
    // The text the grid was filled with last (0 the CSV list, 1..5 an index
    // output); -1 before the first fill.
    int m_nGridText = -1;
};
