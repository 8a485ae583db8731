// Fetching an address's bytes over HTTP(S), through the HTTP module
// (fetch_module.h) that is loaded only when a command reads an address.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct TessellanFetchApi;

namespace tessellan::cli {

struct FetchLimits {
    long timeoutSeconds = 30;
    long long maxBytes = 64LL * 1024 * 1024;
};

class Fetcher {
public:
    // Loads the HTTP module; null with a message (UTF-8, for standard error)
    // when this installation has none.
    static std::unique_ptr<Fetcher> Load(const FetchLimits& limits, std::string& message);
    ~Fetcher();
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;

    // Called around every request a fetch makes, the first and each
    // redirect's, with the address asked: before it (to wait for its host)
    // and after it.
    struct RequestHooks {
        std::function<void(const std::string& address)> before, after;
    };

    // The body of address after redirects (at most 20; the time-out covers
    // them all), and the charset label of the final response's Content-Type
    // ("" when it names none). False with a message naming what went wrong
    // (HTTP status, time-out, size, network error).
    bool Fetch(const std::string& address, std::string& body, std::string& charsetLabel, std::string& message,
               const RequestHooks& hooks = {});

private:
    Fetcher(const FetchLimits& limits, const TessellanFetchApi* api) : limits_(limits), api_(api) {}

    FetchLimits limits_;
    const TessellanFetchApi* api_;
    void* session_ = nullptr;  // opened with the first request, kept so connections are kept
    bool opened_ = false;
};

// "larger than N MB (--max-size)"
std::string TooLargeMessage(long long maxBytes);

// The host of an address, lower-case; "" when it has none.
std::string HostOf(const std::string& address);

}  // namespace tessellan::cli
