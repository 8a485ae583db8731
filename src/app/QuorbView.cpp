/*
 * Shows web pages and keeps the frame's state in step with the browser. Navigation starts from the
 * address in that state: OnUpdate loads it when a navigation is pending, OnInitialUpdate when the
 * document is an HTML file. Both then switch to this view, note the start and refresh the
 * commands. When the browser's address changes, OnNavigateComplete2 reports it back to the frame.
 */
#include "QuorbView.h"

#include <QWebEnginePage>
#include <memory>

#include "BrowserPage.h"
#include "MainFrame.h"
#include "TextConv.h"
#include "ViewPsetHost.h"

using namespace tessellan;

CQuorbView::CQuorbView(CMainFrame& frame, QWidget* parent) : QWebEngineView(parent), frame_(frame) {
    m_pDlgPset = std::make_unique<ViewDialogPset>(frame, *this);
    connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl& url) { OnNavigateComplete2(url.toString()); });
    connect(this, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loading_ = false;
        emit pageLoaded(ok);
    });
}

void CQuorbView::OnInitialUpdate() {
    FrameState& st = frame_.State();
    OnUpdate();
    // Cleared here even when OnUpdate returned early on an empty address, so that an old request
    // cannot fire once an address is filled in.
    st.m_bNavigatePending = 0;
    const std::string& type = frame_.Project().m_strDocType;
    if (st.m_strCurrentUrl.empty() || (type != "htm" && type != "html")) return;
    Navigate(st.m_strCurrentUrl);
    // No switch is made while the frame has no active view.
    if (frame_.ActiveView()) frame_.SwitchView(kViewBrowser);
    NoteNavigationStarted(st);
    frame_.UpdateCommandStates();
}

void CQuorbView::OnUpdate() {
    FrameState& st = frame_.State();
    if (st.m_bNavigatePending != 1 || st.m_strCurrentUrl.empty()) return;
    Navigate(st.m_strCurrentUrl);
    frame_.SwitchView(kViewBrowser);
    NoteNavigationStarted(st);
    frame_.UpdateCommandStates();
}

void CQuorbView::OnNavigateComplete2(const QString& url) {
    NoteNavigateComplete(frame_.State(), UrlToText(QUrl(url)));
    frame_.ShowPageAddress(QUrl(url));
    frame_.OnPageShown(QUrl(url));
}

void CQuorbView::Navigate(const std::string& address) {
    const QUrl url = tessellan::browser::AddressToUrl(ToQ(address));
    // An empty address gives an invalid URL; the page shown then stays.
    if (url.isValid()) load(url);
}

std::string CQuorbView::CurrentLocation() const { return UrlToText(url()); }

void CQuorbView::OnWebBack() { back(); }
void CQuorbView::OnWebForward() { forward(); }

void CQuorbView::OnWebRefresh() {
    reload();
    NoteRefresh(frame_.State());
}

CQuorbView::~CQuorbView() = default;

void CQuorbView::OnProjectSettings() {
    // Sent before the dialog is opened, so directly connected receivers run first.
    emit frame_.projectSettingsRequested(this);
    m_pDlgPset->Open(frame_);
}

void CQuorbView::OnUpdateAndExecute() { m_pDlgPset->UpdateAndExecute(frame_); }

bool CQuorbView::PageSource(QString& html, int timeoutMs, bool markStyleHidden) {
    return tessellan::browser::SerialiseDocument(*page(), html, timeoutMs, markStyleHidden);
}
