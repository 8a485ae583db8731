#include "cli/pages.h"

#include <sys/mman.h>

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
#include "text/ascii.h"
#include "text/cp932.h"

namespace tessellan::cli {

const char kPageOptionsUsage[] =
    "  PAGE is a file or an http:// or https:// address\n"
    "  --render          load each page in the browser and read it after its scripts ran\n"
    "  --timeout SECONDS time-out per page (30)\n"
    "  --wait SECONDS    pause between two requests to the same host (1)\n"
    "  --max-size MB     refuse a larger page (64)\n";

namespace {

bool ParseNumber(const std::string& s, double& out) {
    if (s.empty() || s.size() > 12) return false;
    for (char c : s)
        if (!(c >= '0' && c <= '9') && c != '.') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// Whether the address space left allows parsing a page of pageBytes. The
// parser does not survive running out of memory (it crashes), so a page it
// could not finish within the process's memory limit (ulimit -v) is refused
// before it is parsed: the reading of any page takes less than 80 times its
// size beyond the program's own 128 MB. The room is only reserved, never
// touched, and given back at once.
bool RoomToParse(std::size_t pageBytes) {
    constexpr std::size_t kBase = 128u << 20;
    constexpr std::size_t kPerByte = 80;
    if (pageBytes > (SIZE_MAX - kBase) / kPerByte) return false;
    const std::size_t room = kBase + kPerByte * pageBytes;
    void* p = ::mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    ::munmap(p, room);
    return true;
}

}  // namespace

int ParsePageOption(const Args& args, std::size_t& i, PageOptions& options) {
    const std::string& a = args[i];
    if (a == "--render") {
        options.render = true;
        return 1;
    }
    if (a != "--timeout" && a != "--wait" && a != "--max-size") return 0;
    double v = 0;
    if (i + 1 >= args.size() || !ParseNumber(args[i + 1], v)) return -1;
    ++i;
    if (a == "--timeout") {
        // Whole seconds, at least one: 0 would mean no time-out at all.
        if (v < 1 || v > 86400 || v != std::floor(v)) return -1;
        options.timeoutSeconds = static_cast<long>(v);
    } else if (a == "--wait") {
        if (v > 3600) return -1;
        options.waitSeconds = v;
    } else {
        if (v < 1 || v > 4096 || v != std::floor(v)) return -1;
        options.maxMegabytes = static_cast<long long>(v);
    }
    return 1;
}

bool ParsePageReadArgs(const Args& args, PageReadArgs& out, const std::function<bool(const std::string&)>& ownFlag) {
    bool havePage = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            return false;
        } else if (!havePage) {
            out.page = a;
            havePage = true;
        } else {
            return false;
        }
    }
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
    if (it != last_.end() && wait_ > 0) {
        const auto until = it->second + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(wait_));
        std::this_thread::sleep_until(until);
    }
}

void HostPacer::After(const std::string& address) { last_[HostOf(address)] = std::chrono::steady_clock::now(); }

PageSource::PageSource(const PageOptions& options) : options_(options), pacer_(options.waitSeconds) {}

PageSource::~PageSource() = default;

bool PageSource::Start(const std::vector<std::string>& pages, std::string& message) {
    if (options_.render && !renderer_) {
        renderer_ = StartRenderer(message);
        if (!renderer_) {
            message = Utf8ToCp932(message);
            return false;
        }
    }
    if (!options_.render && !fetcher_) {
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
                std::string* title) {
    bool parserFailed = false;
    csv = page.fromBrowser ? ExtractCsvFromUtf16(page.html, options, title, &parserFailed)
                           : ExtractCsvFromPageBytes(page.bytes, options, page.charsetLabel, title, &parserFailed);
    if (parserFailed) message = kMsgCannotParse;
    return !parserFailed;
}

bool PageSource::Read(const std::string& page, PageText& text, std::string& message) {
    if (!ReadPage(page, text, message)) return false;
    if (RoomToParse(text.fromBrowser ? text.html.size() * 2 : text.bytes.size())) return true;
    text = PageText();
    message = kMsgCannotParse;
    return false;
}

int ReadOnePage(PageSource& source, const std::string& page,
                const std::function<bool(const PageText& text, std::string& message)>& use) {
    std::string message;
    if (!source.Start({page}, message)) {
        PrintError(message);
        return 2;
    }
    PageText text;
    if (!source.Read(page, text, message) || !use(text, message)) {
        PrintReadFailure(page, message);
        return 1;
    }
    return 0;
}

bool PageSource::ReadPage(const std::string& page, PageText& text, std::string& message) {
    text = PageText();
    const bool address = IsAddress(page);
    if (options_.render) {
        if (!Start({}, message)) return false;
        text.fromBrowser = true;
        if (address) pacer_.Before(page);
        const bool ok =
            renderer_->Read(page, options_.timeoutSeconds, options_.markStyleHidden, text.html, message);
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
