// The messages and names several parts of the program show, each written once.
// Messages one part alone shows stay with that part.
#pragma once

#include "project/project_record.h"

namespace tessellan {

// A page, CSV file or list of pages that cannot be read, or a file that cannot
// be written.
inline constexpr char kMsgBadFile[] = "指定したファイルに誤りがあります";

// A designation, an update or Execute asked for while the window does not show
// the CSV list.
inline constexpr char kMsgSwitchToCsvView[] = "CSVビューに切り替えてください";

// A designated index's identifiers hold meeting and day while 回次日次 is off:
// said at the output-file and settings dialogs' OK, by `designate` and `run`.
inline constexpr char kMsgKaiNichiOff[] =
    "この出力形式には回次・日次が含まれますが、回次日次使用がオフです。00として出力されます";

// The indexes as the window's messages name them.
inline constexpr const char* kIndexNames[kIndexCount] = {"指数１", "指数２", "指数３", "指数４", "指数５"};

}  // namespace tessellan
