#include <cstdio>

#include "cli/commands.h"

namespace tessellan::cli {

int RunCommand(const Args&) {
    std::fputs("tessellan-cli: 'run' is not available yet\n", stderr);
    return 2;
}

}  // namespace tessellan::cli
