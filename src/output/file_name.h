// Output file-name templates: the variables %Y, %M, %D (race date), %P
// (racecourse), %K (meeting) and %N (day), their check and their expansion.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "output/run_context.h"
#include "project/message_sink.h"
#include "project/project_record.h"

namespace tessellan {

// True when every variable-like sequence of the template is valid; otherwise
// shows the message of the first bad one and returns false.
bool ValidateFileNameTemplate(std::string_view tmpl, MessageSink& sink);

// OK of the output-file settings of index `slot`: false, after the template
// check's message, when the per-day template is refused; otherwise true, after
// saying so when the chosen layout holds meeting and day while 回次日次 is off.
bool AcceptOutputSettings(const ProjectRecord& rec, int slot, MessageSink& sink);

enum class ExpandPass {
    Date,   // %Y, %M, %D
    Block,  // %Y, %M, %D and %P, %K, %N
};
std::string ExpandFileName(const RunContext& doc, std::string_view text, ExpandPass pass);

}  // namespace tessellan
