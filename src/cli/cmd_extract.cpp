#include <cstdio>

#include "cli/commands.h"

namespace tessellan::cli {

int ExtractCommand(const Args&) {
    std::fputs("tessellan-cli: 'extract' is not available yet\n", stderr);
    return 2;
}

}  // namespace tessellan::cli
