// All project settings: where the race date, racecourse, race numbers, horse
// numbers and index cells are in the grid, how cells are split, and where and
// how each index's output files are written. One record lives as long as the
// main frame; it is passed by reference to whoever reads or writes it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "table/extract.h"

namespace tessellan {

constexpr int kIndexCount = 5;
constexpr int kMaxRaces = 36;
constexpr int kMaxBlocks = 3;
constexpr int kMaxPieceCount = 9999;  // m_nIndexPieceCount

// Record modes.
constexpr int kSingle = 1;    // m_nRaceMode, m_nCourseMode: one race / one racecourse
constexpr int kMultiple = 2;  // several races / several racecourses
// m_nCellBreakMode holds the extraction's kCellBreakKeep or kCellBreakReplace (table/extract.h).
constexpr int kDownColumn = 1;  // m_nHorseDir, m_nIndexDir: the run goes down a column
constexpr int kAlongRow = 2;    // along a row
constexpr int kOutputPerDay = 1;  // m_nOutputMode: files named by the per-day template
constexpr int kOutputSingle = 2;  // one named file
constexpr int kValueNumber = 1;  // m_nIndexValueType
constexpr int kValueSymbol = 2;
constexpr int kValueModeOnly = 1;  // m_nIndexValueMode: the one mode; Execute writes no races of another
constexpr int kReadingClassic = 1;   // m_nReadingMode: the page is read by the classic rules
constexpr int kReadingExtended = 2;  // and by the extended reading

// The designations a project update may find elsewhere on a page whose rows or
// columns moved: the single cells, and the header cells of the horse and index runs.
enum class FollowRole { Date, Course, Kai, Nichi, Race, Horse, Index };

// One designation the last project update followed: the cell where the
// designation expected it (the designated cell, or the header of the designated
// run) and the cell where it was found. slot: the index slot for FollowRole::Index.
struct FollowedCell {
    FollowRole role;
    int slot;
    int fromRow, fromCol;
    int toRow, toCol;
    // An index header found in the header row above its designated one, that
    // row gone (m_strIndexHeadAbove): the values stayed with the horses, so
    // the run's first row did not move with the header.
    bool runRowStays = false;
};

template <std::size_t N>
using IntArray = std::array<int, N>;
template <std::size_t N>
using StrArray = std::array<std::string, N>;

template <std::size_t N>
constexpr IntArray<N> Filled(int v) {
    IntArray<N> a{};
    for (auto& x : a) x = v;
    return a;
}

struct ProjectRecord {
    // Index value settings (only kValueModeOnly has a meaning).
    IntArray<kIndexCount> m_nIndexValueMode = Filled<kIndexCount>(kValueModeOnly);
    IntArray<kIndexCount> m_nIndexValueSubMode = Filled<kIndexCount>(kValueModeOnly);

    // Race layout: kSingle or kMultiple.
    int m_nRaceMode = kSingle;
    int m_nCourseMode = kSingle;

    // Output mode per index: kOutputPerDay one file per race day, kOutputSingle one file for everything.
    IntArray<kIndexCount> m_nOutputMode = Filled<kIndexCount>(kOutputPerDay);

    // Kind of the current document ("htm", "html", "csv", "tsp", ...).
    std::string m_strDocType = "htm";

    // Date.
    std::string m_strYear;
    std::string m_strMonth;
    std::string m_strDay;
    std::string m_strRaceNo;
    int m_nDateCol = 0;
    int m_nDateRow = 1;
    std::string m_strDateSep;
    int m_nDateFieldCount = 1;

    // Racecourse.
    int m_nCourseCol = 0;
    IntArray<kMaxBlocks> m_nCourseRow = Filled<kMaxBlocks>(1);
    std::string m_strCourseLabel;
    int m_nCourseCount = 1;

    // Race numbers.
    int m_nRaceCol = 0;
    IntArray<kMaxRaces> m_nRaceRow = Filled<kMaxRaces>(1);
    std::string m_strRaceLabel;
    int m_nRaceCount = 1;
    int m_nHorseHeadColOffset = 0;
    int m_nHorseHeadRowOffset = 1;

    // Horse numbers.
    int m_nHorseCol = 0;
    int m_nHorseRow = 1;
    int m_nHorseDir = kDownColumn;
    std::string m_strHorseLabel;
    int m_nHorseHeadCol = 0;
    IntArray<kMaxRaces> m_nHorseHeadRow = Filled<kMaxRaces>(1);
    int m_nHorseHeadCount = 1;

    // Indexes 1..5 (slots 0..4).
    IntArray<kIndexCount> m_bIndexEnabled{};
    IntArray<kIndexCount> m_bIndexDesignated{};
    IntArray<kIndexCount> m_nIndexCol{};
    IntArray<kIndexCount> m_nIndexRow = Filled<kIndexCount>(1);
    IntArray<kIndexCount> m_nIndexDir = Filled<kIndexCount>(kDownColumn);
    StrArray<kIndexCount> m_strIndexLabel;
    IntArray<kIndexCount> m_nIndexHeadCol{};
    std::array<IntArray<kMaxRaces>, kIndexCount> m_nIndexHeadRow = {
        Filled<kMaxRaces>(1), Filled<kMaxRaces>(1), Filled<kMaxRaces>(1), Filled<kMaxRaces>(1),
        Filled<kMaxRaces>(1)};
    IntArray<kIndexCount> m_nIndexHeadCount = Filled<kIndexCount>(1);
    IntArray<kIndexCount> m_bIndexExtracted{};

    // Output files.
    StrArray<kIndexCount> m_strOutFolder;
    StrArray<kIndexCount> m_strOutDayTemplate = {"FileName%Y1%M1%D1.csv", "FileName%Y1%M1%D1.csv",
                                                 "FileName%Y1%M1%D1.csv", "FileName%Y1%M1%D1.csv",
                                                 "FileName%Y1%M1%D1.csv"};
    StrArray<kIndexCount> m_strOutSingleName;

    // In-cell line breaks and multi-number cells.
    int m_nCellBreakMode = kCellBreakKeep;
    std::string m_strCellBreakChar = "-";
    int m_bHorseMulti = 0;
    IntArray<kIndexCount> m_bIndexMulti{};
    std::string m_strHorseDelim;
    StrArray<kIndexCount> m_strIndexDelim;
    int m_nHorseOrdinal = 0;
    IntArray<kIndexCount> m_nIndexOrdinal{};

    // Dialog bookkeeping.
    int m_nLastDesignatedIndex = 0;
    int m_nOutSetIndex = 0;

    // Meeting and day numbers.
    int m_bUseKaiNichi = 0;
    int m_nKaiCol = 0;
    IntArray<kMaxBlocks> m_nKaiRow = Filled<kMaxBlocks>(1);
    std::string m_strKai;    // shown only, not stored in the project file
    std::string m_strNichi;  // shown only, not stored in the project file

    // Race identifier layout per index, 1..6.
    IntArray<kIndexCount> m_nIdFormat = Filled<kIndexCount>(5);

    std::string m_strKaiSep;
    int m_nNichiCol = 0;
    IntArray<kMaxBlocks> m_nNichiRow = Filled<kMaxBlocks>(1);
    std::string m_strNichiSep;
    int m_nKaiCount = 1;
    int m_nNichiCount = 1;

    // Index value types: kValueNumber or kValueSymbol.
    IntArray<kIndexCount> m_nIndexValueType = Filled<kIndexCount>(kValueNumber);

    // Options of our own, stored in the project file's extension block (written
    // only when one differs from its default).
    int m_nReadingMode = kReadingClassic;  // "読み取り方式": 従来 or 拡張
    // "同じレースの行を置き換える": 1 = Execute replaces the lines of a race that
    // already stands in its file instead of appending them again; 0 = appends.
    int m_nReplaceRaces = 0;

    // Per index, how many pieces (parts between the index's delimiters) the
    // designated cells hold when the index takes one piece of a cell with
    // several numbers; 0 where it was not counted (projects made before it
    // was kept). A cell holding fewer has lost one of its lines: its horse's
    // value is missing. Stored in the extension block only when one is set.
    IntArray<kIndexCount> m_nIndexPieceCount{};

    // The texts of the designated single cells as the user designated them, so
    // that an update can find the cell again on a page whose rows moved (stored
    // in the extension block; "" in projects made before they were kept).
    std::string m_strDateText;
    std::string m_strCourseText;
    std::string m_strKaiText;
    std::string m_strNichiText;
    std::string m_strRaceText;
    // Per index whose header the designation found in a second header row
    // (right under the row of the "馬番" header): the header above it in that
    // row, so that a page which drops its second header row still shows the
    // index's column ("" otherwise, and in projects made before it was kept).
    StrArray<kIndexCount> m_strIndexHeadAbove;
    // Which of those cells stood in a row of tabs (several dates, racecourses
    // or race numbers in one row): bit 1 << FollowRole.
    int m_nTabRoles = 0;

    // Not stored: the designations the last update found elsewhere on the page.
    // The positions above then hold where they were found (Execute and the marks
    // read those); the designated positions are put back before the next update
    // and in every saved file (RestoreDesignatedCells).
    std::vector<FollowedCell> m_followed;

    bool operator==(const ProjectRecord& o) const;
    bool operator!=(const ProjectRecord& o) const { return !(*this == o); }
};

// "プロジェクトのクリア": every member back to its cleared value. Keeps the
// document type, the identifier formats, the meeting and day separators and
// counts. The per-day templates become empty.
void ClearProject(ProjectRecord& rec);

// Puts the positions of every followed designation back where the user
// designated them and forgets the follows.
void RestoreDesignatedCells(ProjectRecord& rec);
// Whether Execute has anything to write: some index is both ticked and
// designated. A project nobody has designated yet has none.
bool HasDesignatedIndex(const ProjectRecord& rec);
// What Execute says instead of trying the designations of such a project.
extern const char kMsgNothingDesignated[];

// Whether the race identifiers of save format 1..6 hold the meeting and day
// numbers (formats 1 to 4).
inline bool IdFormatHoldsKaiNichi(int format) { return format >= 1 && format <= 4; }
// Whether index `slot` writes identifiers holding meeting and day while
// 回次日次 is off (they are written 0), and whether any designated index does.
bool SlotWritesKaiNichiOff(const ProjectRecord& rec, int slot);
bool WritesKaiNichiOff(const ProjectRecord& rec);

}  // namespace tessellan
