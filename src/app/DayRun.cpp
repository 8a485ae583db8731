/*
 * Works through the addresses that DayPages hands out, starting from the page in the browser view,
 * until none is left or the user cancels. LoadPage turns an address into CSV text, which fills a
 * grid; UpdateProject applies the project copy to that grid, and RunExecute follows only if the
 * date then read from the copy belongs to the day. The links of an executed page go back to
 * DayPages, so the number of known pages can grow during the run. A page that fails is noted in
 * result_ and the loop goes on with the next.
 */
#include "DayRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStatusBar>
#include <QUrl>
#include <QWebEnginePage>
#include <array>
#include <map>

#include "BrowserPage.h"
#include "BrowserView.h"
#include "MainFrame.h"
#include "CharsetReading.h"
#include "QtText.h"
#include "designation/designation.h"
#include "designation/page_date.h"
#include "designation/selection.h"
#include "output/execute.h"
#include "project/extract_options.h"
#include "project/frame_state.h"
#include "project/messages.h"
#include "readings/day_pages.h"
#include "table/csv_grid.h"
#include "table/extract.h"
#include "table/html_document.h"

using namespace tessellan;

namespace {

// One budget for loading and serialising a page together. The messages in LoadPage spell out 30 s,
// so they have to change with this value.
constexpr int kPageTimeoutMs = 30000;

// A page of the day as read: its CSV text, title and links, or why it could not be had.
struct DayPage {
    bool ok = false;
    std::string csv, title, message;
    PageLinks links;
};

// The page shown as the day's pages name it: a web address, or a file path.
std::string PageAddress(const QUrl& url) {
    // absoluteFilePath separates folders with '/', which ShownName relies on to cut out the file
    // name.
    if (url.isLocalFile()) return QFileInfo(url.toLocalFile()).absoluteFilePath().toStdString();
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// The early returns leave ok false and give the reason in message, so a caller tests ok before it
// uses the CSV text.
DayPage LoadPage(browser::HeadlessPage& browserPage, const std::string& address, const ProjectRecord& rec) {
    DayPage p;
    const QString name = QString::fromStdString(address);
    const QUrl url = browser::AddressToUrl(name);
    // A missing file or a folder is refused here, before the browser is asked to load it.
    if (!url.isValid() || (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile())) {
        p.message = kMsgBadFile;
        return p;
    }
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    QString error;
    // A file read as the batch reads it: with the charset its bytes are in.
    switch (browserPage.Load(url, kPageTimeoutMs, status, error, CharsetReadingOf(url).charset)) {
        case browser::HeadlessPage::Outcome::TimedOut:
            p.message = Utf8ToCp932("no answer within 30 s");
            return p;
        case browser::HeadlessPage::Outcome::Failed:
            // status starts at 0, so a failure without an HTTP error status gets the general
            // message.
            p.message = status >= 400 ? Utf8ToCp932("HTTP status " + std::to_string(status)) : std::string(kMsgBadFile);
            return p;
        case browser::HeadlessPage::Outcome::Loaded:
            break;
    }
    QString html;
    // Serialising gets what loading left over: after a load of 12,000 ms, 18,000 ms remain. The
    // floor of 1 keeps the limit positive when loading used up the whole time.
    const int leftMs = std::max(1, kPageTimeoutMs - static_cast<int>(clock.elapsed()));
    if (!browser::SerialiseDocument(browserPage.Page(), html, leftMs, rec.m_nReadingMode == kReadingExtended)) {
        // The same browserPage goes on to serve the next address, so it is renewed after a
        // document that did not answer.
        browserPage.Renew();
        p.message = Utf8ToCp932("no answer within 30 s");
        return p;
    }
    bool parserFailed = false;
    p.csv = ExtractCsvFromUtf16(html.toStdU16String(), ExtractOptionsOf(rec), &p.title, &parserFailed, &p.links);
    if (parserFailed) p.message = Utf8ToCp932("page too large or malformed to read");
    p.ok = !parserFailed;
    return p;
}

// The page's name in the result: its file name, or the address.
std::string ShownName(const std::string& address) {
    // "/data/day/r1.html" becomes "r1.html", while an address beginning with "http" is kept whole.
    const std::size_t slash = address.rfind('/');
    const bool web = address.rfind("http", 0) == 0;
    return Utf8ToCp932(web || slash == std::string::npos ? address : address.substr(slash + 1));
}

// Puts the messages on one line, so that each refused page stays a single entry. Line breaks
// inside a message become spaces.
std::string Joined(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& m : messages) {
        std::string line = m;
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        out += (out.empty() ? "" : " ") + line;
    }
    return out;
}

}  // namespace

void CDayRun::Run() {
    // Without this reset a second run would add to the counts and refusals of the last one.
    result_ = DayRunResult();
    // The day runs on a copy: the window's project keeps what the page shown gave it.
    ProjectRecord rec = frame_.Project();
    const std::string first = PageAddress(frame_.BrowserView()->url());
    DayPages day(first, kMaxPages);

    // The maximum of 1 only stands until showProgress sets the number of pages known.
    QProgressDialog dialog(QStringLiteral("ページを読み込んでいます"), QStringLiteral("キャンセル"), 0, 1, &frame_);
    dialog.setWindowTitle(QStringLiteral("このページから一日分を実行"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    // With auto close and auto reset the dialog would hide itself once its value reached the
    // maximum; here it stays until the loop has ended.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumWidth(420);
    dialog.show();
    dialog_ = &dialog;
    QCoreApplication::processEvents();

    browser::HeadlessPage browserPage;
    RunContext doc;
    doc.m_bCanExecute = 1;
    // These live outside the loop, as does doc, so every page executed works on the same ones.
    std::array<std::string, kIndexCount> indexCsv;
    std::array<int, kIndexCount> enableIndexView{};
    int indexOutputReady = 0;
    int races = 0;

    // Pages read that wait for earlier ones (DayPages::Defer).
    std::map<std::string, DayPage> held;

    std::string address;
    // Page k of those known, its name, and the races written so far.
    auto showProgress = [&] {
        dialog.setMaximum(day.Collected());
        dialog.setLabelText(QStringLiteral("%1 / %2 ページ: %3\n書き出したレース: %4")
                                .arg(result_.pages)
                                .arg(day.Collected())
                                .arg(ToQ(ShownName(address)))
                                .arg(races));
    };
    while (day.Next(address)) {
        // Lets a click on the cancel button arrive before wasCanceled is asked.
        QCoreApplication::processEvents();
        if (dialog.wasCanceled()) {
            result_.cancelled = true;
            break;
        }
        // Counted before loading so that the label names the page in work. If the third page is
        // deferred, the count goes from 2 to 3 and back to 2, and the next page is shown as the
        // third.
        ++result_.pages;
        showProgress();
        dialog.setValue(result_.pages - 1);
        DayPage page;
        // A deferred page comes round again from Next; its text is taken from held instead of
        // being loaded a second time.
        if (const auto h = held.find(address); h != held.end()) {
            page = std::move(h->second);
            held.erase(h);
            page.links = PageLinks();  // already taken
        } else {
            page = LoadPage(browserPage, address, rec);
            // The page's date, as the project reads it, with the project updated silently on a copy.
            auto dateOf = [&rec, &page](RaceDate& date) { return ReadPageRaceDate(rec, page.csv, page.title, date); };
            // Only a page that was read can wait; a failed one goes straight on to be refused.
            // dateOf refers to page, so it is of use only until page is moved into held.
            if (page.ok && day.Defer(address, page.links, dateOf)) {
                held[address] = std::move(page);
                --result_.pages;
                continue;
            }
        }
        const std::string name = ShownName(address);
        if (!page.ok) {
            result_.refused.push_back(name + ": " + page.message);
            result_.failed = true;
        } else {
            // Grid, selection and message sink are new for each page, so that a refusal quotes
            // only this page's messages.
            Grid grid;
            FillGridFromCsv(grid, page.csv);
            FixedSelection noSelection;
            RecordingSink sink;
            DesignationContext ctx(rec, grid, noSelection, sink);
            ctx.m_nViewMode = kModeCsvList;
            ctx.m_strPageTitle = page.title;
            if (!UpdateProject(ctx, nullptr)) {
                result_.refused.push_back(name + ": " + Joined(sink.messages));
                result_.failed = true;
            } else if (!day.IsOfDay(RaceDateOf(rec))) {
                // A page of another day is listed as refused but does not mark the run as failed.
                result_.refused.push_back(name + ": " + kMsgOtherDay);
            } else {
                day.AddLinks(address, page.links);
                ExecuteEnv env{rec, grid, kModeCsvList, 0, indexCsv, enableIndexView, indexOutputReady, sink};
                env.page.title = page.title;
                tessellan::RunExecute(doc, env);
                ++result_.executed;
                AddPageResult(result_, doc);
                // The outputs of one page can hold the same races, so the largest count is taken,
                // not the sum: 12, 12 and 0 add 12.
                int most = 0;
                for (const IndexRunResult& r : doc.m_indexResult) most = std::max(most, r.races);
                races += most;
            }
        }
        showProgress();
        dialog.setValue(result_.pages);
        emit pageDone(result_.pages, day.Collected());
    }
    // The dialog is a local of Run, so the pointer is cleared before it goes. A cancelled run
    // comes here too and reports the pages done so far.
    dialog_ = nullptr;
    dialog.close();
    frame_.ShowExecuteResult(DayRunSummary(result_), result_.failed);
    frame_.statusBar()->showMessage(ToQ(DayRunTotals(result_)));
}
