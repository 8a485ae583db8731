// Fetching an address's bytes over HTTP(S) with libcurl.
#pragma once

#include <string>

namespace tessellan::cli {

struct FetchLimits {
    long timeoutSeconds = 30;
    long long maxBytes = 64LL * 1024 * 1024;
};

class Fetcher {
public:
    explicit Fetcher(const FetchLimits& limits);
    ~Fetcher();
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;

    // The body of address after redirects, and the charset label of the final
    // response's Content-Type ("" when it names none). False with a message
    // naming what went wrong (HTTP status, time-out, size, network error).
    bool Fetch(const std::string& address, std::string& body, std::string& charsetLabel, std::string& message);

private:
    FetchLimits limits_;
    void* curl_;  // CURL*, one handle reused so connections are kept
};

// The host of an address, lower-case; "" when it has none.
std::string HostOf(const std::string& address);

}  // namespace tessellan::cli
