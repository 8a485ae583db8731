/*
 * Connects a web engine view to the main frame. The page's signals drive it: a changed address is
 * noted in the frame's state and shown, and a finished load asks the page for its character set,
 * whose answer arrives later and updates the status text. Typed addresses and charset choices load
 * through CReadingPage, while back and forward go straight to the engine. Edit commands are mapped
 * to the page's own actions, so the engine decides whether they are enabled.
 */
#include "BrowserView.h"

#include <QAction>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>
#include <optional>

#include "CommandIds.h"

#include "BrowserPage.h"
#include "MainFrame.h"
#include "CharsetReading.h"
#include "QtText.h"
#include "ProjectSettingsHost.h"

using namespace tessellan;

CBrowserView::CBrowserView(CMainFrame& frame, QWidget* parent) : QWebEngineView(parent), frame_(frame) {
    m_pProjectSettings = std::make_unique<ViewProjectSettings>(frame, *this);
    readingPage_ = new CReadingPage(this);
    // The page has to be set before the loop below, because pageAction returns the actions of the
    // current page; connected earlier, the signals would come from a page no longer shown.
    setPage(readingPage_);
    connect(readingPage_, &CReadingPage::readingChanged, this, &CBrowserView::charsetChanged);
    connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl& url) { OnNavigateComplete2(url.toString()); });
    connect(this, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // Cleared before pageLoaded goes out, so a directly connected slot that asks IsLoading
        // already gets false.
        loading_ = false;
        AskCharset();
        emit pageLoaded(ok);
    });
    for (auto action : {QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut, QWebEnginePage::Copy,
                        QWebEnginePage::Paste})
        connect(pageAction(action), &QAction::changed, this, &CBrowserView::editStatesChanged);
}

namespace {

// The page's action behind an edit command; none for another command.
std::optional<QWebEnginePage::WebAction> PageActionOf(int id) {
    switch (id) {
        case cmd::EditUndo: return QWebEnginePage::Undo;
        case cmd::EditRedo: return QWebEnginePage::Redo;
        case cmd::EditCut: return QWebEnginePage::Cut;
        case cmd::EditCopy: return QWebEnginePage::Copy;
        case cmd::EditPaste: return QWebEnginePage::Paste;
        default: return std::nullopt;
    }
}

}  // namespace

bool CBrowserView::CanEdit(int id) const {
    const auto action = PageActionOf(id);
    // An id without a page action stops at the first test, so the empty optional is never
    // dereferenced.
    return action && pageAction(*action)->isEnabled();
}

void CBrowserView::OnEdit(int id) {
    // CanEdit has ruled out an empty optional here; a disabled action is passed over silently.
    if (CanEdit(id)) triggerPageAction(*PageActionOf(id));
}

void CBrowserView::OnNavigateComplete2(const QString& url) {
    NoteNavigateComplete(frame_.State(), UrlToText(QUrl(url)));
    frame_.ShowPageAddress(QUrl(url));
    frame_.OnPageShown(QUrl(url));
}

void CBrowserView::Navigate(const std::string& address) {
    const QUrl url = tessellan::browser::AddressToUrl(ToQ(address));
    // An address that gives no valid URL is dropped without a message, and the page shown stays.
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
    // The script's answer comes asynchronously, so the address is kept to compare with the one
    // shown by then. Otherwise a late answer could put the old page's charset on the next page's
    // status line.
    const QUrl shown = url();
    page()->runJavaScript(QStringLiteral("document.characterSet"), QWebEngineScript::ApplicationWorld,
                          [this, shown](const QVariant& v) {
                              // A page going away answers what it was still asked with nothing.
                              if (!v.isValid() || url() != shown) return;
                              // The declared charset counts only if the reading belongs to the
                              // page shown. Fragments are left out of the comparison, so
                              // page.html#a still matches page.html.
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

std::string CBrowserView::PageTitle() const { return FromQ(title()); }

void CBrowserView::OnWebBack() { back(); }
void CBrowserView::OnWebForward() { forward(); }

void CBrowserView::OnWebRefresh() {
    // A page handed over with its charset is read from its file again so;
    // the browser's reload would show the bytes it was handed before.
    const CharsetReading& r = Reading();
    // The reading has to describe exactly the address shown, fragment included. A charset the user
    // forced is passed on again, while a detected one is left out so that it is worked out anew
    // from the file's present bytes.
    if (url().isLocalFile() && !r.charset.isEmpty() && r.url == url())
        readingPage_->LoadReading(url(), r.forced ? r.charset : QString());
    else
        reload();
    NoteRefresh(frame_.State());
}

// Defined here because the header only forward-declares ViewProjectSettings, and unique_ptr needs
// the complete type to delete it.
CBrowserView::~CBrowserView() = default;

void CBrowserView::OnProjectSettings() {
    // Directly connected listeners run before the dialog is opened.
    emit frame_.projectSettingsRequested(this);
    m_pProjectSettings->Open(frame_);
}

void CBrowserView::OnUpdateAndExecute() { m_pProjectSettings->UpdateAndExecute(frame_); }

CProjectSettingsDialog& CBrowserView::ProjectSettings() { return m_pProjectSettings->dlg; }

bool CBrowserView::PageSource(QString& html, int timeoutMs, bool markStyleHidden) {
    return tessellan::browser::SerialiseDocument(*page(), html, timeoutMs, markStyleHidden);
}
