/*
 * Loads pages and reads their documents through calls that wait, although the browser answers
 * asynchronously. AwaitAnswer and HeadlessPage::Load each run a local event loop until the answer
 * arrives or a timer ends the wait. SerialiseDocument uses AwaitAnswer up to twice, first to mark
 * hidden elements and then to fetch the HTML. Load replaces its page after a timeout, so the next
 * load starts on a fresh one.
 */
#include "BrowserPage.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>
#include <memory>

#include "table/html_document.h"

namespace tessellan::browser {

namespace {

// Marks the body's elements that computed style hides with the attribute %1
// the document model reads. It runs in a world of its own, so the page's
// scripts cannot change what it calls.
const char kMarkStyleHidden[] =
    "(function () {"
    "  var body = document.body;"
    "  if (!body) return 0;"
    "  var all = body.getElementsByTagName('*'), n = 0;"
    "  for (var i = 0; i < all.length; ++i) {"
    "    var s = window.getComputedStyle(all[i]);"
    "    if (s && (s.display === 'none' || s.visibility === 'hidden')) {"
    "      all[i].setAttribute('%1', ''); ++n;"
    "    }"
    "  }"
    "  return n;"
    "})()";

// Starts an asynchronous request and waits at most timeoutMs for its answer.
// An answer coming after the wait gave up lands in the shared state and is
// dropped.
template <class T>
bool AwaitAnswer(const std::function<void(std::function<void(const T&)>)>& ask, T& result, int timeoutMs) {
    struct Answer {
        bool done = false;
        T value;
        QEventLoop loop;
    };
    auto answer = std::make_shared<Answer>();
    // The callback holds only a weak reference. Once this function has returned, lock gives null
    // and a late answer touches neither the loop nor the caller's result.
    std::weak_ptr<Answer> weak = answer;
    ask([weak](const T& value) {
        if (auto a = weak.lock()) {
            a->value = value;
            a->done = true;
            a->loop.quit();
        }
    });
    // The answer may already have come during ask. The loop must not be entered then, since a quit
    // sent before exec has no effect and the wait would last the full timeout.
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &answer->loop, &QEventLoop::quit);
        // User input is held back during the wait, so a click cannot start another command in the
        // middle of this one.
        answer->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->done) return false;
    result = answer->value;
    return true;
}

}  // namespace

bool LoadWithCharset(QWebEnginePage& page, const QUrl& url, const QByteArray& bytes, const QString& charset) {
    // The bytes travel in one address (base64, then percent-encoded), and the
    // browser takes none longer than 2 MB.
    constexpr qsizetype kMaxAddress = 2 * 1024 * 1024;
    const QString mime = QStringLiteral("text/html;charset=%1;base64").arg(charset);
    const QByteArray data = bytes.toBase64();
    // Base64 turns 3 bytes into 4 characters, and percent-encoding then turns each "+", "/" and
    // "=" into three, so the size is measured after both. A file of 1,572,864 bytes already gives
    // 2,097,152 characters, the whole limit, and is refused.
    if (data.toPercentEncoding().size() + mime.size() + 6 > kMaxAddress) return false;
    page.setContent(data, mime, url);
    return true;
}

QUrl AddressToUrl(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty()) return QUrl();
    return QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
}

bool SerialiseDocument(QWebEnginePage& page, QString& html, int timeoutMs, bool markStyleHidden) {
    html.clear();
    if (markStyleHidden) {
        QVariant marked;
        // Marking has to finish before toHtml is asked, or the attributes would be missing from
        // the text. Each of the two waits has its own timeoutMs.
        const bool answered = AwaitAnswer<QVariant>(
            [&page](std::function<void(const QVariant&)> done) {
                page.runJavaScript(QString::fromLatin1(kMarkStyleHidden).arg(QLatin1String(kHiddenMark)),
                                   QWebEngineScript::ApplicationWorld, done);
            },
            marked, timeoutMs);
        if (!answered) return false;
    }
    return AwaitAnswer<QString>([&page](std::function<void(const QString&)> done) { page.toHtml(done); }, html,
                                timeoutMs);
}

HeadlessPage::HeadlessPage() : page_(std::make_unique<QWebEnginePage>()) {}

HeadlessPage::~HeadlessPage() = default;

void HeadlessPage::Renew() {
    // The old page is destroyed before the new one is made, so the two never exist together. A
    // reference obtained earlier from Page() is invalid afterwards, also after a Load that timed
    // out.
    page_.reset();
    page_ = std::make_unique<QWebEnginePage>();
}

HeadlessPage::Outcome HeadlessPage::Load(const QUrl& url, int timeoutMs, int& httpStatus, QString& error,
                                         const QString& charset) {
    httpStatus = 0;
    error.clear();
    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    const auto onInfo = QObject::connect(page_.get(), &QWebEnginePage::loadingChanged, &loop,
                                         [&](const QWebEngineLoadingInfo& info) {
                                             // Each start clears the status, so one from an
                                             // earlier response is not taken for the final one.
                                             if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                                                 httpStatus = 0;
                                             if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                                                 error = info.errorString();
                                             if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
                                                 httpStatus = info.errorCode();
                                         });
    const auto onFinished = QObject::connect(page_.get(), &QWebEnginePage::loadFinished, &loop, [&](bool success) {
        finished = true;
        ok = success;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QByteArray bytes;
    if (!charset.isEmpty() && url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    }
    // Without a charset, or when the file is empty, unreadable or too large to hand over, the
    // browser loads the address itself and chooses the encoding.
    if (bytes.isEmpty() || !LoadWithCharset(*page_, url, bytes, charset)) page_->load(url);
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The handlers write to local variables by reference, so they are disconnected before the
    // function returns.
    QObject::disconnect(onInfo);
    QObject::disconnect(onFinished);
    if (!finished) {
        Renew();
        return Outcome::TimedOut;
    }
    // An error page can load successfully as a page: a 404 with ok true still counts as Failed. A
    // local file keeps status 0 and passes.
    return ok && httpStatus < 400 ? Outcome::Loaded : Outcome::Failed;
}

}  // namespace tessellan::browser
