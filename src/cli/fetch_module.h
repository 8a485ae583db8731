// The HTTP module (libtessellan_fetch.so): libcurl behind a plain C interface.
// tessellan-cli loads it only when a page is an address, so that the batch
// over files starts without libcurl and the many libraries it brings in. The
// interface holds no C++ type: the module and the program need not share a
// C++ runtime.
#pragma once

#include <cstddef>

extern "C" {

// What became of one request.
enum TessellanFetchOutcome {
    kTessellanFetchOk = 0,            // an answer came; its status is in *status
    kTessellanFetchTooLarge = 1,      // the body passed maxBytes
    kTessellanFetchTimedOut = 2,      // no whole answer within the time-out
    kTessellanFetchNetworkError = 3,  // anything else; the sink's error gets libcurl's words
};

// Where the answer goes; user is handed back to every call.
struct TessellanFetchSink {
    void* user;
    void (*body)(void* user, const char* data, std::size_t size);
    void (*contentType)(void* user, const char* text);  // the response's, when it names one
    void (*error)(void* user, const char* text);
    // An answer that redirects (a 3xx status with a Location): where it
    // leads, as an absolute address. The module does not follow it: the
    // program asks for that address itself, pacing its host.
    void (*redirect)(void* user, const char* address);
};

struct TessellanFetchApi {
    // One session keeps its connections from request to request; null when
    // none can be started.
    void* (*open)();
    void (*close)(void* session);
    // Requests address (http and https only; certificates are checked) and
    // streams the body into sink; a redirect is reported, not followed.
    int (*fetch)(void* session, const char* address, long timeoutMilliseconds, long long maxBytes,
                 const TessellanFetchSink* sink, long* status);
};

// The module's one exported symbol.
const TessellanFetchApi* TessellanFetchApiV2();

}  // extern "C"
