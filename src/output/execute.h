// Execute: turns the table shown in the CSV grid into index files. For each
// designated index it walks the race rows, reads the horses' index values,
// builds the race identifiers and appends the lines to the index's output files,
// keeping a copy of what it wrote for the "指数N出力" views.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "output/file_name.h"
#include "output/index_values.h"
#include "output/race_id.h"
#include "output/run_context.h"
#include "project/message_sink.h"
#include "project/project_record.h"
#include "table/grid.h"

namespace tessellan {

// What one Execute works on: the project record, the grid of the CSV list, the
// frame's display mode and page-changed flag, the frame's index outputs (the
// view text of each index, shown by "指数N出力", the enable bytes of those five
// commands, and whether Execute has produced them for the current table; the
// window passes its own frame members) and where messages go.
struct ExecuteEnv {
    ProjectRecord& rec;
    const GridReader& grid;
    int viewMode;     // the frame's m_nViewMode; Execute runs only in 2 (CSV list)
    int pageChanged;  // the frame's m_bPageChanged
    std::array<std::string, kIndexCount>& indexCsv;  // the frame's m_strIndexCsv
    std::array<int, kIndexCount>& enableIndexView;   // the frame's m_bEnableIndexView
    int& indexOutputReady;                           // the frame's m_bIndexOutputReady
    MessageSink& sink;
    PageFacts page = {};  // the page's title and today, for dates without a year
};

// ---- Execute ---------------------------------------------------------------

// Writes index `slot`'s files and view text. Returns false when the index
// stopped with a message.
bool WriteIndexOutput(RunContext& doc, const ExecuteEnv& env, int slot);

// Runs every designated index. Returns true when Execute ran and every designated
// index was written (the window ignores the result; the batch command reports it).
bool RunExecute(RunContext& doc, const ExecuteEnv& env);

// Messages.
extern const char kMsgSwitchToCsvView[];    // "CSVビューに切り替えてください"
extern const char kMsgBadFileOrFolder[];    // "指定したファイルまたはフォルダに誤りがあります"
extern const char kMsgReviewIndexFmt[];     // "指数番号[%d]の...見直して下さい"

}  // namespace tessellan
