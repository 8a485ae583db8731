// How the window has the browser read a page's text, so that the page view,
// the grid and 自動検出 read the text the batch reads: a local file that
// declares a charset its bytes are not in goes to the browser with the charset
// they are in as the transport's (which outranks the declaration); a charset
// the user chose ("表示" → "文字コード") goes the same way, for that page only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

struct CharsetReading {
    QUrl url;
    // The charset handed to the browser ("UTF-8", "EUC-JP", "Shift_JIS");
    // "" where the browser goes by the page.
    QString charset;
    // The charset a local page declares; "" for none, or a web page.
    QString declared;
    // The charset is the user's choice.
    bool forced = false;
};

// The reading of url with the user's choice (forcedCharset, "" for 自動). A
// local file is read ahead (into bytes, where given).
CharsetReading CharsetReadingOf(const QUrl& url, const QString& forcedCharset = QString(), QByteArray* bytes = nullptr);

// The status bar's line: "文字コード: UTF-8（ページの宣言はEUC-JP）", from the
// charset the browser read the page in and the one the page declares.
QString CharsetStatusText(const QString& shown, const QString& declared);

// The window's browser page: every local page it is led to, by an address or
// a link, is read with CharsetReadingOf.
class CReadingPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit CReadingPage(QObject* parent = nullptr) : QWebEnginePage(parent) {}
    // Loads url, with the user's charset for this page ("" for 自動).
    void LoadReading(const QUrl& url, const QString& forcedCharset = QString());
    const CharsetReading& Reading() const { return reading_; }

signals:
    void readingChanged();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void SetReading(CharsetReading reading);

    CharsetReading reading_;
};
