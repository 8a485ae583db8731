/*
 * Turns page arguments into page contents, and those into CSV text. A PageSource starts the
 * browser or the HTTP session when first needed, reads a page into a PageText and spaces web
 * requests to one host through its HostPacer. ExtractCsv then parses that PageText in a forked
 * child, whose results come back through a pipe in a fixed order that writer and reader must
 * share. The remaining functions parse the options and make page names fit to show.
 */
#include "cli/pages.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "cli/fetch.h"
#include "cli/page_messages.h"
#include "cli/render.h"
#include "project/messages.h"
#include "project/project_file.h"
#include "table/html_document.h"
#include "text/ascii.h"
#include "text/cp932.h"

namespace tessellan::cli {

// The numbers in brackets repeat the defaults of PageOptions in pages.h; change both together.
const char kPageOptionsUsage[] =
    "  PAGE is a file or an http:// or https:// address\n"
    "  --render          load each page in the browser and read it after its scripts ran\n"
    "  --timeout SECONDS time-out per page (30)\n"
    "  --wait SECONDS    pause between two requests to the same host (1)\n"
    "  --max-size MB     refuse a larger page (64)\n";

namespace {

// Letting only digits and dots through keeps out the signs, exponents, hexadecimal, "inf" and
// "nan" that strtod would take. "1.2.3" passes the loop, but strtod stops at the second dot, so
// the check of *end refuses it.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty() || s.size() > 12) return false;
    for (char c : s)
        if (!(c >= '0' && c <= '9') && c != '.') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// The page's CSV text as the core extracts it, in this process.
bool ExtractHere(const PageText& page, const ExtractOptions& options, std::string& csv, std::string* title,
                 PageLinks* links) {
    bool parserFailed = false;
    csv = page.fromBrowser
              ? ExtractCsvFromUtf16(page.html, options, title, &parserFailed, links)
              : ExtractCsvFromPageBytes(page.bytes, options, page.charsetLabel, title, &parserFailed, links);
    return !parserFailed;
}

// One write may take only part of the data, as happens with a full pipe, so the loop goes on from
// where the last one stopped; a call interrupted by a signal is simply repeated.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The length goes first, as eight bytes in the machine's own order, so a text may hold line breaks
// or zero bytes: "ab" takes 10 bytes. Both ends are the same program, so the order matches.
bool WriteText(int fd, const std::string& text) {
    const std::uint64_t size = text.size();
    return WriteAll(fd, reinterpret_cast<const char*>(&size), sizeof size) && WriteAll(fd, text.data(), text.size());
}

// Takes a text written by WriteText from bytes at pos.
bool TakeText(const std::string& bytes, std::size_t& pos, std::string& text) {
    std::uint64_t size = 0;
    // Needs pos to be no greater than bytes.size(), or the unsigned subtraction would wrap; each
    // successful call keeps it so. Comparing with what is left, rather than adding size to pos,
    // also holds for a huge size.
    if (bytes.size() - pos < sizeof size) return false;
    std::memcpy(&size, bytes.data() + pos, sizeof size);
    pos += sizeof size;
    if (bytes.size() - pos < size) return false;
    text.assign(bytes, pos, static_cast<std::size_t>(size));
    pos += static_cast<std::size_t>(size);
    return true;
}

// Extracts the page in a child process, which hands back the CSV text, the
// title and, when asked for, the page's links through a pipe. The parser does not survive running out of memory
// (it crashes), and a page may take far more memory to read than its size:
// in a child, running out of the process's memory limit (ulimit -v) ends the
// child, not the batch, and the page is reported. Returns 1 when read, 0 when
// the page could not be read, -1 when no child could be started.
int ExtractInChild(const PageText& page, const ExtractOptions& options, std::string& csv, std::string* title,
                   PageLinks* links) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    // Empties the stdio buffers before the fork, so that the child holds no copy of pending output
    // that could be written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // A crash of the parser leaves no core file in the user's folder.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The status stays 3 until everything has been written; an exception leaves it there too,
        // and the parent takes any status but 0 as a page not read.
        int status = 3;
        try {
            std::string text, pageTitle;
            PageLinks pageLinks;
            // The order in the pipe is the read flag (one byte), title, CSV text and, only with
            // links, the base, the count and each href. The parent takes them in this same order
            // below, so a change here needs the same change there.
            const char read = ExtractHere(page, options, text, &pageTitle, links ? &pageLinks : nullptr) ? 1 : 0;
            bool written = WriteAll(fds[1], &read, 1) && WriteText(fds[1], pageTitle) && WriteText(fds[1], text);
            if (written && links) {
                const std::uint64_t count = pageLinks.hrefs.size();
                written = WriteText(fds[1], pageLinks.base) &&
                          WriteAll(fds[1], reinterpret_cast<const char*>(&count), sizeof count);
                for (std::size_t i = 0; written && i < pageLinks.hrefs.size(); ++i)
                    written = WriteText(fds[1], pageLinks.hrefs[i]);
            }
            status = written ? 0 : 3;
        } catch (...) {
        }
        ::_exit(status);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, since otherwise read would never report the end. It
    // must also drain the pipe before waitpid: a child with more to write than the pipe holds
    // would block, and each would wait for the other.
    std::string bytes;
    bool complete = true;
    try {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        // The read end is closed next, so a child still writing fails or is ended by SIGPIPE, and
        // waitpid does not wait forever.
        complete = false;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal fails WIFEXITED. A first byte of 0 means that the child ran to its
    // end but the parser reported failure.
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.empty() || bytes[0] != 1) return 0;
    std::size_t pos = 1;
    std::string pageTitle;
    if (!TakeText(bytes, pos, pageTitle)) return 0;
    // csv may already be filled when a later part turns out to be cut short; ExtractCsv clears it
    // on failure. title and links are set only after every part has been taken.
    if (!TakeText(bytes, pos, csv)) return 0;
    if (links) {
        PageLinks pageLinks;
        std::uint64_t count = 0;
        if (!TakeText(bytes, pos, pageLinks.base) || bytes.size() - pos < sizeof count) return 0;
        std::memcpy(&count, bytes.data() + pos, sizeof count);
        pos += sizeof count;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string href;
            if (!TakeText(bytes, pos, href)) return 0;
            pageLinks.hrefs.push_back(std::move(href));
        }
        *links = std::move(pageLinks);
    }
    if (title) *title = std::move(pageTitle);
    return 1;
}

}  // namespace

int ParsePageOption(const Args& args, std::size_t& i, PageOptions& options) {
    // a refers to the element, not to the index, so it still names the option after i moves on to
    // the value.
    const std::string& a = args[i];
    if (a == "--render") {
        options.render = true;
        return 1;
    }
    if (a != "--timeout" && a != "--wait" && a != "--max-size") return 0;
    double v = 0;
    // i advances only once the value has parsed, so a missing or malformed number leaves it on the
    // option itself.
    if (i + 1 >= args.size() || !ParseNumber(args[i + 1], v)) return -1;
    ++i;
    if (a == "--timeout") {
        // Whole seconds, at least one: 0 would mean no time-out at all.
        if (v < 1 || v > 86400 || v != std::floor(v)) return -1;
        options.timeoutSeconds = static_cast<long>(v);
    } else if (a == "--wait") {
        // 0 is allowed and turns the pause off, as HostPacer waits only for a positive time;
        // fractions such as 0.5 are allowed too. A negative value cannot get here, because
        // ParseNumber refuses the sign.
        if (v > 3600) return -1;
        options.waitSeconds = v;
    } else {
        // Whole megabytes only. The largest, 4096, becomes 4294967296 bytes where it is multiplied
        // out, which needs the long long of maxMegabytes.
        if (v < 1 || v > 4096 || v != std::floor(v)) return -1;
        options.maxMegabytes = static_cast<long long>(v);
    }
    return 1;
}

bool ParsePageReadArgs(const Args& args, PageReadArgs& out, const std::function<bool(const std::string&)>& ownFlag) {
    bool havePage = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Page options are tried first, then the command's own flags, then the options shared by
        // extract and inspect. A result of 0 falls through to the next test, while -1 ends the
        // parse.
        if (const int taken = ParsePageOption(args, i, out.pageOptions)) {
            if (taken < 0) return false;
        } else if (ownFlag && ownFlag(a)) {
            // the command's own flag, taken
        } else if (a == "--cell-break") {
            if (i + 1 >= args.size()) return false;
            out.cellBreak = Utf8ToCp932(args[++i]);
        } else if (a == "--reading") {
            if (i + 1 >= args.size()) return false;
            const std::string& v = args[++i];
            if (v != "classic" && v != "extended") return false;
            out.extended = v == "extended";
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short for this test and is taken as the page.
            return false;
        } else if (!havePage) {
            out.page = a;
            havePage = true;
        } else {
            return false;
        }
    }
    // Set after the loop, because --reading may stand anywhere among the arguments; without it the
    // elements are not marked.
    out.pageOptions.markStyleHidden = out.extended.value_or(false);
    return havePage;
}

bool IsAddress(const std::string& page) {
    return StartsWithNoCase(page, "http://") || StartsWithNoCase(page, "https://");
}

std::string ShownPage(const std::string& page) {
    std::string shown = page;
    // scheme://[userinfo@]host...: the user information goes.
    const std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos && scheme > 0 &&
        shown.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") >= scheme) {
        const std::size_t start = scheme + 3;
        const std::size_t end = std::min(shown.find_first_of("/?#", start), shown.size());
        const std::size_t at = shown.rfind('@', end - 1);
        if (at != std::string::npos && at >= start) shown.replace(start, at - start, "***");
    }
    return EscapedControls(shown);
}

std::string EscapedControls(const std::string& utf8, const char* kept) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        // strchr also finds the terminator of kept, so without the test for 0 a zero byte would
        // count as kept and go out raw.
        if ((c < 0x20 || c == 0x7F) && !(c != 0 && std::strchr(kept, c))) {
            out += Format("\\x%02X", c);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F in UTF-8
            out += Format("\\u%04X", next);
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

bool ReadPageList(const std::string& path, std::vector<std::string>& pages, std::size_t maxBytes,
                  long timeoutSeconds, bool* timedOut) {
    std::string bytes;
    // Standard input is read as long as it takes: it is what the user pipes in.
    const bool stdinList = path == "-";
    if (!ReadFileBytes(stdinList ? "/dev/stdin" : path, bytes, maxBytes, nullptr,
                       stdinList ? 0 : timeoutSeconds * 1000, timedOut))
        return false;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        // The carriage return is among the blanks, so a list with CRLF line ends gives clean
        // names. Blanks inside a line stay, as file names may hold them.
        const char* blanks = " \t\r\n\f\v";
        const std::size_t first = line.find_first_not_of(blanks);
        if (first == std::string::npos) continue;
        const std::size_t last = line.find_last_not_of(blanks);
        pages.push_back(line.substr(first, last - first + 1));
    }
    return true;
}

void HostPacer::Before(const std::string& address) {
    const std::string host = HostOf(address);
    auto it = last_.find(host);
    // A host not asked before has no entry and is not waited for. With a pause of 1 s and an
    // answer that ended 0.3 s ago, the sleep lasts 0.7 s; a moment already past returns at once.
    if (it != last_.end() && wait_ > 0) {
        const auto until = it->second + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(wait_));
        std::this_thread::sleep_until(until);
    }
}

void HostPacer::After(const std::string& address) { last_[HostOf(address)] = std::chrono::steady_clock::now(); }

PageSource::PageSource(const PageOptions& options) : options_(options), pacer_(options.waitSeconds) {}

// Defined here because pages.h only declares Fetcher and Renderer, and unique_ptr needs the
// complete types to delete them.
PageSource::~PageSource() = default;

bool PageSource::Start(const std::vector<std::string>& pages, std::string& message) {
    // Each part is started once and then kept, so Start can be called again before every page, as
    // ReadPage does.
    if (options_.render && !renderer_) {
        renderer_ = StartRenderer(message);
        if (!renderer_) {
            message = Utf8ToCp932(message);
            return false;
        }
    }
    if (!options_.render && !fetcher_) {
        // The first address is enough to load HTTP; a run over files alone never loads it.
        for (const std::string& page : pages) {
            if (!IsAddress(page)) continue;
            const FetchLimits limits{options_.timeoutSeconds, options_.maxMegabytes * 1024 * 1024};
            fetcher_ = Fetcher::Load(limits, message);
            if (!fetcher_) {
                message = Utf8ToCp932(message);
                return false;
            }
            break;
        }
    }
    return true;
}

bool ExtractCsv(const PageText& page, const ExtractOptions& options, std::string& csv, std::string& message,
                std::string* title, PageLinks* links) {
    csv.clear();
    int read = ExtractInChild(page, options, csv, title, links);
    // No pipe or no child could be had, so the page is read in this process; running out of
    // memory, when it comes as bad_alloc, still counts as a page that cannot be read.
    if (read < 0) {
        try {
            read = ExtractHere(page, options, csv, title, links) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            read = 0;
        }
    }
    if (read == 1) return true;
    csv.clear();
    message = kMsgCannotParse;
    return false;
}

bool PageSource::Read(const std::string& page, PageText& text, std::string& message) {
    return ReadPage(page, text, message);
}

int ReadOnePage(PageSource& source, const std::string& page,
                const std::function<bool(const PageText& text, std::string& message)>& use) {
    std::string message;
    if (!source.Start({page}, message)) {
        PrintError(message);
        return 2;
    }
    PageText text;
    // use runs only after a successful read, and whichever of the two fails leaves its reason in
    // message.
    if (!source.Read(page, text, message) || !use(text, message)) {
        PrintReadFailure(page, message);
        return 1;
    }
    return 0;
}

bool PageSource::ReadPage(const std::string& page, PageText& text, std::string& message) {
    // Clears what an earlier page left, so that its charset label or document cannot be taken for
    // this page's.
    text = PageText();
    const bool address = IsAddress(page);
    if (options_.render) {
        // The render option alone decides that the browser is needed, so no page has to be named.
        if (!Start({}, message)) return false;
        text.fromBrowser = true;
        if (address) pacer_.Before(page);
        const bool ok =
            renderer_->Read(page, options_.timeoutSeconds, options_.markStyleHidden, text.html, message);
        // Noted before ok is looked at: a failed load has asked the host as well, and the next
        // request must wait for it too.
        if (address) pacer_.After(page);
        if (!ok) message = Utf8ToCp932(message);
        return ok;
    }
    if (!address) {
        // A page that is not a regular file (a named pipe, a device) is read
        // within the time-out, as an address is.
        bool tooLarge = false, timedOut = false;
        const long long maxBytes = options_.maxMegabytes * 1024 * 1024;
        if (ReadFileBytes(page, text.bytes, static_cast<std::size_t>(maxBytes), &tooLarge,
                          options_.timeoutSeconds * 1000, &timedOut))
            return true;
        // A time-out is named first, then the size limit; any other failure gets the general
        // message.
        message = timedOut ? NoAnswerMessage(options_.timeoutSeconds) : tooLarge ? TooLargeMessage(maxBytes) : kMsgBadFile;
        return false;
    }
    if (!Start({page}, message)) return false;
    // Every host asked waits its turn, those redirects lead to as well.
    Fetcher::RequestHooks hooks;
    hooks.before = [this](const std::string& asked) { pacer_.Before(asked); };
    hooks.after = [this](const std::string& asked) { pacer_.After(asked); };
    return fetcher_->Fetch(page, text.bytes, text.charsetLabel, message, hooks);
}

}  // namespace tessellan::cli
