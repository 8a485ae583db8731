// Index values: the horses of one race and the index value beside each.
#include <climits>
#include <vector>

#include "output/index_values.h"
#include "readings/cell_readings.h"
#include "text/cp932.h"
#include "text/number_text.h"

namespace tessellan {

const char kMsgIndexFailed[] = "指数処理に失敗しました";
const char kMsgHorseDelimMissing[] = "馬番セル中の指定位置に区切り文字がありません！";

namespace {

// A cell by row and column computed from stored positions, which may be anything
// a project file holds: positions outside the int range read as empty.
const std::string& CellAt(const GridReader& grid, long long row, long long col) {
    static const std::string kEmpty;
    if (row < INT_MIN || row > INT_MAX || col < INT_MIN || col > INT_MAX) return kEmpty;
    return grid.GetItemText(static_cast<int>(row), static_cast<int>(col));
}

bool OnlyOf(std::string_view text, std::string_view allowed) {
    for (char c : text)
        if (allowed.find(c) == std::string_view::npos) return false;
    return true;
}

}  // namespace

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
// project's in-cell break character or spaces.
bool HeaderHolds(const ProjectRecord& rec, const GridReader& grid, int row, int col, const std::string& label) {
    return label == "無" || ContainsHeaderLabel(grid.GetItemText(row, col), label, CellBreakText(rec));
}

}  // namespace

bool HorseHeadMatches(const ProjectRecord& rec, const GridReader& grid, int race) {
    if (race < 0 || race >= kMaxRaces) return false;
    return HeaderHolds(rec, grid, rec.m_nHorseHeadRow[race], rec.m_nHorseHeadCol, rec.m_strHorseLabel);
}

bool IndexHeadMatches(const ProjectRecord& rec, const GridReader& grid, int slot, int race) {
    if (slot < 0 || slot >= kIndexCount || race < 0 || race >= kMaxRaces) return false;
    return HeaderHolds(rec, grid, rec.m_nIndexHeadRow[slot][race], rec.m_nIndexHeadCol[slot], rec.m_strIndexLabel[slot]);
}

bool ReadRaceHorses(const ProjectRecord& rec, const GridReader& grid, int slot, int race,
                    std::vector<RaceHorse>& horses) {
    horses.clear();
    if (slot < 0 || slot >= kIndexCount || race < 0 || race >= kMaxRaces) return true;
    const auto& indexHeadRows = rec.m_nIndexHeadRow[slot];

    // The race's first cells: the first cells of race 0 shifted by the rows its
    // header rows lie below those of race 0.
    long long horseRow = static_cast<long long>(rec.m_nHorseRow) + rec.m_nHorseHeadRow[race] - rec.m_nHorseHeadRow[0];
    long long horseCol = rec.m_nHorseCol;
    long long valueRow = static_cast<long long>(rec.m_nIndexRow[slot]) + indexHeadRows[race] - indexHeadRows[0];
    long long valueCol = rec.m_nIndexCol[slot];
    bool alongRow = rec.m_nHorseDir == kAlongRow;
    std::string_view horseChars = alongRow ? "0123456789 " : "0123456789";

    auto horseAt = [&](long long s, std::string& horse) {
        horse = CellAt(grid, horseRow + (alongRow ? 0 : s), horseCol + (alongRow ? s : 0));
        if (rec.m_bHorseMulti == 1 && horse.size() > 2) {
            if (!ContainsText(horse, rec.m_strHorseDelim)) return false;
            horse = ChoosePiece(horse, rec.m_strHorseDelim, rec.m_nHorseOrdinal);
        }
        return true;
    };
    // One race's runners split over two tables side by side (1-9, then 10-16
    // under a header of their own) stand in the grid one below the other: in
    // a single race a copy of the header row whose next cell continues the
    // horse numbers joins the two parts.
    const bool mayContinue = !alongRow && rec.m_nRaceMode != kMultiple && rec.m_strHorseLabel == "馬番";
    const std::string breakText = CellBreakText(rec);
    std::string horse;
    for (long long s = 0; horses.size() <= static_cast<std::size_t>(kHorseSlots); ++s) {
        if (!horseAt(s, horse)) return false;
        if (mayContinue && !horses.empty() && ContainsHorseHeader(horse, breakText)) {
            std::string next;
            if (!horseAt(s + 1, next)) return false;
            if (!next.empty() && OnlyOf(next, horseChars) && IntValue(next) == horses.back().number + 1) continue;
        }
        if (horse.empty() || !OnlyOf(horse, horseChars)) break;
        int n = IntValue(horse);
        // Horse numbers run 1 to 18; any other number is not a horse.
        if (n < 1 || n > kHorseSlots) break;
        long long dr = alongRow ? 0 : s;
        long long dc = alongRow ? s : 0;
        horses.push_back({n, horseRow + dr, horseCol + dc, valueRow + dr, valueCol + dc});
    }
    return true;
}

bool ExtractIndexValues(RunContext& doc, ProjectRecord& rec, const GridReader& grid, int slot, int race,
                        MessageSink& sink) {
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
    if (!ReadRaceHorses(rec, grid, slot, race, horses)) {
        sink.Show(kMsgHorseDelimMissing);
        return false;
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
