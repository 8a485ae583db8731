/*
 * Finds a loadable module by probing two places relative to the running executable, not to the
 * current directory, unless /proc/self/exe cannot be read.
 */
#include "cli/module.h"

#include <unistd.h>

#include <climits>

namespace tessellan::cli {

namespace {

// The folder of the running program, with a trailing slash.
std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    std::string s(path, static_cast<std::size_t>(n));
    return s.substr(0, s.rfind('/') + 1);
}

}  // namespace

std::string ModulePath(const std::string& fileName) {
    const std::string folder = ProgramFolder();
    const std::string beside = folder + fileName;
    if (::access(beside.c_str(), F_OK) == 0) return beside;
    const std::string installed = folder + "../lib/tessellan/" + fileName;
    if (::access(installed.c_str(), F_OK) == 0) return installed;
    return beside;
}

}  // namespace tessellan::cli
