/*
 * Runs the program's side of an HTTP request: it loads the module, drives its function table and
 * turns results into a body, a charset label or a message. Each request gets a new Reply that the
 * module fills through the callbacks, and the loop in Fetch then decides between failure, another
 * request and success. The session is opened by the first fetch, shared by later ones and closed
 * by the destructor.
 */
#include "cli/fetch.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>

#include "cli/fetch_module.h"
#include "cli/module.h"
#include "cli/page_messages.h"
#include "table/page_charset.h"
#include "text/ascii.h"

namespace tessellan::cli {

namespace {

// Collects one request's answer. body points at the caller's string, so bytes land there without a
// second copy.
struct Reply {
    std::string* body = nullptr;
    std::string contentType;
    bool haveContentType = false;
    std::string error;
    std::string redirect;
};

void OnBody(void* user, const char* data, std::size_t size) { static_cast<Reply*>(user)->body->append(data, size); }

void OnContentType(void* user, const char* text) {
    auto* reply = static_cast<Reply*>(user);
    reply->contentType = text;
    reply->haveContentType = true;
}

// The text is copied because the module may build it in a local string that is gone after the
// call.
void OnError(void* user, const char* text) { static_cast<Reply*>(user)->error = text; }

void OnRedirect(void* user, const char* address) { static_cast<Reply*>(user)->redirect = address; }

// Redirects followed for one page, as web clients commonly allow.
constexpr int kMaxRedirects = 20;

}  // namespace

std::unique_ptr<Fetcher> Fetcher::Load(const FetchLimits& limits, std::string& message) {
    const std::string module = ModulePath("libtessellan_fetch.so");
    // Kept loaded to the end: libcurl and its TLS libraries are not made to unload.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        message = "tessellan-cli: an http:// or https:// address needs the HTTP module, which could not be loaded (" +
                  (why ? std::string(why) : module) + ")";
        return nullptr;
    }
    using Entry = const TessellanFetchApi* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "TessellanFetchApiV2"));
    // A missing entry point and a null table end in the same message below.
    const TessellanFetchApi* api = entry ? entry() : nullptr;
    if (!api) {
        message = "tessellan-cli: " + module + " is not the HTTP module of this program";
        return nullptr;
    }
    return std::unique_ptr<Fetcher>(new Fetcher(limits, api));
}

Fetcher::~Fetcher() {
    if (session_) api_->close(session_);
}

bool Fetcher::Fetch(const std::string& address, std::string& body, std::string& charsetLabel,
                    std::string& message, const RequestHooks& hooks) {
    body.clear();
    charsetLabel.clear();
    // opened_ is kept apart from session_ so that a failed open is not tried again: later fetches
    // fail at once.
    if (!opened_) {
        session_ = api_->open();
        opened_ = true;
    }
    if (!session_) {
        message = "network error: cannot start an HTTP session";
        return false;
    }
    // The time-out covers the requests, not the pauses between them.
    using Clock = std::chrono::steady_clock;
    // Time budget shared by all hops: with 30 s, a first request taking 12 s leaves 18000 ms for
    // the next.
    Clock::duration left = std::chrono::seconds(limits_.timeoutSeconds);
    std::string asked = address;
    for (int redirects = 0;; ++redirects) {
        Reply reply;
        reply.body = &body;
        const TessellanFetchSink sink{&reply, OnBody, OnContentType, OnError, OnRedirect};
        long status = 0;
        if (hooks.before) hooks.before(asked);
        const Clock::time_point start = Clock::now();
        // The cast drops fractions, so 0.4 ms would become 0, which libcurl reads as no time-out;
        // hence the floor of 1.
        const long leftMs =
            std::max(1L, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
        const int outcome = api_->fetch(session_, asked.c_str(), leftMs, limits_.maxBytes, &sink, &status);
        left -= Clock::now() - start;
        // Runs before the outcome is examined, so a failed request also gets its after call.
        if (hooks.after) hooks.after(asked);
        switch (outcome) {
            case kTessellanFetchOk:
                break;
            case kTessellanFetchTooLarge:
                body.clear();
                body.shrink_to_fit();
                message = TooLargeMessage(limits_.maxBytes);
                return false;
            case kTessellanFetchTimedOut:
                body.clear();
                message = NoAnswerMessage(limits_.timeoutSeconds);
                return false;
            default:
                body.clear();
                message = "network error: " + reply.error;
                return false;
        }
        // Must precede the status test, which would reject a 3xx. The body is emptied because
        // OnBody appends to the same string.
        if (!reply.redirect.empty()) {
            body.clear();
            // The count starts at 0, so the 21st request may still answer, but not redirect again.
            if (redirects == kMaxRedirects) {
                message = "network error: Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed";
                return false;
            }
            // Without this check, the 1 ms floor would allow another request on a spent budget.
            if (left <= Clock::duration::zero()) {
                message = NoAnswerMessage(limits_.timeoutSeconds);
                return false;
            }
            asked = reply.redirect;
            continue;
        }
        if (status < 200 || status > 299) {
            body.clear();
            message = HttpStatusMessage(status);
            return false;
        }
        if (reply.haveContentType) charsetLabel = CharsetFromContentType(reply.contentType);
        return true;
    }
}

std::string TooLargeMessage(long long maxBytes) {
    return "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB (--max-size)";
}

std::string HostOf(const std::string& address) {
    // scheme://[userinfo@]host[:port][/?#...]; an IPv6 host keeps its brackets.
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return "";
    const std::size_t start = scheme + 3;
    std::size_t end = address.find_first_of("/?#", start);
    if (end == std::string::npos) end = address.size();
    std::string host = address.substr(start, end - start);
    const std::size_t at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    if (!host.empty() && host[0] == '[') {
        const std::size_t close = host.find(']');
        // The colons inside an IPv6 address are not port separators, so the closing bracket ends
        // the host; without one the result is empty.
        host = close == std::string::npos ? std::string() : host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return AsciiLowerCase(host);
}

}  // namespace tessellan::cli
