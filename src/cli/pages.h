// Where the batch gets its pages: files, addresses fetched over HTTP, or either
// one loaded in the browser (--render). Shared by extract, designate and run.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "table/extract.h"

namespace tessellan::cli {

// The message for a page the parser could not read within the memory limit,
// or whose CSV text would be too large.
inline constexpr char kMsgCannotParse[] = "page too large or malformed to read";

// The options every command taking a PAGE accepts.
struct PageOptions {
    bool render = false;
    long timeoutSeconds = 30;  // per page
    double waitSeconds = 1;    // between two requests to the same host
    long long maxMegabytes = 64;
    // With --render, the browser marks the elements its style sheets hide, for
    // the extended reading to leave out; the reading mode decides.
    bool markStyleHidden = false;
};

// The usage lines of the page options, for the commands' usage texts.
extern const char kPageOptionsUsage[];

// Reads the page option at args[i], advancing i past its value. 1 when it was
// one, 0 when args[i] is not a page option, -1 when its value is missing or bad.
int ParsePageOption(const Args& args, std::size_t& i, PageOptions& options);

// The arguments of a command that reads one page as asked: extract and inspect.
struct PageReadArgs {
    std::string page;
    std::optional<std::string> cellBreak;  // --cell-break CHAR, code page 932
    std::optional<bool> extended;          // --reading classic|extended
    PageOptions pageOptions;
};

// Reads PAGE, --cell-break, --reading and the page options (the extended
// reading marks the hidden elements with --render); ownFlag, when given, takes
// the command's own flags (true for one it knows). False on a missing or
// second PAGE, an unknown option or a bad value.
bool ParsePageReadArgs(const Args& args, PageReadArgs& out,
                       const std::function<bool(const std::string&)>& ownFlag = nullptr);

// True for an http:// or https:// address (any letter case).
bool IsAddress(const std::string& page);

// A page name as it is shown in messages and the progress line: an address
// without its user and password ("http://***@host/..."), and control
// characters (which a terminal would act on) as \xHH or \u00HH.
std::string ShownPage(const std::string& page);

// A UTF-8 text as it is shown on a terminal: control characters (which a
// terminal would act on) as \xHH or \u00HH, except those in kept (say "\n").
std::string EscapedControls(const std::string& utf8, const char* kept = "");

// The lines of an address list (--urls FILE, "-" for standard input): one page
// a line, surrounding blanks and blank lines dropped. False when it cannot be
// read, or when, not being a regular file, it holds more than maxBytes or
// (standard input aside) is not read whole within timeoutSeconds (then
// timedOut, when given, is set).
bool ReadPageList(const std::string& path, std::vector<std::string>& pages, std::size_t maxBytes,
                  long timeoutSeconds = 0, bool* timedOut = nullptr);

class Renderer;  // the browser, render.h
class Fetcher;   // HTTP, fetch.h

// Keeps the pause between two requests to the same host.
class HostPacer {
public:
    explicit HostPacer(double waitSeconds) : wait_(waitSeconds) {}
    // Sleeps until the host of address may be asked again.
    void Before(const std::string& address);
    // Notes when the answer ended: the pause runs from there.
    void After(const std::string& address);

private:
    double wait_;
    std::map<std::string, std::chrono::steady_clock::time_point> last_;
};

// A page as read: its bytes (with the server's charset label) or, from the
// browser, its serialised document.
struct PageText {
    bool fromBrowser = false;
    std::string bytes;
    std::string charsetLabel;
    std::u16string html;
};

// The page's CSV text into csv, extracted as the window extracts it; title,
// when given, receives the page's title, and links the page's links. The page
// is read in a child process, so that a page the parser cannot read within the
// process's memory limit (ulimit -v), or that crashes it, ends that child only.
// False, with kMsgCannotParse, when the page could not be read so, or its CSV
// text would be too large (kMaxCsvFields).
bool ExtractCsv(const PageText& page, const ExtractOptions& options, std::string& csv, std::string& message,
                std::string* title = nullptr, PageLinks* links = nullptr);

// Reads pages as the command's options say, keeping one HTTP session and one
// browser for every page of the run.
class PageSource {
public:
    explicit PageSource(const PageOptions& options);
    ~PageSource();
    // Starts what the options and the pages need (the browser for --render,
    // HTTP for an address). False, with a message for standard error, when it
    // cannot.
    bool Start(const std::vector<std::string>& pages, std::string& message);
    // Reads page (a file path or an address); false with a message (code page
    // 932, shown as "PAGE: message") when the page cannot be had.
    bool Read(const std::string& page, PageText& text, std::string& message);
    // Whether pages read from now on are read for the extended reading.
    void SetExtendedReading(bool on) { options_.markStyleHidden = on; }

private:
    bool ReadPage(const std::string& page, PageText& text, std::string& message);

    PageOptions options_;
    HostPacer pacer_;
    std::unique_ptr<Fetcher> fetcher_;
    std::unique_ptr<Renderer> renderer_;
};

// The one page of extract and inspect: source started, the page read, then
// taken by use (false with a message when it cannot be). 0, or the exit
// status after the message: 2 when the source cannot start, 1 when the page
// cannot be read or used (PrintReadFailure).
int ReadOnePage(PageSource& source, const std::string& page,
                const std::function<bool(const PageText& text, std::string& message)>& use);

}  // namespace tessellan::cli
