// Execute: turns the table shown in the CSV grid into index files. For each
// designated index it walks the race rows, reads the horses' index values,
// builds the race identifiers and appends the lines to the index's output files,
// keeping a copy of what it wrote for the "指数N出力" views.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "output/file_name.h"
#include "output/index_values.h"
#include "output/race_files.h"
#include "output/race_id.h"
#include "output/run_context.h"
#include "project/message_sink.h"
#include "project/project_record.h"
#include "table/grid.h"

namespace tessellan {

// Where Execute's lines go. Execute opens the file of an index (a second time
// when file names change with the racecourse), writes each race's lines as one
// block with "\n" line ends and closes it. Unless told otherwise it appends to
// the files themselves (NewFileAppender); a batch may pass another writer, for
// instance one that collects the lines instead.
class IndexWriter {
public:
    virtual ~IndexWriter() = default;
    // Opens index slot's file at path (code page 932) for appending; false when it cannot.
    virtual bool Open(int slot, const std::string& path) = 0;
    virtual bool IsOpen() const = 0;
    // Appends one block of lines whole, or not at all (false).
    virtual bool WriteBlock(std::string_view lines) = 0;
    // Writes one race's lines; a writer that does not tell races apart appends them.
    virtual bool WriteRace(const RaceLines& race) { return WriteBlock(race.lines); }
    // Why the last Open failed, when the writer has more to say than that the
    // file or folder is wrong ("" otherwise).
    virtual std::string TakeRefusal() { return std::string(); }
    // The start and end of one Execute: with replaceRaces each race replaces
    // the lines of the same race in its file, written at the end.
    virtual void BeginExecute(bool /*replaceRaces*/) {}
    virtual void EndExecute(ExecuteFileReport& /*report*/) {}
    // False when the file was open and a write or the close failed; closing a
    // closed writer does nothing and gives true.
    virtual bool Close() = 0;
};

// The files themselves: opened for appending (created when missing, never
// truncated), every "\n" written as CR LF; locked while written, and races
// replaced in place where the project says so (NewRaceFileWriter).
std::unique_ptr<IndexWriter> NewFileAppender();

// What one Execute works on: the project record, the grid of the CSV list, the
// frame's display mode and page-changed flag, the frame's index outputs (the
// view text of each index, shown by "指数N出力", the enable bytes of those five
// commands, and whether Execute has produced them for the current table; the
// window passes its own frame members) and where messages go.
struct ExecuteEnv {
    ProjectRecord& rec;
    const GridReader& grid;
    int viewMode;     // the frame's m_nViewMode; Execute runs only in kModeCsvList
    int pageChanged;  // the frame's m_bPageChanged
    std::array<std::string, kIndexCount>& indexCsv;  // the frame's m_strIndexCsv
    std::array<int, kIndexCount>& enableIndexView;   // the frame's m_bEnableIndexView
    int& indexOutputReady;                           // the frame's m_bIndexOutputReady
    MessageSink& sink;
    PageFacts page = {};            // the page's title and today, for dates without a year
    IndexWriter* writer = nullptr;  // null: the files themselves
};

// ---- Execute ---------------------------------------------------------------

// Writes index `slot`'s files and view text. Returns false when the index
// stopped with a message.
bool WriteIndexOutput(RunContext& doc, const ExecuteEnv& env, int slot);

// Runs every designated index. Returns true when Execute ran and every designated
// index was written whole, no race left out (the window ignores the result; the
// batch command reports it).
bool RunExecute(RunContext& doc, const ExecuteEnv& env);

// Whether index `slot`'s files are named per racecourse block: its folder or
// file name (the template in output mode 1, the single name otherwise) holds
// "%P", "%K" or "%N". Such an index writes no race whose row stands above the
// first racecourse row: it has no file to go to.
bool FilesPerBlock(const ProjectRecord& rec, int slot);

// The status-bar text of the last Execute: for each index it ran, the races
// and horses written and the files, or the message it stopped with. "" when no
// index ran.
std::string ExecuteSummary(const RunContext& doc);

// Messages.
extern const char kMsgBadFileOrFolder[];    // "指定したファイルまたはフォルダに誤りがあります"
extern const char kMsgReviewIndexFmt[];     // "指数番号[%d]の...見直して下さい"

}  // namespace tessellan
