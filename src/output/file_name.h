// Output file-name templates: the variables %Y, %M, %D (race date), %P
// (racecourse), %K (meeting) and %N (day), their check and their expansion.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "output/run_context.h"
#include "project/message_sink.h"

namespace tessellan {

// True when every variable-like sequence of the template is valid; otherwise
// shows the message of the first bad one and returns false.
bool ValidateFileNameTemplate(std::string_view tmpl, MessageSink& sink);

enum class ExpandPass {
    Date,   // %Y, %M, %D
    Block,  // %Y, %M, %D and %P, %K, %N
};
std::string ExpandFileName(const RunContext& doc, std::string_view text, ExpandPass pass);

}  // namespace tessellan
