#include <cstdio>

#include "cli/commands.h"

namespace tessellan::cli {

int DesignateCommand(const Args&) {
    std::fputs("tessellan-cli: 'designate' is not available yet\n", stderr);
    return 2;
}

}  // namespace tessellan::cli
