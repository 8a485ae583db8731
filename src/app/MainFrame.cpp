#include "MainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWebEnginePage>

#include "AboutDlg.h"
#include "AppEnvironment.h"
#include "AppIcons.h"
#include "CommandIds.h"
#include "ControlIds.h"
#include "GridCtrl.h"
#include "CsvListView.h"
#include "DayRun.h"
#include "LockKeys.h"
#include "MessageBoxSink.h"
#include "OpenAddressDialog.h"
#include "StoredSettings.h"
#include "PageDocument.h"
#include "CharsetReading.h"
#include "BrowserView.h"
#include "QtText.h"
#include "ProjectSettingsHost.h"
#include "output/execute.h"
#include "output/used_cells.h"
#include "project/messages.h"
#include "project/recent_urls.h"
#include "table/csv_grid.h"
#include "project/extract_options.h"

using namespace tessellan;

namespace {

const QString kWindowSection = QStringLiteral("Window_Section");
const QString kRecentSection = QStringLiteral("Recent URL List");
const QString kSupportKey = QStringLiteral("Support_Section/address");
const QString kCellMarksKey = QStringLiteral("View_Section/cell_marks");
constexpr int kRecentFileCount = 4;
// The edit commands the view shown answers for.
constexpr int kEditCommands[] = {cmd::EditUndo, cmd::EditRedo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste};

}  // namespace

// ---- creation -------------------------------------------------------------------

void CMainFrame::ForwardingSink::Show(const std::string& text) {
    if (depth_ == 0) {
        f_.m_pMessages->Show(text);
        return;
    }
    if (!pending_.empty()) pending_ += '\n';
    pending_ += text;
}

void CMainFrame::ForwardingSink::End() {
    if (depth_ == 0 || --depth_ > 0 || pending_.empty()) return;
    std::string text;
    text.swap(pending_);
    f_.m_pMessages->Show(text);
}

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent),
      m_pDoc(std::make_unique<CPageDocument>(m_state, m_project, m_messages)),
      m_pMessages(std::make_unique<MessageBoxSink>(this)) {
    m_pDayRun = std::make_unique<CDayRun>(*this);
    setWindowIcon(MakeAppIcon());
    // The grid's tool tips hold the whole text of cut-off cells: they are
    // wanted most while the settings dialog (a window of its own) is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    CreateMenus();
    CreateBars();
    CreateUrlCombo();
    LoadRecentUrls();
    setWindowTitle(QStringLiteral("Tessellan"));
    ReadWindowPlacement();
    setAcceptDrops(true);

    // The browser view, as the document's first view; the grid view comes on first use.
    m_wndViews = new QStackedWidget(this);
    setCentralWidget(m_wndViews);
    m_pBrowserView = new CBrowserView(*this, m_wndViews);
    m_pBrowserView->setObjectName(QStringLiteral("view_browser"));
    m_wndViews->addWidget(m_pBrowserView);
    m_pActiveView = m_pBrowserView;
    connect(m_pBrowserView, &CBrowserView::editStatesChanged, this, &CMainFrame::UpdateCommandStates);
    connect(m_pBrowserView, &CBrowserView::charsetChanged, this, &CMainFrame::ShowPageCharset);
    ConnectDocument();
    // The first page: the support page.
    m_pDoc->Navigate(FromQ(SupportPageAddress()));
    UpdateCommandStates();
    UpdateLockPanes();
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // The URL box may still report a pick while the window's parts go (its
    // field losing the focus); nothing of the window may answer it then.
    m_wndUrlCombo->disconnect(this);
    m_pDoc->disconnect(this);
    m_pDoc->SetPage(nullptr);
    m_pDoc->SetGrid(nullptr);
    // The views go first, while the state their last signals may touch is still here.
    QWidget* views = m_wndViews;
    m_pActiveView = nullptr;
    m_pBrowserView = nullptr;
    m_pCsvListView = nullptr;
    m_wndViews = nullptr;
    delete views;
}

void CMainFrame::ConnectDocument() {
    CPageDocument* doc = m_pDoc.get();
    doc->SetPage(m_pBrowserView);
    doc->SetGrid(&m_csvGrid);
    doc->SetDialogParent(this);
    connect(doc, &CPageDocument::navigationRequested, this, [this](const QString& address) {
        m_pBrowserView->Navigate(FromQ(address));
        SwitchView(kViewBrowser);
    });
    connect(doc, &CPageDocument::viewRequested, this, &CMainFrame::SwitchView);
    connect(doc, &CPageDocument::csvFileOpened, this, [this] {
        // The grid takes over the file's text: no extraction for it.
        NoteCsvFileTakenOver(m_state);
        OnViewCsvList();
    });
    connect(doc, &CPageDocument::csvTextReplaced, this, [this] { FillGridFromCsv(0); });
    connect(doc, &CPageDocument::projectChanged, this, &CMainFrame::RefreshCellMarks);
    connect(doc, &CPageDocument::titleChanged, this, &CMainFrame::UpdateTitle);
    connect(doc, &CPageDocument::projectFileNoted, this, [this](const QString& path) {
        statusBar()->showMessage(QStringLiteral("プロジェクト: %1").arg(QDir::toNativeSeparators(path)), 5000);
    });
    connect(doc, &CPageDocument::alreadyOpen, this, [this] {
        raise();
        activateWindow();
    });
    connect(doc, &CPageDocument::executed, this,
            [this](const QString& summary, bool failed) { ShowExecuteResult(FromQ(summary), failed); });
    connect(doc, &CPageDocument::commandStatesChanged, this, &CMainFrame::UpdateCommandStates);
    connect(doc, &CPageDocument::recentFilesChanged, this, &CMainFrame::UpdateRecentFileMenu);
    // Another project: each view's settings dialog shows what it stores.
    connect(doc, &CPageDocument::projectReplaced, this, [this] {
        if (m_pBrowserView) m_pBrowserView->ProjectSettings().ProjectReplaced();
        if (m_pCsvListView) m_pCsvListView->ProjectSettings().ProjectReplaced();
    });
}

QAction* CMainFrame::AddCommand(int id, const QString& text, const QString& prompt) {
    auto* a = new QAction(text, this);
    a->setObjectName(ctl::CommandName(id));
    // A prompt is the status-bar text, then after a line break the tool tip.
    const int nl = prompt.indexOf(QLatin1Char('\n'));
    a->setStatusTip(nl < 0 ? prompt : prompt.left(nl));
    if (nl >= 0) a->setToolTip(prompt.mid(nl + 1));
    m_commands.insert(id, a);
    return a;
}

void CMainFrame::CreateMenus() {
    // Commands handled elsewhere in the program start disabled; their owners
    // enable them when they take them over.
    AddCommand(cmd::FileOpenProject, QStringLiteral("開く（プロジェクト）"));
    QAction* open = AddCommand(cmd::FileOpen, QStringLiteral("開く（HTML/CSV）"), QStringLiteral("既存のファイルを開く\n開く"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(cmd::FileOpenUrl, QStringLiteral("開く &URL..."), QStringLiteral("URLを開く"));
    AddCommand(cmd::FileSaveAs, QStringLiteral("名前を付けて保存（プロジェクト）"),
               QStringLiteral("作業中のファイルを新しい名前で保存\n名前をつけて保存"));
    AddCommand(cmd::FileSaveOther, QStringLiteral("名前を付けて保存（その他）"));
    // The recent-file list: four entries; the first shows "最近使ったファイル",
    // disabled, while the list is empty.
    for (int n = 0; n < kRecentFileCount; ++n)
        AddCommand(cmd::FileMru + n, QStringLiteral("最近使ったファイル"), QStringLiteral("指定のファイルを開く"));
    AddCommand(cmd::AppExit, QStringLiteral("アプリケーションの終了(&X)"),
               QStringLiteral("アプリケーションを終了し、ファイルの保存を指示\\終了"));
    QAction* save = AddCommand(cmd::FileSave, QStringLiteral("上書き保存"), QStringLiteral("作業中のファイルを保存\n保存"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* fileNew =
        AddCommand(cmd::FileNew, QStringLiteral("新規プロジェクト"), QStringLiteral("新規にファイルを作成\n新規ファイル"));
    fileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));

    AddCommand(cmd::EditUndo, QStringLiteral("元に戻す\tCtrl+Z(&U)"), QStringLiteral("直前に行った動作を元に戻す\n元に戻す"))
        ->setEnabled(false);
    AddCommand(cmd::EditRedo, QStringLiteral("やり直し\tCtrl+Y(&R)"), QStringLiteral("直前に行った動作を繰り返す\n繰り返す"))
        ->setEnabled(false);
    AddCommand(cmd::EditCut, QStringLiteral("切り取り\tCtrl+X(&T)"),
               QStringLiteral("選択範囲を切り取ってクリップボードに保存\n切り取り"));
    AddCommand(cmd::EditCopy, QStringLiteral("コピー\tCtrl+C(&C)"),
               QStringLiteral("選択範囲をコピーしてクリップボードに保存\nコピー"));
    AddCommand(cmd::EditPaste, QStringLiteral("貼り付け\tCtrl+V(&P)"), QStringLiteral("クリップボードの内容を貼り付け\n貼り付け"));

    AddCommand(cmd::ViewHtml, QStringLiteral("HTMLビュー"));
    // Function keys no other command, the browser or the grid takes.
    AddCommand(cmd::ViewCsvList, QStringLiteral("CSVリストビュー"))->setShortcut(QKeySequence(Qt::Key_F8));
    AddCommand(cmd::ViewFitRows, QStringLiteral("行の高さを自動調整"),
               QStringLiteral("グリッドの行の高さをセルの文字に合わせる"))
        ->setCheckable(true);
    QAction* marks = AddCommand(cmd::ViewCellMarks, QStringLiteral("使用セルの色分け"),
                                QStringLiteral("プロジェクトが使うセルを色で示す"));
    marks->setCheckable(true);
    marks->setChecked(StoredSettings().value(kCellMarksKey, true).toBool());
    for (int i = 0; i < kIndexCount; ++i) AddCommand(cmd::ViewIndex1 + i, ToQ(kIndexNames[i]) + QStringLiteral("出力"));

    // Execute is enabled once the project settings are confirmed or a project opened.
    QAction* execute = AddCommand(cmd::Execute, QStringLiteral("処理実行"), QStringLiteral("処理実行\n処理実行"));
    execute->setEnabled(false);
    execute->setShortcut(QKeySequence(Qt::Key_F9));
    AddCommand(cmd::ExecuteDay, QStringLiteral("このページから一日分を実行"),
               QStringLiteral("このページと、このページからつながる同じ日のレースのページに処理実行\n一日分を実行"))
        ->setEnabled(false);
    AddCommand(cmd::ProjectSettings, QStringLiteral("プロジェクト設定"));
    // cmd::UpdateAndExecute (the project update and Execute) has no menu item; Execute sends it.
    AddCommand(cmd::UpdateAndExecute, QStringLiteral("プロジェクトの更新と処理実行"));

    AddCommand(cmd::AppAbout, QStringLiteral("バージョン情報 Tessellan"),
               QStringLiteral("プログラム情報、バージョン、著作権を表示します。\nバージョン情報"));
    AddCommand(cmd::SupportPage, QStringLiteral("サポートホームページ"));

    AddCommand(cmd::WebBack, QStringLiteral("ウェブ戻る"), QStringLiteral("ウェブブラウザ戻る\nウェブ戻る"));
    AddCommand(cmd::WebForward, QStringLiteral("ウェブ進む"), QStringLiteral("ウェブブラウザ進む\nウェブ進む"));
    AddCommand(cmd::WebRefresh, QStringLiteral("ウェブ更新"), QStringLiteral("ウェブブラウザ更新\nウェブ更新"));

    // Handlers.
    connect(Command(cmd::FileOpenUrl), &QAction::triggered, this, &CMainFrame::OnFileOpenUrl);
    connect(Command(cmd::FileOpen), &QAction::triggered, this, [this] { m_pDoc->OnFileOpen(); });
    connect(Command(cmd::FileOpenProject), &QAction::triggered, this, [this] { m_pDoc->OnFileOpenProject(); });
    connect(Command(cmd::FileNew), &QAction::triggered, this, [this] { m_pDoc->OnFileNew(); });
    connect(Command(cmd::FileSave), &QAction::triggered, this, [this] { m_pDoc->OnFileSave(); });
    connect(Command(cmd::FileSaveAs), &QAction::triggered, this, [this] { m_pDoc->OnFileSaveAs(); });
    connect(Command(cmd::FileSaveOther), &QAction::triggered, this, [this] { m_pDoc->OnFileSaveAsOther(); });
    for (int n = 0; n < kRecentFileCount; ++n)
        connect(Command(cmd::FileMru + n), &QAction::triggered, this, [this, n] { OnOpenRecentFile(n); });
    connect(Command(cmd::Execute), &QAction::triggered, this, &CMainFrame::OnExecute);
    connect(Command(cmd::UpdateAndExecute), &QAction::triggered, this, &CMainFrame::OnUpdateAndExecute);
    connect(Command(cmd::ExecuteDay), &QAction::triggered, this, &CMainFrame::OnExecuteDay);
    connect(Command(cmd::AppExit), &QAction::triggered, this, &QWidget::close);
    for (int id : kEditCommands)
        if (QAction* a = Command(id)) connect(a, &QAction::triggered, this, [this, id] { RouteEdit(id); });
    connect(Command(cmd::ViewHtml), &QAction::triggered, this, &CMainFrame::OnViewHtml);
    connect(Command(cmd::ViewCsvList), &QAction::triggered, this, &CMainFrame::OnViewCsvList);
    connect(Command(cmd::ViewFitRows), &QAction::toggled, this, [this](bool on) {
        if (m_pCsvListView) m_pCsvListView->SetFitRowHeights(on);
    });
    connect(Command(cmd::ViewCellMarks), &QAction::toggled, this, [this](bool on) {
        StoredSettings().setValue(kCellMarksKey, on);
        RefreshCellMarks();
    });
    for (int n = 1; n <= kIndexCount; ++n)
        connect(Command(cmd::ViewIndex1 + n - 1), &QAction::triggered, this, [this, n] { OnViewIndex(n); });
    connect(Command(cmd::ProjectSettings), &QAction::triggered, this, [this] {
        if (m_pActiveView == m_pBrowserView) m_pBrowserView->OnProjectSettings();
        else if (m_pActiveView && m_pActiveView == m_pCsvListView) m_pCsvListView->OnProjectSettings();
    });
    connect(Command(cmd::AppAbout), &QAction::triggered, this, &CMainFrame::OnAppAbout);
    connect(Command(cmd::SupportPage), &QAction::triggered, this, &CMainFrame::OnSupportPage);
    connect(Command(cmd::WebBack), &QAction::triggered, this, [this] { m_pBrowserView->OnWebBack(); });
    connect(Command(cmd::WebForward), &QAction::triggered, this, [this] { m_pBrowserView->OnWebForward(); });
    connect(Command(cmd::WebRefresh), &QAction::triggered, this, [this] {
        m_pBrowserView->OnWebRefresh();
        UpdateCommandStates();
    });
    for (QAction* a : {Command(cmd::FileOpen), Command(cmd::FileSave), Command(cmd::FileNew), Command(cmd::ViewCsvList),
                       Command(cmd::Execute)})
        addAction(a);
    UpdateRecentFileMenu();

    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(Command(cmd::FileNew));
    QMenu* openMenu = file->addMenu(QStringLiteral("開く(&O)..."));
    openMenu->addAction(Command(cmd::FileOpenProject));
    openMenu->addAction(Command(cmd::FileOpen));
    file->addAction(Command(cmd::FileOpenUrl));
    file->addAction(Command(cmd::FileSave));
    QMenu* saveMenu = file->addMenu(QStringLiteral("保存(&S)..."));
    saveMenu->addAction(Command(cmd::FileSaveAs));
    saveMenu->addAction(Command(cmd::FileSaveOther));
    file->addSeparator();
    for (int n = 0; n < kRecentFileCount; ++n) file->addAction(Command(cmd::FileMru + n));
    file->addSeparator();
    file->addAction(Command(cmd::AppExit));

    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    edit->addAction(Command(cmd::EditUndo));
    edit->addAction(Command(cmd::EditRedo));
    edit->addSeparator();
    edit->addAction(Command(cmd::EditCut));
    edit->addAction(Command(cmd::EditCopy));
    edit->addAction(Command(cmd::EditPaste));

    QMenu* view = bar->addMenu(QStringLiteral("表示(&V)"));
    view->setObjectName(QStringLiteral("menu_view"));
    // Bar toggles are added once the bars exist (CreateBars).
    view->addSeparator();
    view->addAction(Command(cmd::ViewHtml));
    view->addAction(Command(cmd::ViewCsvList));
    view->addSeparator();
    for (int n = 1; n <= kIndexCount; ++n) view->addAction(Command(cmd::ViewIndex1 + n - 1));
    // Our own view settings of the grid, after the menu's own items.
    view->addSeparator();
    view->addAction(Command(cmd::ViewFitRows));
    view->addAction(Command(cmd::ViewCellMarks));
    CreateCharsetMenu(view);

    QMenu* run = bar->addMenu(QStringLiteral("処理"));
    run->addAction(Command(cmd::Execute));
    run->addAction(Command(cmd::ExecuteDay));
    run->addSeparator();
    run->addAction(Command(cmd::ProjectSettings));

    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->addAction(Command(cmd::AppAbout));
    help->addAction(Command(cmd::SupportPage));

    for (QMenu* m : {file, edit, view, run, help})
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
}

void CMainFrame::CreateBars() {
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(ctl::ToolBarName(ctl::MainToolBar));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setMovable(true);
    const struct {
        int id;
        ButtonImage image;
    } buttons[] = {{cmd::FileOpen, ButtonImage::Open},      {0, ButtonImage::Open},
                   {cmd::FileSave, ButtonImage::Save},      {0, ButtonImage::Open},
                   {cmd::EditCut, ButtonImage::Cut},        {cmd::EditCopy, ButtonImage::Copy},
                   {cmd::EditPaste, ButtonImage::Paste},    {0, ButtonImage::Open},
                   {cmd::AppAbout, ButtonImage::About},     {0, ButtonImage::Open},
                   {cmd::WebBack, ButtonImage::Back},       {cmd::WebForward, ButtonImage::Forward},
                   {cmd::WebRefresh, ButtonImage::Refresh}, {0, ButtonImage::Open},
                   {cmd::Execute, ButtonImage::Execute},    {cmd::ExecuteDay, ButtonImage::ExecuteDay}};
    for (const auto& b : buttons) {
        if (b.id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* a = Command(b.id);
        a->setIcon(MakeButtonIcon(b.image));
        m_wndToolBar->addAction(a);
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    // The URL bar starts a new row under the main tool bar.
    addToolBarBreak(Qt::TopToolBarArea);
    m_wndUrlBar = new QToolBar(QStringLiteral("URL"), this);
    m_wndUrlBar->setObjectName(ctl::ToolBarName(ctl::UrlBar));
    m_wndUrlBar->addWidget(new QLabel(QStringLiteral(" URL "), m_wndUrlBar));
    addToolBar(Qt::TopToolBarArea, m_wndUrlBar);

    QAction* toggleToolBar = m_wndToolBar->toggleViewAction();
    toggleToolBar->setText(QStringLiteral("ツール バー(&T)"));
    toggleToolBar->setObjectName(ctl::CommandName(cmd::ViewToolBar));
    toggleToolBar->setStatusTip(QStringLiteral("ツール バーの 表示/非表示"));
    m_commands.insert(cmd::ViewToolBar, toggleToolBar);
    QAction* toggleStatus = AddCommand(cmd::ViewStatusBar, QStringLiteral("ステータス バー(&S)"),
                                       QStringLiteral("ステータス バーの 表示/非表示\nステータス バーの表示切り替え"));
    toggleStatus->setCheckable(true);
    toggleStatus->setChecked(true);
    connect(toggleStatus, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("menu_view"));
    QAction* first = view->actions().value(0);
    view->insertAction(first, toggleToolBar);
    view->insertAction(first, toggleStatus);

    // Status bar: the message pane ("レディ" when idle), then CAP, NUM, SCRL.
    m_wndMessagePane = new QLabel(QStringLiteral("レディ"), this);
    m_wndMessagePane->setObjectName(QStringLiteral("pane_message"));
    statusBar()->addWidget(m_wndMessagePane, 1);
    // The charset the page shown was read in (ShowPageCharset).
    m_wndCharsetPane = new QLabel(this);
    m_wndCharsetPane->setObjectName(QStringLiteral("pane_charset"));
    statusBar()->addPermanentWidget(m_wndCharsetPane);
    const QString names[3] = {QStringLiteral("CAP"), QStringLiteral("NUM"), QStringLiteral("SCRL")};
    const int lockPanes[3] = {ctl::PaneCaps, ctl::PaneNum, ctl::PaneScroll};
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(this);
        pane->setObjectName(ctl::PaneName(lockPanes[i]));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(names[i]) + 12);
        pane->setProperty("indicator", names[i]);
        statusBar()->addPermanentWidget(pane);
        m_wndLockPanes[i] = pane;
    }
}

void CMainFrame::CreateCharsetMenu(QMenu* view) {
    QMenu* charset = view->addMenu(QStringLiteral("文字コード"));
    charset->setObjectName(QStringLiteral("menu_charset"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    const struct {
        int id;
        const char* label;  // "" for 自動
    } items[] = {{cmd::ViewCharsetAuto, ""},
                 {cmd::ViewCharsetSjis, "Shift_JIS"},
                 {cmd::ViewCharsetEuc, "EUC-JP"},
                 {cmd::ViewCharsetUtf8, "UTF-8"}};
    for (const auto& item : items) {
        const QString label = QString::fromLatin1(item.label);
        QAction* a = AddCommand(item.id, label.isEmpty() ? QStringLiteral("自動") : label,
                                label.isEmpty() ? QStringLiteral("ページを、そのバイトの文字コードで読む")
                                                : QStringLiteral("表示中のページを %1 として読み直す").arg(label));
        a->setCheckable(true);
        a->setChecked(label.isEmpty());
        a->setProperty("charset", label);
        group->addAction(a);
        charset->addAction(a);
        connect(a, &QAction::triggered, this, [this, label] {
            // The page shown is read again; the next page starts with 自動.
            const CharsetReading& r = m_pBrowserView->Reading();
            const QString now = r.forced ? r.charset : QString();
            if (label != now) m_pBrowserView->ReadAs(label);
        });
    }
}

void CMainFrame::ShowPageCharset() {
    m_wndCharsetPane->setText(m_pBrowserView->CharsetStatus());
    m_wndCharsetPane->setVisible(!m_pBrowserView->CharsetStatus().isEmpty());
    // The choice holds for the page it was made for; files only (the bytes of a
    // web page are the browser's).
    const CharsetReading& r = m_pBrowserView->Reading();
    const QString chosen = r.forced ? r.charset : QString();
    for (int id : {cmd::ViewCharsetAuto, cmd::ViewCharsetSjis, cmd::ViewCharsetEuc, cmd::ViewCharsetUtf8}) {
        QAction* a = Command(id);
        a->setChecked(a->property("charset").toString() == chosen);
        a->setEnabled(id == cmd::ViewCharsetAuto || r.url.isLocalFile());
    }
}

void CMainFrame::CreateUrlCombo() {
    m_wndUrlCombo = new QComboBox(m_wndUrlBar);
    m_wndUrlCombo->setObjectName(ctl::ComboName(cmd::UrlCombo));
    m_wndUrlCombo->setEditable(true);
    m_wndUrlCombo->setInsertPolicy(QComboBox::NoInsert);
    m_wndUrlCombo->setDuplicatesEnabled(true);
    m_wndUrlCombo->setCompleter(nullptr);
    m_wndUrlCombo->setFixedWidth(500);
    m_wndUrlCombo->setFont(m_wndToolBar->font());
    m_wndUrlCombo->setMaxVisibleItems(kRecentUrlMax);
    m_wndUrlBar->addWidget(m_wndUrlCombo);
    // Enter is taken before the combo box sees it, so that it never counts as
    // picking a list entry. Keys typed by the user go to the combo box (its
    // field hands focus to it) and reach the field only through the combo box,
    // which passes them on past any filter; so both are watched (the combo box
    // by the window's application-wide filter).
    m_wndUrlCombo->lineEdit()->installEventFilter(this);
    connect(m_wndUrlCombo, qOverload<int>(&QComboBox::activated), this, &CMainFrame::OnUrlSelEndOk);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
    if (m_wndUrlCombo && (watched == m_wndUrlCombo || watched == m_wndUrlCombo->lineEdit()) &&
        e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnUrlEnter();
            return true;
        }
    }
    if (e->type() == QEvent::KeyRelease || e->type() == QEvent::WindowActivate) UpdateLockPanes();
    // Files dropped anywhere on the window open as documents; the browser and
    // the grid never take them for themselves.
    if ((e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove || e->type() == QEvent::Drop) &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        auto* drop = static_cast<QDropEvent*>(e);
        const QMimeData* data = drop->mimeData();
        const QList<QUrl> urls = data && data->hasUrls() ? data->urls() : QList<QUrl>();
        const bool files = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& u) { return u.isLocalFile(); });
        if (files) {
            if (e->type() == QEvent::Drop) {
                drop->acceptProposedAction();
                // Opened after the drop has finished, as the shell's message would.
                QTimer::singleShot(0, this, [this, urls] {
                    auto data = std::make_unique<QMimeData>();
                    data->setUrls(urls);
                    OpenDroppedFiles(data.get());
                });
            } else {
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void CMainFrame::UpdateLockPanes() {
    const LockKeyState s = ReadLockKeys();
    const bool on[3] = {s.caps, s.num, s.scroll};
    for (int i = 0; i < 3; ++i)
        m_wndLockPanes[i]->setText(s.known && on[i] ? m_wndLockPanes[i]->property("indicator").toString() : QString());
}

// ---- settings ------------------------------------------------------------------

QString CMainFrame::SupportPageAddress() {
    const QString fallback = QUrl::fromLocalFile(SupportPageFile(QCoreApplication::applicationDirPath())).toString();
    return StoredSettings().value(kSupportKey, fallback).toString();
}

WindowPlacement CMainFrame::ReadPlacement() {
    StoredSettings p;
    p.beginGroup(kWindowSection);
    WindowPlacement w;
    w.left = p.value(QStringLiteral("left"), w.left).toInt();
    w.top = p.value(QStringLiteral("top"), w.top).toInt();
    w.right = p.value(QStringLiteral("right"), w.right).toInt();
    w.bottom = p.value(QStringLiteral("bottom"), w.bottom).toInt();
    w.show = p.value(QStringLiteral("show"), w.show).toInt();
    return w;
}

void CMainFrame::ReadWindowPlacement() {
    const WindowPlacement w = ReadPlacement();
    // The stored values are corners.
    setGeometry(QRect(w.left, w.top, w.right - w.left, w.bottom - w.top));
}

void CMainFrame::WriteWindowPlacement() {
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int show = isMinimized() ? kShowMinimized : isMaximized() ? kShowMaximized : kShowNormal;
    StoredSettings p;
    p.beginGroup(kWindowSection);
    p.setValue(QStringLiteral("left"), r.x());
    p.setValue(QStringLiteral("top"), r.y());
    p.setValue(QStringLiteral("right"), r.x() + r.width());
    p.setValue(QStringLiteral("bottom"), r.y() + r.height());
    p.setValue(QStringLiteral("show"), show);
}

void CMainFrame::ShowAs(int showState) {
    switch (showState) {
        case kShowMaximized: showMaximized(); break;
        case kShowMinimized: showMinimized(); break;
        default: show(); break;
    }
}

void CMainFrame::LoadRecentUrls() {
    StoredSettings p;
    p.beginGroup(kRecentSection);
    std::vector<std::optional<std::string>> stored;
    for (int i = 0; i < kRecentUrlMax; ++i) {
        const QString key = QString::number(i);
        if (p.contains(key)) stored.push_back(FromQ(p.value(key).toString()));
        else stored.push_back(std::nullopt);
    }
    SetUrlList(tessellan::LoadRecentUrls(stored));
    if (m_wndUrlCombo->count() > 0) m_wndUrlCombo->setCurrentIndex(0);
}

void CMainFrame::SaveRecentUrls() {
    StoredSettings p;
    p.beginGroup(kRecentSection);
    for (int i = 0; i < m_wndUrlCombo->count(); ++i) p.setValue(QString::number(i), m_wndUrlCombo->itemText(i));
}

void CMainFrame::SetUrlList(const std::vector<std::string>& list) {
    const QString edit = m_wndUrlCombo->currentText();
    {
        const QSignalBlocker block(m_wndUrlCombo);
        m_wndUrlCombo->clear();
        for (const auto& url : list) m_wndUrlCombo->addItem(ToQ(url));
    }
    SetUrlText(edit);
}

void CMainFrame::SetUrlText(const QString& text) {
    // The entry holding the text becomes the current one: the combo box takes
    // a field that differs from its current entry, when the field loses the
    // focus, for a pick of the entry it matches, which would load the page
    // shown once more.
    const QSignalBlocker block(m_wndUrlCombo);
    m_wndUrlCombo->setCurrentIndex(m_wndUrlCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_wndUrlCombo->setEditText(text);
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // Unsaved changes of the project are asked about; Cancel keeps the window.
    if (!m_pDoc->MayDiscardProject()) {
        e->ignore();
        return;
    }
    // The placement and the recent addresses outlive the window.
    WriteWindowPlacement();
    SaveRecentUrls();
    QMainWindow::closeEvent(e);
}

// ---- URL box -------------------------------------------------------------------

void CMainFrame::OnFileOpenUrl() {
    COpenAddressDialog dlg(*this, this);
    if (dlg.exec() == QDialog::Accepted) m_pDoc->Navigate(dlg.Url());
}

void CMainFrame::OnUrlEnter() {
    const QString typed = m_wndUrlCombo->currentText();
    m_pDoc->Navigate(FromQ(typed));

    std::vector<std::string> list;
    for (int i = 0; i < m_wndUrlCombo->count(); ++i) list.push_back(FromQ(m_wndUrlCombo->itemText(i)));
    if (AddTypedUrl(list, FromQ(typed))) SetUrlList(list);
    // Entered, no longer being typed: the page's address replaces the text
    // once it arrives, so that the box shows a page in one form (a file as
    // its file:/// address) however it was typed.
    m_wndUrlCombo->lineEdit()->setModified(false);
}

void CMainFrame::OnUrlSelEndOk(int index) {
    if (index < 0 || index >= m_wndUrlCombo->count()) return;
    m_pDoc->Navigate(FromQ(m_wndUrlCombo->itemText(index)));
}

// ---- views ---------------------------------------------------------------------

CGridCtrl* CMainFrame::ActiveGrid() const {
    return m_pCsvListView && m_pActiveView == m_pCsvListView ? CsvListGrid() : nullptr;
}

CGridCtrl* CMainFrame::CsvListGrid() const { return m_pCsvListView ? m_pCsvListView->Grid() : nullptr; }

void CMainFrame::SwitchView(int nKind) {
    const bool isBrowser = m_pActiveView == m_pBrowserView;
    const bool wantBrowser = nKind == kViewBrowser;
    if (isBrowser != wantBrowser) {
        QWidget* view = wantBrowser ? static_cast<QWidget*>(m_pBrowserView) : m_pCsvListView;
        if (!view) {
            // At most one view of each kind: the grid view is made once.
            m_pCsvListView = new CCsvListView(*this, m_wndViews);
            m_pCsvListView->setObjectName(QStringLiteral("view_grid"));
            m_wndViews->addWidget(m_pCsvListView);
            m_pCsvListView->OnInitialUpdate();
            view = m_pCsvListView;
        }
        m_pActiveView = view;
        m_wndViews->setCurrentWidget(view);
    }
    if (nKind == kViewBrowser) NoteBrowserShown(m_state);
    UpdateCommandStates();
}

void CMainFrame::SaveGridToCsvText() {
    if (CGridCtrl* grid = ActiveGrid()) StoreCsvText(m_state, tessellan::SaveGridToCsvText(grid->GetGrid()));
}

void CMainFrame::FillGridFromCsv(int n) {
    CGridCtrl* grid = ActiveGrid();
    if (!grid) return;
    grid->BeginFill();
    tessellan::FillGridFromCsv(grid->GetGrid(), CsvTextByNumber(m_state, n));
    grid->EndFill();
    m_nGridText = n;
    RefreshCellMarks();
}

bool CMainFrame::GridShowsCsvText() const {
    const CGridCtrl* grid = ActiveGrid();
    return grid && m_nGridText == 0 && tessellan::SaveGridToCsvText(grid->GetGrid()) == m_state.m_strCsvText;
}

void CMainFrame::RefreshCellMarks() {
    const CGridCtrl* grid = CsvListGrid();
    if (!grid) return;
    std::vector<UsedCell> cells;
    if (Command(cmd::ViewCellMarks)->isChecked() && m_state.m_nViewMode == kModeCsvList)
        cells = UsedCells(m_project, grid->GetGrid());
    m_pCsvListView->ShowCellMarks(cells);
}

void CMainFrame::ShowExecuteResult(const std::string& summary, bool failed) {
    if (summary.empty()) statusBar()->clearMessage();
    else statusBar()->showMessage(ToQ(summary), kExecuteResultMs);
    // The status bar's text gives way to every status tip the pointer passes;
    // the strip keeps the result in sight.
    m_strExecuteResult = ToQ(summary);
    m_bExecuteResultFailed = failed;
    m_resultPage = m_pBrowserView->url();
    if (m_pCsvListView) m_pCsvListView->ShowExecuteResult(m_strExecuteResult, failed);
}

void CMainFrame::OnPageShown(const QUrl& url) {
    if (m_strExecuteResult.isEmpty() || url == m_resultPage) return;
    m_strExecuteResult.clear();
    m_bExecuteResultFailed = false;
    if (m_pCsvListView) m_pCsvListView->ShowExecuteResult(QString(), false);
}

void CMainFrame::UpdateTitle() { setWindowTitle(m_pDoc->Title()); }

void CMainFrame::ShowFollowedCells(const std::string& summary, const std::vector<std::string>& lines) {
    QStringList all;
    for (const std::string& line : lines) all << ToQ(line);
    statusBar()->setToolTip(all.join(QLatin1Char('\n')));
    if (!summary.empty()) statusBar()->showMessage(ToQ(summary), kExecuteResultMs);
}

std::string CMainFrame::PageTitle() const { return m_pDoc->PageTitle(); }

void CMainFrame::ShowPageAddress(const QUrl& url) {
    QLineEdit* edit = m_wndUrlCombo->lineEdit();
    if (edit->hasFocus() && edit->isModified()) return;
    SetUrlText(url.toString());
}

void CMainFrame::SetPageSourceTimeout(int ms) { m_pDoc->SetPageSourceTimeout(ms); }

void CMainFrame::OnViewCsvList() {
    // A CSV file's text just taken over is a new text for the grid.
    bool newText = m_state.m_bCsvFileLoaded == 1;
    const std::string location = m_pBrowserView->CurrentLocation();
    if (BeginCsvList(m_state, m_project, location)) {
        m_pDoc->ExtractPage();
        NoteExtracted(m_state, location);
        newText = true;
    }
    EndCsvList(m_state);
    SwitchView(kViewGrid);
    // The CSV list shown again as the grid left it keeps its cells, their
    // edited marks and the steps of undo; a new text fills the grid anew.
    if (newText || !GridShowsCsvText()) FillGridFromCsv(0);
    else RefreshCellMarks();
    UpdateCommandStates();
}

void CMainFrame::OnViewHtml() {
    if (BeginHtmlView(m_state, m_project)) SaveGridToCsvText();
    SwitchView(kViewBrowser);
    UpdateCommandStates();
}

void CMainFrame::OnViewIndex(int n) {
    if (n < 1 || n > kIndexCount) return;
    if (BeginIndexView(m_state, m_project, n)) SaveGridToCsvText();
    SwitchView(kViewGrid);
    FillGridFromCsv(n);
    UpdateCommandStates();
}

// ---- commands ------------------------------------------------------------------

CEditableView* CMainFrame::ActiveEditView() const {
    if (!m_pActiveView) return nullptr;
    if (m_pActiveView == m_pBrowserView) return m_pBrowserView;
    if (m_pActiveView == m_pCsvListView) return m_pCsvListView;
    return nullptr;
}

void CMainFrame::RouteEdit(int id) {
    // The view shown answers for its own edit commands.
    if (CEditableView* view = ActiveEditView(); view && view->CanEdit(id)) view->OnEdit(id);
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
    Command(cmd::ViewHtml)->setEnabled(m_state.m_bEnableHtmlView != 0);
    Command(cmd::Execute)->setEnabled(m_pDoc && m_pDoc->CanExecute());
    Command(cmd::ExecuteDay)->setEnabled(m_pDoc && m_pDoc->CanExecute() && !(m_pDayRun && m_pDayRun->Dialog()));
    Command(cmd::ViewCsvList)->setEnabled(m_state.m_bEnableCsvView != 0);
    Command(cmd::ViewFitRows)->setEnabled(ActiveGrid() != nullptr);
    for (int i = 0; i < kIndexCount; ++i) Command(cmd::ViewIndex1 + i)->setEnabled(m_state.m_bEnableIndexView[i] != 0);

    // The browser's commands answer only while the browser view is active.
    const bool browser = m_pBrowserView && m_pActiveView == m_pBrowserView;
    Command(cmd::WebBack)->setEnabled(browser && m_pBrowserView->CanGoBack());
    Command(cmd::WebForward)->setEnabled(browser && m_pBrowserView->CanGoForward());
    Command(cmd::WebRefresh)->setEnabled(browser && m_pBrowserView->CanRefresh());

    const CEditableView* view = ActiveEditView();
    for (int id : kEditCommands)
        if (QAction* a = Command(id)) a->setEnabled(view && view->CanEdit(id));
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

namespace {

// Whether the desktop would open HTML files with this program (the package
// offers it for them), which would only open a second window of it.
bool DesktopOpensHtmlWithUs() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!query.waitForFinished(2000)) return false;
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed() == QStringLiteral("tessellan.desktop");
}

}  // namespace

void CMainFrame::OnSupportPage() {
    const QUrl url = QUrl::fromUserInput(SupportPageAddress());
    // The guide is a local page: where the desktop has no browser for it, or
    // would hand it back to this program, it opens in the window's own browser.
    if (url.isLocalFile() && (DesktopOpensHtmlWithUs() || !QDesktopServices::openUrl(url))) {
        m_pDoc->Navigate(FromQ(url.toString()));
        return;
    }
    if (!url.isLocalFile() && !QDesktopServices::openUrl(url)) m_pMessages->Show("ウェブ起動ができません.");
}

// ---- the settings dialog beside the window ------------------------------------

CMainFrame::Beside CMainFrame::PlaceBeside(const QRect& screen, const QRect& window, const QSize& dialog) {
    constexpr int kGap = 4;
    // The narrowest window that still shows a useful part of the grid.
    constexpr int kMinWindowWidth = 480;
    Beside out{window, {}};
    const int top = std::clamp(window.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - dialog.height()));
    if (window.right() + kGap + dialog.width() <= screen.right()) {
        out.dialog = QPoint(window.right() + kGap + 1, top);
        return out;
    }
    // No room on the right: the window moves left and, if need be, narrows.
    const int width = std::min(window.width(), screen.width() - dialog.width() - kGap);
    if (width >= kMinWindowWidth) {
        out.window.setWidth(width);
        out.window.moveLeft(std::max(screen.left(), std::min(window.left(), screen.right() + 1 - dialog.width() - kGap - width)));
        out.dialog = QPoint(out.window.right() + kGap + 1, top);
        return out;
    }
    // A screen too narrow for both: the dialog at its right edge.
    out.dialog = QPoint(std::max(screen.left(), screen.right() + 1 - dialog.width()), top);
    return out;
}

namespace {

// The frame a window manager puts around a window: as it stands once the
// window is framed; before, the title bar it will add above the inside.
QMargins FrameMargins(const QWidget* w) {
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    if (outer != inner)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    const int title = std::max(w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w),
                               2 * w->fontMetrics().height());
    return QMargins(0, title, 0, 0);
}

}  // namespace

QPoint CMainFrame::ClampToScreen(const QRect& avail, const QPoint& inside, const QSize& size, const QMargins& frame) {
    const QSize outer = size.grownBy(frame);
    // Right and bottom edges first, so that the left and top edges (the title
    // bar) win where the window is larger than the screen.
    int left = std::min(inside.x() - frame.left(), avail.right() + 1 - outer.width());
    int top = std::min(inside.y() - frame.top(), avail.bottom() + 1 - outer.height());
    left = std::max(left, avail.left());
    top = std::max(top, avail.top());
    return QPoint(left + frame.left(), top + frame.top());
}

void CMainFrame::PlaceBeside(QWidget* dialog) {
    const QScreen* s = screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    const QMargins frame = FrameMargins(dialog);
    const QSize size = dialog->size();
    const QSize outer = size.grownBy(frame);
    auto put = [&](QPoint frameTopLeft) {
        const QPoint inside = ClampToScreen(avail, frameTopLeft + QPoint(frame.left(), frame.top()), size, frame);
        dialog->setGeometry(QRect(inside, size));
    };
    if (m_settingsDialogAt) {
        // Where the user left it, as far as it is still on the screen.
        const QPoint inside = ClampToScreen(avail, *m_settingsDialogAt, size, frame);
        dialog->setGeometry(QRect(inside, size));
        return;
    }
    if (isMaximized() || isFullScreen()) {
        // The window keeps its size: the dialog goes right of the grid's used
        // columns, or at the screen's right edge where they leave no room.
        constexpr int kGap = 4;
        int left = avail.right() + 1 - outer.width();
        int top = avail.top();
        if (const CGridCtrl* grid = ActiveGrid()) {
            const QWidget* port = grid->viewport();
            const int columns = grid->GetGrid().GetColumnCount();
            int right = 0;
            if (columns > 0) {
                const int last = std::min(columns, grid->model()->columnCount()) - 1;
                if (last >= 0) right = grid->columnViewportPosition(last) + grid->columnWidth(last);
            }
            right = std::clamp(right, 0, port->width());
            const QPoint used = port->mapToGlobal(QPoint(right, 0));
            if (used.x() + kGap + outer.width() <= avail.right() + 1) left = used.x() + kGap;
            top = std::max(avail.top(), used.y());
        }
        put(QPoint(left, top));
        return;
    }
    const QRect window = frameGeometry();
    const Beside b = PlaceBeside(avail, window, outer);
    if (b.window != window) {
        // Geometry is the inside of the frame: the decorations keep their size.
        const QMargins deco(geometry().left() - window.left(), geometry().top() - window.top(),
                            window.right() - geometry().right(), window.bottom() - geometry().bottom());
        setGeometry(b.window.marginsRemoved(deco));
    }
    put(b.dialog);
}

void CMainFrame::NoteSettingsDialogPlace(const QWidget* dialog) {
    if (dialog && dialog->isVisible()) m_settingsDialogAt = dialog->geometry().topLeft();
}

// ---- Execute -------------------------------------------------------------------

void CMainFrame::SendCommand(int id) {
    UpdateCommandStates();
    QAction* a = Command(id);
    if (a && a->isEnabled()) a->trigger();
}

void CMainFrame::OnExecute() {
    // A project nobody designated has nothing to run: say so plainly instead
    // of letting the designations fail on cells nobody chose.
    if (!HasDesignatedIndex(m_project)) {
        m_pMessages->Show(kMsgNothingDesignated);
        return;
    }
    // One run, one box: an update that fails says why and that it stopped Execute together.
    const MessageGroup oneBox(*this);
    SendCommand(cmd::ViewCsvList);
    SendCommand(cmd::ProjectSettings);
    SendCommand(cmd::UpdateAndExecute);
}

void CMainFrame::OnExecuteDay() {
    if (!HasDesignatedIndex(m_project)) {
        m_pMessages->Show(kMsgNothingDesignated);
        return;
    }
    if (m_pDayRun->Dialog()) return;  // a day is being run
    m_pDayRun->Run();
    UpdateCommandStates();
}

void CMainFrame::OnUpdateAndExecute() {
    const MessageGroup oneBox(*this);
    if (m_pActiveView && m_pActiveView == m_pCsvListView) m_pCsvListView->OnUpdateAndExecute();
    else if (m_pActiveView == m_pBrowserView) m_pBrowserView->OnUpdateAndExecute();
    UpdateCommandStates();
}

// ---- the CSV list's grid for the designations and Execute ----------------------

const Grid* CMainFrame::CsvGridReader::Grid() const {
    const CGridCtrl* grid = f_.CsvListGrid();
    return grid ? &grid->GetGrid() : nullptr;
}
int CMainFrame::CsvGridReader::GetRowCount() const { return Grid() ? Grid()->GetRowCount() : 0; }
int CMainFrame::CsvGridReader::GetColumnCount() const { return Grid() ? Grid()->GetColumnCount() : 0; }
const std::string& CMainFrame::CsvGridReader::GetItemText(int row, int col) const {
    return Grid() ? Grid()->GetItemText(row, col) : empty_.GetItemText(row, col);
}

int CMainFrame::CsvGridSelection::GetSelectedCount() const {
    const CGridCtrl* grid = f_.CsvListGrid();
    return grid ? grid->GetSelectedCount() : 0;
}
CellPos CMainFrame::CsvGridSelection::GetPressCell() const {
    const CGridCtrl* grid = f_.CsvListGrid();
    return grid ? grid->GetPressCell() : CellPos{};
}
CellPos CMainFrame::CsvGridSelection::GetReleaseCell() const {
    const CGridCtrl* grid = f_.CsvListGrid();
    return grid ? grid->GetReleaseCell() : CellPos{};
}

// ---- recent files and dropped files --------------------------------------------

void CMainFrame::UpdateRecentFileMenu() {
    const QStringList& files = m_pDoc->RecentFiles();
    for (int n = 0; n < kRecentFileCount; ++n) {
        QAction* a = Command(cmd::FileMru + n);
        if (n < files.size()) {
            a->setText(QStringLiteral("&%1 %2").arg(n + 1).arg(QDir::toNativeSeparators(files[n])));
            a->setVisible(true);
            a->setEnabled(true);
        } else {
            a->setText(QStringLiteral("最近使ったファイル"));
            a->setVisible(n == 0);
            a->setEnabled(false);
        }
    }
}

void CMainFrame::OnOpenRecentFile(int n) {
    const QStringList& files = m_pDoc->RecentFiles();
    if (n < 0 || n >= files.size()) return;
    // An entry that no longer opens leaves the list.
    const QString path = files[n];
    if (!m_pDoc->OpenDocumentFile(path) && !m_pDoc->OpenCancelled()) m_pDoc->RemoveRecentFile(path);
}

bool CMainFrame::OpenDroppedFiles(const QMimeData* data) {
    bool any = false;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        any = true;
        m_pDoc->OpenDocumentFile(url.toLocalFile());
    }
    return any;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
    if (OpenDroppedFiles(e->mimeData())) e->acceptProposedAction();
}
