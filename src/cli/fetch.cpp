#include "cli/fetch.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

#include "table/page_charset.h"

namespace tessellan::cli {

namespace {

struct Body {
    std::string* out;
    long long maxBytes;
    bool tooLarge = false;
};

// Takes the body as it streams in; past the limit the transfer is stopped.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (static_cast<long long>(body->out->size() + n) > body->maxBytes) {
        body->tooLarge = true;
        return 0;
    }
    body->out->append(data, n);
    return n;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Megabytes(long long bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

}  // namespace

Fetcher::Fetcher(const FetchLimits& limits) : limits_(limits) {
    GlobalInit();
    curl_ = curl_easy_init();
}

Fetcher::~Fetcher() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

bool Fetcher::Fetch(const std::string& address, std::string& body, std::string& charsetLabel,
                    std::string& message) {
    body.clear();
    charsetLabel.clear();
    CURL* c = static_cast<CURL*>(curl_);
    if (!c) {
        message = "network error: cannot start an HTTP session";
        return false;
    }
    curl_easy_reset(c);
    Body sink{&body, limits_.maxBytes};
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    // Only web addresses, also where a redirect points.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, limits_.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "tessellan-cli/1.0");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode rc = curl_easy_perform(c);
    if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        body.clear();
        body.shrink_to_fit();
        message = "larger than " + Megabytes(limits_.maxBytes) + " (--max-size)";
        return false;
    }
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        body.clear();
        message = "no answer within " + std::to_string(limits_.timeoutSeconds) + " s (--timeout)";
        return false;
    }
    if (rc != CURLE_OK) {
        body.clear();
        message = std::string("network error: ") + (error[0] ? error : curl_easy_strerror(rc));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        body.clear();
        message = "HTTP status " + std::to_string(status);
        return false;
    }
    const char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        charsetLabel = CharsetFromContentType(type);
    return true;
}

std::string HostOf(const std::string& address) {
    GlobalInit();
    std::string host;
    CURLU* u = curl_url();
    if (!u) return host;
    char* part = nullptr;
    if (curl_url_set(u, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
        host = part;
        for (char& ch : host)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    curl_free(part);
    curl_url_cleanup(u);
    return host;
}

}  // namespace tessellan::cli
