#include "BrowserView.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

#include "BrowserPage.h"
#include "MainFrame.h"
#include "CharsetReading.h"
#include "QtText.h"
#include "ProjectSettingsHost.h"

using namespace tessellan;

CBrowserView::CBrowserView(CMainFrame& frame, QWidget* parent) : QWebEngineView(parent), frame_(frame) {
    m_pProjectSettings = std::make_unique<ViewProjectSettings>(frame, *this);
    readingPage_ = new CReadingPage(this);
    setPage(readingPage_);
    connect(readingPage_, &CReadingPage::readingChanged, this, &CBrowserView::charsetChanged);
    connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl& url) { OnNavigateComplete2(url.toString()); });
    connect(this, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loading_ = false;
        AskCharset();
        emit pageLoaded(ok);
    });
}

void CBrowserView::OnInitialUpdate() {
    FrameState& st = frame_.State();
    OnUpdate();
    st.m_bNavigatePending = 0;
    const std::string& type = frame_.Project().m_strDocType;
    if (st.m_strCurrentUrl.empty() || (type != "htm" && type != "html")) return;
    Navigate(st.m_strCurrentUrl);
    if (frame_.ActiveView()) frame_.SwitchView(kViewBrowser);
    NoteNavigationStarted(st);
    frame_.UpdateCommandStates();
}

void CBrowserView::OnUpdate() {
    FrameState& st = frame_.State();
    if (st.m_bNavigatePending != 1 || st.m_strCurrentUrl.empty()) return;
    Navigate(st.m_strCurrentUrl);
    frame_.SwitchView(kViewBrowser);
    NoteNavigationStarted(st);
    frame_.UpdateCommandStates();
}

void CBrowserView::OnNavigateComplete2(const QString& url) {
    NoteNavigateComplete(frame_.State(), UrlToText(QUrl(url)));
    frame_.ShowPageAddress(QUrl(url));
    frame_.OnPageShown(QUrl(url));
}

void CBrowserView::Navigate(const std::string& address) {
    const QUrl url = tessellan::browser::AddressToUrl(ToQ(address));
    if (url.isValid()) readingPage_->LoadReading(url);
}

const CharsetReading& CBrowserView::Reading() const { return readingPage_->Reading(); }

void CBrowserView::ReadAs(const QString& charset) {
    if (!url().isValid()) return;
    readingPage_->LoadReading(url(), charset);
    // Another text of the same page: shown as a page loaded anew, and its
    // tables extracted again at the next CSV list.
    frame_.SwitchView(kViewBrowser);
    FrameState& st = frame_.State();
    NoteNavigationStarted(st);
    NoteRefresh(st);
    frame_.UpdateCommandStates();
}

void CBrowserView::AskCharset() {
    const QUrl shown = url();
    page()->runJavaScript(QStringLiteral("document.characterSet"), QWebEngineScript::ApplicationWorld,
                          [this, shown](const QVariant& v) {
                              // A page going away answers what it was still asked with nothing.
                              if (!v.isValid() || url() != shown) return;
                              const CharsetReading& r = Reading();
                              const QString declared =
                                  r.url.adjusted(QUrl::RemoveFragment) == shown.adjusted(QUrl::RemoveFragment)
                                      ? r.declared
                                      : QString();
                              charsetStatus_ = CharsetStatusText(v.toString(), declared);
                              emit charsetChanged();
                          });
}

std::string CBrowserView::CurrentLocation() const { return UrlToText(url()); }

void CBrowserView::OnWebBack() { back(); }
void CBrowserView::OnWebForward() { forward(); }

void CBrowserView::OnWebRefresh() {
    // A page handed over with its charset is read from its file again so;
    // the browser's reload would show the bytes it was handed before.
    const CharsetReading& r = Reading();
    if (url().isLocalFile() && !r.charset.isEmpty() && r.url == url())
        readingPage_->LoadReading(url(), r.forced ? r.charset : QString());
    else
        reload();
    NoteRefresh(frame_.State());
}

CBrowserView::~CBrowserView() = default;

void CBrowserView::OnProjectSettings() {
    emit frame_.projectSettingsRequested(this);
    m_pProjectSettings->Open(frame_);
}

void CBrowserView::OnUpdateAndExecute() { m_pProjectSettings->UpdateAndExecute(frame_); }

CProjectSettingsDialog& CBrowserView::ProjectSettings() { return m_pProjectSettings->dlg; }

bool CBrowserView::PageSource(QString& html, int timeoutMs, bool markStyleHidden) {
    return tessellan::browser::SerialiseDocument(*page(), html, timeoutMs, markStyleHidden);
}
