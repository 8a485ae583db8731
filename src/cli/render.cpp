#include "cli/render.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace tessellan::cli {

namespace {

// The folder of the running program, with a trailing slash.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    std::string s(path, static_cast<std::size_t>(n));
    return s.substr(0, s.rfind('/') + 1);
}

}  // namespace

std::unique_ptr<Renderer> StartRenderer(std::string& message) {
    // Beside the program in a build folder; in lib/tessellan once installed.
    std::string module = ProgramFolder() + "libtessellan_render.so";
    if (::access(module.c_str(), F_OK) != 0) {
        const std::string installed = ProgramFolder() + "../lib/tessellan/libtessellan_render.so";
        if (::access(installed.c_str(), F_OK) == 0) module = installed;
    }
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
