// The browser in batch (--render): one page without a window, started once and
// loaded with every page of the run. It lives in a module next to the program
// (libtessellan_render.so, built with the desktop program, behind the C
// interface of render_module.h), loaded only when asked for; a build without
// it has no browser and says so.
#pragma once

#include <memory>
#include <string>

namespace tessellan::cli {

class Renderer {
public:
    virtual ~Renderer() = default;
    // Loads page (a file path or an address) in the browser, lets its scripts
    // run until it has loaded and reads the document as the window reads it
    // (UTF-16). False with a message (UTF-8) when the page cannot be had.
    virtual bool Read(const std::string& page, long timeoutSeconds, bool markStyleHidden, std::u16string& html,
                      std::string& message) = 0;
};

// The browser, started; null with a message when this build has none.
std::unique_ptr<Renderer> StartRenderer(std::string& message);

}  // namespace tessellan::cli
