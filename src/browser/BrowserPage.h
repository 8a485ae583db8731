// The browser's side of reading a page, shared by the window's browser view and
// the batch: turning an address into what the browser loads, loading a page
// without a window, and reading the document the browser holds once the page's
// scripts have run.
#pragma once

#include <QString>
#include <QUrl>
#include <memory>

class QWebEnginePage;

namespace tessellan::browser {

// An address as typed or given on a command line: a web address, or a file
// path (relative to the current folder).
QUrl AddressToUrl(const QString& address);

// Hands a local page's bytes to the browser with charset (a label such as
// "EUC-JP") as the transport's charset, which outranks the page's own
// declaration; the page keeps its own address. False, with nothing loaded,
// when there are too many bytes to hand over that way.
bool LoadWithCharset(QWebEnginePage& page, const QUrl& url, const QByteArray& bytes, const QString& charset);

// The page's current document, serialised as the browser holds it now (scripts'
// changes included). With markStyleHidden, every element of the body that the
// page's style sheets hide (computed display none or visibility hidden) is first
// given the attribute kHiddenMark (table/html_document.h) in the live document. Waits at
// most timeoutMs; a page that does not answer in time gives false and an empty text.
bool SerialiseDocument(QWebEnginePage& page, QString& html, int timeoutMs, bool markStyleHidden);

// One browser page without a window, loaded with page after page.
class HeadlessPage {
public:
    HeadlessPage();
    ~HeadlessPage();
    HeadlessPage(const HeadlessPage&) = delete;
    HeadlessPage& operator=(const HeadlessPage&) = delete;

    enum class Outcome { Loaded, Failed, TimedOut };
    // Loads url and waits until it has loaded (its scripts have run up to the
    // load event), at most timeoutMs. httpStatus is the final response's HTTP
    // status where there was one (0 otherwise); error the browser's words for a
    // load that failed. A page that does not load in time is abandoned (Renew).
    // A local file is handed over with charset (LoadWithCharset) where one is given.
    Outcome Load(const QUrl& url, int timeoutMs, int& httpStatus, QString& error, const QString& charset = QString());

    // Abandons the page with its renderer, which may be stuck in a script that
    // never ends, and starts a fresh one: the next page loads unhindered, also
    // one of the same site (which would go to the same renderer).
    void Renew();

    QWebEnginePage& Page() { return *page_; }

private:
    std::unique_ptr<QWebEnginePage> page_;
};

}  // namespace tessellan::browser
