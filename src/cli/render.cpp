#include "cli/render.h"

#include <dlfcn.h>

#include "cli/module.h"

namespace tessellan::cli {

std::unique_ptr<Renderer> StartRenderer(std::string& message) {
    const std::string module = ModulePath("libtessellan_render.so");
    // Kept loaded to the end: Qt does not unload.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        message = "tessellan-cli: --render needs the browser, which this build does not include "
                  "(build with the desktop program; " + module + " not loaded)";
        return nullptr;
    }
    using Start = Renderer* (*)();
    auto start = reinterpret_cast<Start>(::dlsym(handle, "TessellanStartRenderer"));
    if (!start) {
        message = "tessellan-cli: " + module + " is not the browser module of this program";
        return nullptr;
    }
    return std::unique_ptr<Renderer>(start());
}

}  // namespace tessellan::cli
