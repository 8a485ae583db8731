// Index values: the horses of one race and the index value beside each.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "output/run_context.h"
#include "project/message_sink.h"
#include "project/project_record.h"
#include "table/grid.h"

namespace tessellan {

// Piece `ordinal` (1-based) of text split at delim; the last piece stands for
// every later one; ordinal 0 gives "".
std::string ChoosePiece(std::string_view text, std::string_view delim, int ordinal);
// A value text cleaned for a numeric (valueType 1) or symbol (2) slot. A
// numeric value is first read as ASCII (AsciiNumberText): full-width digits
// and signs, thousands separators dropped.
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
// Race `race`'s horse cells in order (ReadRunnerRun): from the first horse
// under the race's own header, up to the end of its distinct horse numbers; a
// row that is not a horse is passed over where the numbers go on (with several
// races, within the race's own rows). False when a multi-number horse cell lacks its delimiter. doubtfulAfter
// (when given) is the number after a header copy that does not continue the
// run, 0 when the run ended plainly.
bool ReadRaceHorses(const ProjectRecord& rec, const GridReader& grid, int slot, int race,
                    std::vector<RaceHorse>& horses, int* doubtfulAfter = nullptr);

// Reads race `race`'s horses and index `slot`'s values into doc. On failure it has
// shown its message and returns false. A run that ended doubtfully (see
// ReadRaceHorses) reads no horse: the race's count is 0 and doubtfulAfter
// (when given) the number that made it doubtful.
bool ExtractIndexValues(RunContext& doc, ProjectRecord& rec, const GridReader& grid, int slot, int race,
                        MessageSink& sink, int* doubtfulAfter = nullptr);

extern const char kMsgIndexFailed[];        // "指数処理に失敗しました"
extern const char kMsgHorseDelimMissing[];  // "馬番セル中の指定位置に区切り文字がありません！"

}  // namespace tessellan
