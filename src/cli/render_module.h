// The browser module (libtessellan_render.so): Qt WebEngine behind a plain C
// interface. tessellan-cli loads it only for --render, so that the batch
// without it starts without Qt. The interface holds no C++ type: the module
// and the program need not share a C++ runtime, and each frees only what it
// allocated itself (texts are handed over through the sink and copied there).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// What became of one page.
enum TessellanRenderOutcome {
    kTessellanRenderOk = 0,      // the document went to the sink's html
    kTessellanRenderFailed = 1,  // the page cannot be had; the sink's message says why
    kTessellanRenderBadFile = 2,  // the page names no file that can be read (no message: the program words it)
};

// Where the page goes; user is handed back to every call.
struct TessellanRenderSink {
    void* user;
    // The serialised document: length UTF-16 code units (native byte order).
    void (*html)(void* user, const std::uint16_t* text, std::size_t length);
    // Why the page cannot be had (UTF-8, ending in a NUL).
    void (*message)(void* user, const char* text);
};

struct TessellanRenderApi {
    // Starts the browser (one page without a window, kept for every page of
    // the run); null when it cannot be started.
    void* (*start)();
    void (*stop)(void* browser);
    // Loads page (a file path or an http/https address: pageLength bytes of
    // UTF-8) and lets its scripts run until it has loaded, then reads its
    // document as the window reads it; markStyleHidden non-zero marks what the
    // page's style sheets hide. charset (NUL-terminated, "" for none) is the
    // charset a file's bytes are in where its declaration names another: the
    // browser is given it as the transport's. One time-out for loading and reading.
    int (*read)(void* browser, const char* page, std::size_t pageLength, long timeoutSeconds, int markStyleHidden,
                const char* charset, const TessellanRenderSink* sink);
};

// The module's one exported symbol.
const TessellanRenderApi* TessellanRenderApiV2();

}  // extern "C"
