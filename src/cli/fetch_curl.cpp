// The HTTP module: requests with libcurl. Built as a module of its own that
// tessellan-cli loads only for addresses.
#include <curl/curl.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "cli/fetch_module.h"
#include "text/ascii.h"

namespace {

// A compressed body is unpacked here rather than by libcurl, which takes a
// gzip or deflate stream cut short for the whole answer: such an answer is
// refused like a plain one cut short.
class Unpacker {
public:
    ~Unpacker() { End(); }
    // For the Content-Encoding of the answer: identity passes bytes through.
    // False for an encoding this module does not unpack.
    bool Start(const std::string& encoding) {
        End();
        finished_ = fed_ = raw_ = false;
        if (encoding.empty() || encoding == "identity") {
            mode_ = Mode::Identity;
            return true;
        }
        if (encoding == "gzip" || encoding == "x-gzip") mode_ = Mode::Gzip;
        else if (encoding == "deflate") mode_ = Mode::Deflate;
        else return false;
        return Init(mode_ == Mode::Gzip ? 15 + 16 : 15);
    }
    // Unpacks data, handing the bytes to out; false when the data are not of
    // the encoding or out refuses them.
    template <typename Out>
    bool Feed(const char* data, std::size_t size, Out&& out) {
        if (mode_ == Mode::Identity) return out(data, size);
        const bool first = !fed_;
        fed_ = true;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z_.avail_in = static_cast<uInt>(size);
        unsigned char buffer[16384];
        while (z_.avail_in > 0 && !finished_) {
            z_.next_out = buffer;
            z_.avail_out = sizeof buffer;
            int rc = inflate(&z_, Z_NO_FLUSH);
            // Some servers send "deflate" without its zlib header: read it raw.
            if (rc == Z_DATA_ERROR && mode_ == Mode::Deflate && first && !raw_) {
                raw_ = true;
                if (!Init(-15)) return false;
                z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
                z_.avail_in = static_cast<uInt>(size);
                continue;
            }
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
            const std::size_t produced = sizeof buffer - z_.avail_out;
            if (produced && !out(reinterpret_cast<const char*>(buffer), produced)) return false;
            if (rc == Z_STREAM_END) finished_ = true;
            else if (rc == Z_BUF_ERROR) break;
        }
        return true;
    }
    // Whether the whole body arrived: a compressed stream reached its end.
    bool Complete() const { return mode_ == Mode::Identity || finished_; }

private:
    enum class Mode { Identity, Gzip, Deflate };
    bool Init(int windowBits) {
        End();
        std::memset(&z_, 0, sizeof z_);
        open_ = inflateInit2(&z_, windowBits) == Z_OK;
        return open_;
    }
    void End() {
        if (open_) inflateEnd(&z_);
        open_ = false;
    }

    Mode mode_ = Mode::Identity;
    z_stream z_{};
    bool open_ = false;
    bool fed_ = false;      // data came before
    bool raw_ = false;      // "deflate" read without its zlib header
    bool finished_ = false;
};

struct Transfer {
    const TessellanFetchSink* sink = nullptr;
    long long maxBytes = 0;
    long long received = 0;
    bool tooLarge = false;
    // The Content-Encoding of the answer being received, lower case.
    std::string encoding;
    bool started = false;
    bool badEncoding = false;
    Unpacker unpacker;
};

std::string LowerTrimmed(const char* data, std::size_t size) {
    std::string s(data, size);
    const char* blanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return tessellan::AsciiLowerCase(s.substr(first, s.find_last_not_of(blanks) - first + 1));
}

// Notes the Content-Encoding of the answer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const char name[] = "content-encoding:";
    const std::string line = LowerTrimmed(data, n);
    if (line.compare(0, 5, "http/") == 0) t->encoding.clear();
    else if (line.compare(0, sizeof name - 1, name) == 0)
        t->encoding = LowerTrimmed(line.data() + sizeof name - 1, line.size() - (sizeof name - 1));
    return n;
}

// Hands the body on, unpacked, as it streams in; past the limit the transfer is stopped.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!t->started) {
        t->started = true;
        if (!t->unpacker.Start(t->encoding)) {
            t->badEncoding = true;
            return 0;
        }
    }
    const bool ok = t->unpacker.Feed(data, n, [t](const char* bytes, std::size_t length) {
        if (t->received + static_cast<long long>(length) > t->maxBytes) {
            t->tooLarge = true;
            return false;
        }
        t->received += static_cast<long long>(length);
        t->sink->body(t->sink->user, bytes, length);
        return true;
    });
    if (!ok && !t->tooLarge) t->badEncoding = true;
    return ok ? n : 0;
}

void* Open() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised ? curl_easy_init() : nullptr;
}

void Close(void* session) {
    if (session) curl_easy_cleanup(static_cast<CURL*>(session));
}

int Fetch(void* session, const char* address, long timeoutMilliseconds, long long maxBytes,
          const TessellanFetchSink* sink, long* status) {
    *status = 0;
    CURL* c = static_cast<CURL*>(session);
    curl_easy_reset(c);
    Transfer transfer;
    transfer.sink = sink;
    transfer.maxBytes = maxBytes;
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_URL, address);
    // Only web addresses. A redirect is handed back to the program, which
    // asks for where it leads as for any address.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMilliseconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "tessellan-cli/1.0");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode rc = curl_easy_perform(c);
    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return kTessellanFetchTooLarge;
    if (rc == CURLE_OPERATION_TIMEDOUT) return kTessellanFetchTimedOut;
    if (transfer.badEncoding) {
        const std::string what = "the answer's content encoding (" + transfer.encoding + ") cannot be read";
        sink->error(sink->user, what.c_str());
        return kTessellanFetchNetworkError;
    }
    if (rc != CURLE_OK) {
        sink->error(sink->user, error[0] ? error : curl_easy_strerror(rc));
        return kTessellanFetchNetworkError;
    }
    if (!transfer.unpacker.Complete()) {
        sink->error(sink->user, "the compressed answer ended early");
        return kTessellanFetchNetworkError;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, status);
    const char* location = nullptr;
    if (*status >= 300 && *status <= 399 && curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location && *location)
        sink->redirect(sink->user, location);
    const char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) sink->contentType(sink->user, type);
    return kTessellanFetchOk;
}

const TessellanFetchApi kApi = {Open, Close, Fetch};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TessellanFetchApi* TessellanFetchApiV2() { return &kApi; }
