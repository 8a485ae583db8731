// Why the batch could not have a page from the web, in the same words whether
// it was fetched over HTTP or loaded in the browser (--render). Plain ASCII:
// the HTTP and browser modules include it as well as the program.
#pragma once

#include <string>

namespace tessellan::cli {

inline std::string NoAnswerMessage(long timeoutSeconds) {
    return "no answer within " + std::to_string(timeoutSeconds) + " s (--timeout)";
}

inline std::string HttpStatusMessage(long status) { return "HTTP status " + std::to_string(status); }

}  // namespace tessellan::cli
