// A tessellan-cli built without the desktop program has no browser.
#include "cli/render.h"

namespace tessellan::cli {

std::unique_ptr<Renderer> StartRenderer(std::string& message) {
    message = "tessellan-cli: --render needs the browser, which this build does not include "
              "(build with the desktop program)";
    return nullptr;
}

}  // namespace tessellan::cli
