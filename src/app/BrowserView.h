// The browser view: shows the web page or HTML file the document navigates to
// and hands the page's current document to the table extraction; it answers
// for the edit commands while it is shown (the page's own clipboard and undo).
#pragma once

#include <QWebEngineView>
#include <memory>
#include <string>

#include "EditableView.h"
#include "PageDocument.h"

class CMainFrame;
class CProjectSettingsDialog;
class CReadingPage;
struct CharsetReading;
struct ViewProjectSettings;

class CBrowserView : public QWebEngineView, public CPageSource, public CEditableView {
    Q_OBJECT
public:
    CBrowserView(CMainFrame& frame, QWidget* parent = nullptr);
    ~CBrowserView() override;

    void OnNavigateComplete2(const QString& url);

    void OnWebBack();
    void OnWebForward();
    void OnWebRefresh();
    void OnProjectSettings();
    // cmd::UpdateAndExecute: the project update, then Execute when it succeeded.
    void OnUpdateAndExecute();

    // Navigates to an address or a file path.
    void Navigate(const std::string& address);
    // The top-level address and the title of the page shown.
    std::string CurrentLocation() const override;
    std::string PageTitle() const override;
    // The page's current document, serialised as the browser holds it now
    // (scripts' changes included), read the way the batch reads it. Waits at
    // most timeoutMs; a page that does not answer in time gives false and an
    // empty text. markStyleHidden: see tessellan::browser::SerialiseDocument.
    bool PageSource(QString& html, int timeoutMs, bool markStyleHidden = false) override;

    // The edit commands, on the page's own actions.
    bool CanEdit(int id) const override;
    void OnEdit(int id) override;
    bool IsLoading() const { return loading_; }

    // How the page shown was handed to the browser (CharsetReading.h).
    const CharsetReading& Reading() const;
    // "表示" → "文字コード": the page shown read again in charset ("" for 自動).
    void ReadAs(const QString& charset);
    // The status bar's charset line of the page shown; "" before a page has loaded.
    const QString& CharsetStatus() const { return charsetStatus_; }

    // The view's own project settings dialog.
    CProjectSettingsDialog& ProjectSettings();

    // Whether the browser's back, forward and refresh commands answer.
    bool CanGoBack() const { return m_bEnableBack != 0; }
    bool CanGoForward() const { return m_bEnableForward != 0; }
    bool CanRefresh() const { return m_bEnableRefresh != 0; }

signals:
    void pageLoaded(bool ok);
    // The charset line changed (the browser has read a page), or how the page
    // is read (Reading).
    void charsetChanged();
    // The page's edit actions were enabled or disabled.
    void editStatesChanged();

private:
    std::unique_ptr<ViewProjectSettings> m_pProjectSettings;
    int m_bEnableBack = 1;
    int m_bEnableForward = 1;
    int m_bEnableRefresh = 1;
    // Asks the browser which charset it read the page shown in.
    void AskCharset();

    CMainFrame& frame_;
    CReadingPage* readingPage_ = nullptr;
    bool loading_ = false;
    QString charsetStatus_;
};
