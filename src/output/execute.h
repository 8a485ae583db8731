// Execute: turns the table shown in the CSV grid into index files. For each
// designated index it walks the race rows, reads the horses' index values,
// builds the race identifiers and appends the lines to the index's output files,
// keeping a copy of what it wrote for the "指数N出力" views.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "project/message_sink.h"
#include "project/project_record.h"
#include "table/grid.h"

namespace tessellan {

constexpr int kHorseSlots = 18;

// What the last Execute did with one index, for the window to tell the user.
struct IndexRunResult {
    enum class State { NotRun, Written, Failed };
    State state = State::NotRun;
    int races = 0;                    // races whose lines were written
    int horses = 0;                   // horse values written, over every race
    std::vector<std::string> files;   // the files written to, in order (code page 932 paths)
    std::vector<std::string> messages;  // the messages the index showed, in order
};

// The working values of Execute. The document owns one; the values stay from one
// race, block and run to the next.
struct RunContext {
    // 1 = "処理実行" is enabled (set when the project settings are confirmed or a
    // project file is opened).
    int m_bCanExecute = 0;

    // Race identifier components, code page 932 text.
    std::string m_strIdYear;    // "%04d"
    std::string m_strIdMonth;   // "%02d"
    std::string m_strIdDay;     // "%02d"
    std::string m_strIdYear2;   // two-digit year
    std::string m_strIdCourse;  // racecourse code of the current block, "%02d"
    std::string m_strIdKai;     // meeting number of the current block, "%02d"
    std::string m_strIdNichi;   // day number of the current block, "%02d"
    std::string m_strIdRace;    // race number of the current race, "%02d"

    // Index values of the current race: slot n-1 holds the value of horse n.
    std::array<std::string, kHorseSlots> m_strHorseValue;
    // Number of horses of each race row.
    std::array<int, kMaxRaces> m_nHorseCount{};

    // What the last Execute did with each index; every slot NotRun before it.
    std::array<IndexRunResult, kIndexCount> m_indexResult{};
};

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
};

// ---- race identifiers ------------------------------------------------------

// m_strIdYear, m_strIdMonth and m_strIdDay from the record's date texts.
void PrepareDateStrings(RunContext& doc, const ProjectRecord& rec);
// m_strIdYear2: the year minus 2000, or minus 1900 when that would be negative.
void PrepareYear2(RunContext& doc);

// Readings of single cells, as Execute applies them.
// Racecourse code: the first racecourse of the table named in the text; 10 when none.
int CourseCodeOfCell(std::string_view text);
// Meeting number: the last run of digits before the first sep ("回"); 0 when none.
int KaiNumberOfCell(std::string_view text, std::string_view sep);
// Day number: the last run of digits before the "日" that follows the first "回";
// 0 when there is none. daySep is the record's day separator ("日"): a text
// without it reads 0.
int NichiNumberOfCell(std::string_view text, std::string_view daySep);
// Race number: the first run of digits before the first "R" or "Ｒ"; 0 when none.
int RaceNumberOfCell(std::string_view text);

// Block 0..2: m_strIdCourse, and m_strIdKai and m_strIdNichi when the record uses
// meeting and day numbers.
void ReadBlockValues(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, int block);
// Race 0..35 (its position in m_nRaceRow): m_strIdRace.
void ReadRaceNumber(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, int race);
// One step of Execute's walk over the race rows: the race (its position in
// m_nRaceRow) and the racecourse block whose values are read before it, -1
// when the race stays in the block of the race before.
struct RaceStep {
    int race;
    int enteredBlock;
};
// Every race of the record in order, with the blocks entered: a block is entered
// at the first race whose row lies at or below the block's racecourse row, the
// racecourse row lying at or below the row of the race before.
std::vector<RaceStep> RaceWalk(const ProjectRecord& rec);

// The race identifier of the current race in save format 1..6 (without the horse
// number of formats 2, 4 and 6); "" for any other format.
std::string BuildRaceId(const RunContext& doc, int format);

// ---- file-name templates ---------------------------------------------------

// True when every variable-like sequence of the template is valid; otherwise
// shows the message of the first bad one and returns false.
bool ValidateFileNameTemplate(std::string_view tmpl, MessageSink& sink);

enum class ExpandPass {
    Date,   // %Y, %M, %D
    Block,  // %Y, %M, %D and %P, %K, %N
};
std::string ExpandFileName(const RunContext& doc, std::string_view text, ExpandPass pass);

// ---- index values ----------------------------------------------------------

// Piece `ordinal` (1-based) of text split at delim; the last piece stands for
// every later one; ordinal 0 gives "".
std::string ChoosePiece(std::string_view text, std::string_view delim, int ordinal);
// A value text cleaned for a numeric (valueType 1) or symbol (2) slot.
std::string CleanValue(std::string_view value, int valueType);

// Whether race `race`'s header cell of the horse numbers holds the horse label,
// and index `slot`'s header cell of that race the index label.
bool HorseHeadMatches(const ProjectRecord& rec, const GridReader& grid, int race);
bool IndexHeadMatches(const ProjectRecord& rec, const GridReader& grid, int slot, int race);

// One horse of a race as Execute reads it: the number, the cell it was read
// from and the cell of index `slot`'s value beside it.
struct RaceHorse {
    int number;  // 1..18
    long long horseRow, horseCol;
    long long valueRow, valueCol;
};
// Race `race`'s horse cells in order, up to the first cell that holds no horse
// number. False when a multi-number horse cell lacks its delimiter.
bool ReadRaceHorses(const ProjectRecord& rec, const GridReader& grid, int slot, int race,
                    std::vector<RaceHorse>& horses);

// Reads race `race`'s horses and index `slot`'s values into doc. On failure it has
// shown its message and returns false.
bool ExtractIndexValues(RunContext& doc, ProjectRecord& rec, const GridReader& grid, int slot, int race,
                        MessageSink& sink);

// ---- Execute ---------------------------------------------------------------

// Writes index `slot`'s files and view text. Returns false when the index
// stopped with a message.
bool WriteIndexOutput(RunContext& doc, const ExecuteEnv& env, int slot);

// Runs every designated index. Returns true when Execute ran and every designated
// index was written (the window ignores the result; the batch command reports it).
bool RunExecute(RunContext& doc, const ExecuteEnv& env);

// The status-bar text of the last Execute: for each index it ran, the races
// and horses written and the files, or the message it stopped with. "" when no
// index ran.
std::string ExecuteSummary(const RunContext& doc);

// Messages.
extern const char kMsgSwitchToCsvView[];    // "CSVビューに切り替えてください"
extern const char kMsgBadFileOrFolder[];    // "指定したファイルまたはフォルダに誤りがあります"
extern const char kMsgReviewIndexFmt[];     // "指数番号[%d]の...見直して下さい"
extern const char kMsgIndexFailed[];        // "指数処理に失敗しました"
extern const char kMsgHorseDelimMissing[];  // "馬番セル中の指定位置に区切り文字がありません！"

}  // namespace tessellan
