// The browser in batch: Qt WebEngine on the offscreen platform, through the
// browser unit the window uses. Built as a module of its own that tessellan-cli
// loads only for --render, so that the batch without it starts without Qt.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include "AppEnvironment.h"
#include "BrowserPage.h"
#include "cli/page_messages.h"
#include "cli/render_module.h"

namespace tessellan::cli {

namespace {

// Qt's and the browser's own diagnostics would mix with the batch's messages
// on standard error; only fatal ones are let through.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray utf8 = text.toUtf8();
        std::fprintf(stderr, "tessellan-cli: %s\n", utf8.constData());
    }
}


// A local page loads its own scripts, style sheets, images and fonts, but
// reads no other local file into its document: requests for local files by
// script (XMLHttpRequest), frames and navigation elsewhere are refused. Its
// only main frame is the file given.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    void SetPage(const QUrl& url) { page_ = url; }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile()) return;
        switch (info.resourceType()) {
            case QWebEngineUrlRequestInfo::ResourceTypeScript:
            case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
            case QWebEngineUrlRequestInfo::ResourceTypeImage:
            case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
            case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
                return;
            case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
                if (url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == page_) return;
                break;
            default:
                break;
        }
        info.block(true);
    }

private:
    QUrl page_;
};

class QtRenderer {
public:
    QtRenderer() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        PrepareWebEngineEnvironment();
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--log-level")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --log-level=3");
        qInstallMessageHandler(QuietMessages);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&guard_);
        page_ = std::make_unique<browser::HeadlessPage>();
    }
    ~QtRenderer() {
        page_.reset();
        app_.reset();
    }

    // Loads address (a file path or a web address) and reads its document into
    // text; Failed with a message (UTF-8) when the page cannot be had, BadFile
    // when it names no file that can be read.
    TessellanRenderOutcome Read(const QString& address, long timeoutSeconds, bool markStyleHidden,
                                const QString& charset, QString& text, std::string& message) {
        text.clear();
        // Only web addresses; anything else names a file, as without the
        // browser: no other scheme (file:, data:, view-source:, the browser's
        // own pages) is ever loaded.
        const bool web = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        const QUrl url = web ? browser::AddressToUrl(address) : QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath());
        // A file the batch cannot read is refused as it is without the browser.
        if (!url.isValid() || (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()))
            return kTessellanRenderBadFile;
        // One time-out for the whole page: loading it and handing over its document.
        guard_.SetPage(url);
        const int timeoutMs = static_cast<int>(timeoutSeconds * 1000);
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        QString error;
        switch (page_->Load(url, timeoutMs, status, error, charset)) {
            case browser::HeadlessPage::Outcome::TimedOut:
                message = NoAnswerMessage(timeoutSeconds);
                return kTessellanRenderFailed;
            case browser::HeadlessPage::Outcome::Failed:
                if (status >= 400) message = HttpStatusMessage(status);
                else if (url.isLocalFile()) return kTessellanRenderBadFile;
                else if (error.isEmpty()) message = "the browser could not load the page";
                else message = "the browser could not load the page: " + error.toStdString();
                return kTessellanRenderFailed;
            case browser::HeadlessPage::Outcome::Loaded:
                break;
        }
        const int leftMs = std::max(1, timeoutMs - static_cast<int>(clock.elapsed()));
        if (!browser::SerialiseDocument(page_->Page(), text, leftMs, markStyleHidden)) {
            text.clear();
            page_->Renew();
            message = "the browser did not hand over the document within " + std::to_string(timeoutSeconds) +
                      " s (--timeout)";
            return kTessellanRenderFailed;
        }
        return kTessellanRenderOk;
    }

private:
    int argc_ = 1;
    char name_[16] = "tessellan-cli";
    char* argv_[2] = {name_, nullptr};
    LocalFileGuard guard_;
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<browser::HeadlessPage> page_;
};

// The entry points of the C interface. No exception leaves the module.
void* Start() {
    try {
        return new QtRenderer();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void Stop(void* browser) { delete static_cast<QtRenderer*>(browser); }

int Read(void* browser, const char* page, std::size_t pageLength, long timeoutSeconds, int markStyleHidden,
         const char* charset, const TessellanRenderSink* sink) {
    std::string message;
    try {
        QString text;
        const QString address = QString::fromUtf8(page, static_cast<qsizetype>(pageLength));
        const TessellanRenderOutcome outcome =
            static_cast<QtRenderer*>(browser)->Read(address, timeoutSeconds, markStyleHidden != 0,
                                                    QString::fromUtf8(charset ? charset : ""), text, message);
        if (outcome == kTessellanRenderOk)
            sink->html(sink->user, reinterpret_cast<const std::uint16_t*>(text.utf16()),
                       static_cast<std::size_t>(text.size()));
        if (outcome != kTessellanRenderFailed) return outcome;
    } catch (const std::exception& e) {
        message = std::string("the browser could not read the page: ") + e.what();
    }
    sink->message(sink->user, message.c_str());
    return kTessellanRenderFailed;
}

const TessellanRenderApi kApi = {Start, Stop, Read};

}  // namespace

}  // namespace tessellan::cli

extern "C" __attribute__((visibility("default"))) const TessellanRenderApi* TessellanRenderApiV2() {
    return &tessellan::cli::kApi;
}
