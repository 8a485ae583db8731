// The HTTP module: requests with libcurl. Built as a module of its own that
// tessellan-cli loads only for addresses.
#include <curl/curl.h>

#include "cli/fetch_module.h"

namespace {

struct Transfer {
    const TessellanFetchSink* sink;
    long long maxBytes;
    long long received = 0;
    bool tooLarge = false;
};

// Hands the body on as it streams in; past the limit the transfer is stopped.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->received + static_cast<long long>(n) > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->received += static_cast<long long>(n);
    t->sink->body(t->sink->user, data, n);
    return n;
}

void* Open() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised ? curl_easy_init() : nullptr;
}

void Close(void* session) {
    if (session) curl_easy_cleanup(static_cast<CURL*>(session));
}

int Fetch(void* session, const char* address, long timeoutSeconds, long long maxBytes,
          const TessellanFetchSink* sink, long* status) {
    *status = 0;
    CURL* c = static_cast<CURL*>(session);
    curl_easy_reset(c);
    Transfer transfer{sink, maxBytes};
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_URL, address);
    // Only web addresses, also where a redirect points.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "tessellan-cli/1.0");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode rc = curl_easy_perform(c);
    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return kTessellanFetchTooLarge;
    if (rc == CURLE_OPERATION_TIMEDOUT) return kTessellanFetchTimedOut;
    if (rc != CURLE_OK) {
        sink->error(sink->user, error[0] ? error : curl_easy_strerror(rc));
        return kTessellanFetchNetworkError;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, status);
    const char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) sink->contentType(sink->user, type);
    return kTessellanFetchOk;
}

const TessellanFetchApi kApi = {Open, Close, Fetch};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TessellanFetchApi* TessellanFetchApiV1() { return &kApi; }
