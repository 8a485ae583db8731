#include "CharsetReading.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "BrowserPage.h"
#include "table/page_charset.h"

namespace {

// A local file larger than this is not read ahead of the browser.
constexpr qint64 kMaxReadAhead = 64 * 1024 * 1024;

}  // namespace

CharsetReading CharsetReadingOf(const QUrl& url, const QString& forcedCharset, QByteArray* bytes) {
    CharsetReading reading;
    reading.url = url;
    if (!url.isLocalFile()) return reading;
    QFile file(url.toLocalFile());
    if (!QFileInfo(file).isFile() || file.size() > kMaxReadAhead || !file.open(QIODevice::ReadOnly)) return reading;
    const QByteArray read = file.readAll();
    const tessellan::PageCharsetReading r =
        tessellan::ReadPageCharset(std::string_view(read.constData(), static_cast<std::size_t>(read.size())));
    reading.declared = QString::fromStdString(r.declaredLabel);
    if (!forcedCharset.isEmpty()) {
        reading.charset = forcedCharset;
        reading.forced = true;
    } else if (r.Mislabeled()) {
        reading.charset = QString::fromStdString(r.charsetLabel);
    }
    if (bytes) *bytes = read;
    return reading;
}

QString CharsetStatusText(const QString& shown, const QString& declared) {
    QString text = QStringLiteral("文字コード: ") + shown;
    if (!declared.isEmpty() && declared.compare(shown, Qt::CaseInsensitive) != 0)
        text += QStringLiteral("（ページの宣言は%1）").arg(declared);
    return text;
}

void CReadingPage::SetReading(CharsetReading reading) {
    reading_ = std::move(reading);
    emit readingChanged();
}

void CReadingPage::LoadReading(const QUrl& url, const QString& forcedCharset) {
    QByteArray bytes;
    CharsetReading reading = CharsetReadingOf(url, forcedCharset, &bytes);
    if (!reading.charset.isEmpty() && !tessellan::browser::LoadWithCharset(*this, url, bytes, reading.charset)) {
        // Too large to hand over: the browser goes by the page.
        reading.charset.clear();
        reading.forced = false;
    }
    const bool plain = reading.charset.isEmpty();
    SetReading(std::move(reading));
    if (plain) load(url);
}

bool CReadingPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame || url.adjusted(QUrl::RemoveFragment) == reading_.url.adjusted(QUrl::RemoveFragment) ||
        url.scheme() == QLatin1String("data"))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // A page reached otherwise than through LoadReading (a link, a form, the
    // history): a local one that needs its charset given is loaded again so;
    // the history keeps how its pages were read.
    CharsetReading reading = CharsetReadingOf(url);
    if (!reading.charset.isEmpty() && type != NavigationTypeBackForward && type != NavigationTypeReload) {
        QTimer::singleShot(0, this, [this, url] { LoadReading(url); });
        return false;
    }
    reading.charset.clear();
    SetReading(std::move(reading));
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
