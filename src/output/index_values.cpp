// Index values: the horses of one race and the index value beside each.
#include <algorithm>
#include <vector>

#include "output/index_values.h"
#include "readings/cell_evidence.h"
#include "readings/cell_readings.h"
#include "text/cp932.h"
#include "text/number_text.h"

namespace tessellan {

const char kMsgIndexFailed[] = "指数処理に失敗しました";
const char kMsgHorseDelimMissing[] = "馬番セル中の指定位置に区切り文字がありません！";


std::string ChoosePiece(std::string_view text, std::string_view delim, int ordinal) {
    // An empty delimiter is found at the start of the text: every piece is empty.
    if (ordinal <= 0 || delim.empty()) return std::string();
    std::size_t start = 0;  // start of piece m
    for (int m = 1;; ++m) {
        std::size_t at = FindText(text, delim, start);
        if (m == ordinal) {
            // Piece m runs to the m-th delimiter, or to the end when there is none.
            if (at == std::string_view::npos) return std::string(text.substr(start));
            return std::string(text.substr(start, at - start));
        }
        // No m-th delimiter: everything after the (m-1)-th stands for every later piece.
        if (at == std::string_view::npos) return std::string(text.substr(start));
        start = at + delim.size();
    }
}

std::string CleanValue(std::string_view text, int valueType) {
    if (valueType != kValueNumber) return std::string(text);
    // A number written in full-width characters or with thousands separators
    // is the number it means.
    const std::string ascii = AsciiNumberText(text);
    const std::string_view value = ascii;
    std::size_t n = 0;
    while (n < value.size() && std::string_view("-0123456789. ").find(value[n]) != std::string_view::npos) ++n;
    if (!value.empty() && n == value.size()) return std::string(value);
    std::string_view prefix = value.substr(0, n);
    if (prefix.empty() || prefix == "-" || prefix == ".") return "0";
    return std::string(prefix);
}

namespace {

// Whether a header cell holds its label. A header the designation did not find
// (label "無") is not checked; "馬番" also matches a header split by the
// project's in-cell break character or spaces; an index label is the header
// of its row that is the label, or holds it where no cell of the row is it.
bool HeaderHolds(const ProjectRecord& rec, const GridReader& grid, int row, int col, const std::string& label) {
    if (rec.m_nRaceMode == kMultiple && row < 0) return false;  // the race has no such header of its own
    return label == "無" || label.empty() || IsHeaderInRow(grid, row, col, label, CellBreakText(rec));
}

// The header rows of race `race`: with several races, those found in the
// race's own rows (LayOutRaces), never another race's.
RaceParts PartsOf(const ProjectRecord& rec, const GridReader& grid, int race) {
    if (rec.m_nRaceMode == kMultiple) {
        const RaceLayout layout = LayOutRaces(rec, grid);
        return static_cast<std::size_t>(race) < layout.races.size() ? layout.races[race] : RaceParts{};
    }
    RaceParts p;
    p.raceRow = rec.m_nRaceRow[race];
    p.horseHeadRow = rec.m_nHorseHeadRow[race];
    for (int slot = 0; slot < kIndexCount; ++slot) p.indexHeadRow[slot] = rec.m_nIndexHeadRow[slot][race];
    return p;
}

}  // namespace

bool HorseHeadMatches(const ProjectRecord& rec, const GridReader& grid, int race) {
    if (race < 0 || race >= kMaxRaces) return false;
    return HeaderHolds(rec, grid, PartsOf(rec, grid, race).horseHeadRow, rec.m_nHorseHeadCol, rec.m_strHorseLabel);
}

bool IndexHeadMatches(const ProjectRecord& rec, const GridReader& grid, int slot, int race) {
    if (slot < 0 || slot >= kIndexCount || race < 0 || race >= kMaxRaces) return false;
    const RaceParts parts = PartsOf(rec, grid, race);
    const int row = parts.indexHeadRow[slot], col = rec.m_nIndexHeadCol[slot];
    if (HeaderHolds(rec, grid, row, col, rec.m_strIndexLabel[slot])) return true;
    // A header of a second header row the page dropped: the update settled on
    // the header above it, in the race's "馬番" row.
    const std::string& above = rec.m_strIndexHeadAbove[slot];
    return !above.empty() && row == parts.horseHeadRow && IsHeaderInRow(grid, row, col, above, CellBreakText(rec));
}

bool ReadRaceHorses(const ProjectRecord& rec, const GridReader& grid, int slot, int race,
                    std::vector<RaceHorse>& horses, int* doubtfulAfter) {
    horses.clear();
    if (doubtfulAfter) *doubtfulAfter = 0;
    if (slot < 0 || slot >= kIndexCount || race < 0 || race >= kMaxRaces) return true;
    const bool alongRow = rec.m_nHorseDir == kAlongRow;
    const RaceParts parts = PartsOf(rec, grid, race);
    if (parts.horseHeadRow < 0 || parts.indexHeadRow[slot] < 0) return true;  // no horses of its own

    // The race's header, and its first horse cell as designated: the first
    // cells of race 0 shifted by the rows its header rows lie below those of
    // race 0.
    const long long headRow = parts.horseHeadRow;
    const long long headCol = rec.m_nHorseHeadCol;
    const long long horseRow = static_cast<long long>(rec.m_nHorseRow) + headRow - rec.m_nHorseHeadRow[0];
    const long long horseCol = rec.m_nHorseCol;
    const long long valueRow =
        static_cast<long long>(rec.m_nIndexRow[slot]) + parts.indexHeadRow[slot] - rec.m_nIndexHeadRow[slot][0];
    const long long valueCol = rec.m_nIndexCol[slot];
    // The first horse is the first cell after the header that holds a horse
    // number, within the cells the designation had between them (a site that
    // drops its second header row moves the horses up, not the header's row
    // into the run); without a header in line, the designated first cell.
    const long long designatedOffset = alongRow ? horseCol - headCol : horseRow - headRow;
    const bool inLine = alongRow ? headRow == horseRow : headCol == horseCol;
    const bool fromHeader = inLine && designatedOffset > 0 && rec.m_strHorseLabel != "無";
    const long long baseRow = fromHeader && !alongRow ? headRow + 1 : horseRow;
    const long long baseCol = fromHeader && alongRow ? headCol + 1 : horseCol;

    bool delimMissing = false;
    long long delimMissingAt = -1;
    RunnerRules rules;
    rules.cellAt = [&](long long k) {
        // With several races, a race's run never reads into the next race's rows.
        if (!alongRow && baseRow + k >= parts.endRow) return std::string();
        std::string horse = CellAt(grid, baseRow + (alongRow ? 0 : k), baseCol + (alongRow ? k : 0));
        if (rec.m_bHorseMulti == 1 && horse.size() > 2) {
            if (!ContainsText(horse, rec.m_strHorseDelim)) {
                if (!delimMissing) delimMissingAt = k;
                delimMissing = true;
                return std::string();
            }
            horse = ChoosePiece(horse, rec.m_strHorseDelim, rec.m_nHorseOrdinal);
        }
        return horse;
    };
    // Past the grid's far edge every cell reads empty: the first horse is
    // looked for no farther (a project may hold positions far outside it).
    const long long extent = alongRow ? grid.GetColumnCount() : grid.GetRowCount();
    rules.firstReach = fromHeader ? std::min(designatedOffset - 1, extent) : 0;
    // A row that is not a horse inside the run (an advertisement, the header
    // repeated, the second table of a race split over two side by side) is
    // passed over when the numbers continue; with several races only within
    // the race's own rows.
    rules.passOver = !alongRow;
    // A header copy: the horse header, or what stood above the designated
    // first horse (a header "馬" of a race split over two tables).
    const std::string breakText = CellBreakText(rec);
    const std::string above = CellAt(grid, horseRow - 1, horseCol);
    rules.isHeaderCopy = [&](const std::string& t) { return RepeatsRunHeader(t, above, breakText); };
    const RunnerRun read = ReadRunnerRun(rules);
    const std::vector<Runner>& run = read.runners;
    if (doubtfulAfter) *doubtfulAfter = read.doubtful ? read.numberAfter : 0;
    // A horse cell lacking its delimiter where the run was read.
    const long long readTo = run.empty() ? rules.firstReach : run.back().offset + 1;
    if (delimMissing && delimMissingAt <= readTo) return false;

    // The value beside each horse: as far from the designated first value as
    // the horse is from the designated first horse.
    const long long firstOffset = fromHeader ? designatedOffset - 1 : 0;
    for (const Runner& r : run) {
        const long long s = r.offset - firstOffset;
        const long long dr = alongRow ? 0 : s;
        const long long dc = alongRow ? s : 0;
        horses.push_back({r.number, horseRow + dr, horseCol + dc, valueRow + dr, valueCol + dc});
    }
    return true;
}

bool ExtractIndexValues(RunContext& doc, ProjectRecord& rec, const GridReader& grid, int slot, int race,
                        MessageSink& sink, int* doubtfulAfter) {
    if (doubtfulAfter) *doubtfulAfter = 0;
    if (slot < 0 || slot >= kIndexCount || race < 0 || race >= kMaxRaces) {
        sink.Show(kMsgIndexFailed);
        return false;
    }

    // Every race starts with empty values, so a horse missing from this race
    // never shows a value read for another race.
    for (std::string& v : doc.m_strHorseValue) v.clear();

    if (!HorseHeadMatches(rec, grid, race) || !IndexHeadMatches(rec, grid, slot, race)) {
        sink.Show(kMsgIndexFailed);
        return false;
    }

    std::vector<RaceHorse> horses;
    int doubtful = 0;
    if (!ReadRaceHorses(rec, grid, slot, race, horses, &doubtful)) {
        sink.Show(kMsgHorseDelimMissing);
        return false;
    }
    if (doubtful != 0) {
        // Whether the numbers after the header copy are the race's cannot be
        // told: nothing of the race is used.
        doc.m_nHorseCount[race] = 0;
        if (doubtfulAfter) *doubtfulAfter = doubtful;
        return true;
    }
    int highest = 0;
    for (const RaceHorse& h : horses) {
        if (h.number > highest) highest = h.number;
        std::string value = CellAt(grid, h.valueRow, h.valueCol);
        if (rec.m_bIndexMulti[slot] == 1) {
            const std::string& delim = rec.m_strIndexDelim[slot];
            // A cell with fewer pieces than the designated cells has lost a
            // line, so its k-th piece is another line's: the value is missing,
            // as a horse's left out of the table is.
            const int designated = rec.m_nIndexPieceCount[slot];
            if (designated > 1 && !value.empty() && CountPieces(value, delim) < designated) continue;
            if (ContainsText(value, delim)) value = ChoosePiece(value, delim, rec.m_nIndexOrdinal[slot]);
        }
        doc.m_strHorseValue[h.number - 1] = CleanValue(value, rec.m_nIndexValueType[slot]);
    }
    // The race runs to its highest horse number, so a horse left out of the
    // table (a scratched horse) leaves an empty value and drops no other horse.
    doc.m_nHorseCount[race] = highest;
    rec.m_bIndexExtracted[slot] = 1;
    return true;
}

}  // namespace tessellan
