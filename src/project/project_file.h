// The project file: the stored members of the record, one after the other,
// little-endian, with nothing before or between them. Our own options follow
// the last member in an extension block, written only when one of them
// differs from its default (so a file of defaults has nothing after the last
// member, and readers that stop there still open every file):
//
//   "TSPX"                  4 ASCII bytes, the tag
//   version                 2 bytes, 1
//   count                   2 bytes, the number of entries
//   count entries, each:
//     name length           1 byte, 1..255
//     name                  that many ASCII bytes (the member's name)
//     type                  1 byte: 1 = 4-byte signed ints (one, or one per entry
//                           of an array option), 2 = a text (its bytes)
//     value length          4 bytes
//     value                 that many bytes
//
// A reader skips entries whose name it does not know, whatever their type, so
// options can be added under version 1. Bytes after the last member that do
// not begin with the tag are ignored, as are bytes after the block. A block
// that is cut short, names a version other than 1, or holds a known name with
// another type, length or an out-of-range value, or twice, makes the file
// invalid.
#pragma once

#include <cstdint>
#include <string>

#include "project/project_record.h"

namespace tessellan {

// Every stored member, in file order. The visitor is called as
//   v.Int(name, int&), v.Ints(name, int* first, count),
//   v.Str(name, std::string&), v.Strs(name, std::string* first, count).
template <class Rec, class V>
void VisitStoredMembers(Rec& r, V& v) {
    v.Ints("m_nIndexValueMode", r.m_nIndexValueMode.data(), 5);
    v.Ints("m_nIndexValueSubMode", r.m_nIndexValueSubMode.data(), 5);
    v.Int("m_nRaceMode", r.m_nRaceMode);
    v.Int("m_nCourseMode", r.m_nCourseMode);
    v.Ints("m_nOutputMode", r.m_nOutputMode.data(), 5);
    v.Str("m_strDocType", r.m_strDocType);
    v.Str("m_strYear", r.m_strYear);
    v.Str("m_strMonth", r.m_strMonth);
    v.Str("m_strDay", r.m_strDay);
    v.Str("m_strRaceNo", r.m_strRaceNo);
    v.Int("m_nDateCol", r.m_nDateCol);
    v.Int("m_nDateRow", r.m_nDateRow);
    v.Str("m_strDateSep", r.m_strDateSep);
    v.Int("m_nDateFieldCount", r.m_nDateFieldCount);
    v.Int("m_nCourseCol", r.m_nCourseCol);
    v.Ints("m_nCourseRow", r.m_nCourseRow.data(), 3);
    v.Str("m_strCourseLabel", r.m_strCourseLabel);
    v.Int("m_nCourseCount", r.m_nCourseCount);
    v.Int("m_nRaceCol", r.m_nRaceCol);
    v.Ints("m_nRaceRow", r.m_nRaceRow.data(), 36);
    v.Str("m_strRaceLabel", r.m_strRaceLabel);
    v.Int("m_nRaceCount", r.m_nRaceCount);
    v.Int("m_nHorseHeadColOffset", r.m_nHorseHeadColOffset);
    v.Int("m_nHorseHeadRowOffset", r.m_nHorseHeadRowOffset);
    v.Int("m_nHorseCol", r.m_nHorseCol);
    v.Int("m_nHorseRow", r.m_nHorseRow);
    v.Int("m_nHorseDir", r.m_nHorseDir);
    v.Str("m_strHorseLabel", r.m_strHorseLabel);
    v.Int("m_nHorseHeadCol", r.m_nHorseHeadCol);
    v.Ints("m_nHorseHeadRow", r.m_nHorseHeadRow.data(), 36);
    v.Int("m_nHorseHeadCount", r.m_nHorseHeadCount);
    v.Ints("m_bIndexEnabled", r.m_bIndexEnabled.data(), 5);
    v.Ints("m_bIndexDesignated", r.m_bIndexDesignated.data(), 5);
    v.Ints("m_nIndexCol", r.m_nIndexCol.data(), 5);
    v.Ints("m_nIndexRow", r.m_nIndexRow.data(), 5);
    v.Ints("m_nIndexDir", r.m_nIndexDir.data(), 5);
    v.Strs("m_strIndexLabel", r.m_strIndexLabel.data(), 5);
    v.Ints("m_nIndexHeadCol", r.m_nIndexHeadCol.data(), 5);
    v.Ints("m_nIndexHeadRow", r.m_nIndexHeadRow[0].data(), 180);
    v.Ints("m_nIndexHeadCount", r.m_nIndexHeadCount.data(), 5);
    v.Ints("m_bIndexExtracted", r.m_bIndexExtracted.data(), 5);
    v.Strs("m_strOutFolder", r.m_strOutFolder.data(), 5);
    v.Strs("m_strOutDayTemplate", r.m_strOutDayTemplate.data(), 5);
    v.Strs("m_strOutSingleName", r.m_strOutSingleName.data(), 5);
    v.Int("m_nLastDesignatedIndex", r.m_nLastDesignatedIndex);
    v.Int("m_nOutSetIndex", r.m_nOutSetIndex);
    v.Int("m_nCellBreakMode", r.m_nCellBreakMode);
    v.Str("m_strCellBreakChar", r.m_strCellBreakChar);
    v.Int("m_bHorseMulti", r.m_bHorseMulti);
    v.Ints("m_bIndexMulti", r.m_bIndexMulti.data(), 5);
    v.Str("m_strHorseDelim", r.m_strHorseDelim);
    v.Strs("m_strIndexDelim", r.m_strIndexDelim.data(), 5);
    v.Int("m_nHorseOrdinal", r.m_nHorseOrdinal);
    v.Ints("m_nIndexOrdinal", r.m_nIndexOrdinal.data(), 5);
    v.Int("m_bUseKaiNichi", r.m_bUseKaiNichi);
    v.Int("m_nKaiCol", r.m_nKaiCol);
    v.Ints("m_nKaiRow", r.m_nKaiRow.data(), 3);
    v.Ints("m_nIdFormat", r.m_nIdFormat.data(), 5);
    v.Str("m_strKaiSep", r.m_strKaiSep);
    v.Int("m_nNichiCol", r.m_nNichiCol);
    v.Ints("m_nNichiRow", r.m_nNichiRow.data(), 3);
    v.Str("m_strNichiSep", r.m_strNichiSep);
    v.Int("m_nKaiCount", r.m_nKaiCount);
    v.Int("m_nNichiCount", r.m_nNichiCount);
    v.Ints("m_nIndexValueType", r.m_nIndexValueType.data(), 5);
}

// Every option of the extension block, in the order the block is written, with
// the values a file may hold: v.Int(name, int&, lowest, highest). The first
// (the reading mode) is written whenever the block is; each later one only
// when it differs from its default, so a file that does not use it keeps the
// bytes it had before the option existed.
template <class Rec, class V>
void VisitExtensionMembers(Rec& r, V& v) {
    v.Int("m_nReadingMode", r.m_nReadingMode, kReadingClassic, kReadingExtended);
    v.Int("m_nReplaceRaces", r.m_nReplaceRaces, 0, 1);
}

// Options of the extension block written only when set, after the options
// above, so that a project without them keeps its bytes and its `project show`
// lines: v.Ints(name, int* first, count, lowest, highest), one entry of type 1
// holding count 4-byte ints, written when one of them is not 0.
template <class Rec, class V>
void VisitSetOptions(Rec& r, V& v) {
    v.Ints("m_nIndexPieceCount", r.m_nIndexPieceCount.data(), kIndexCount, 0, kMaxPieceCount);
}

// What the extension block keeps, after the options, for finding designated
// cells again on a later page (not shown by `project show`): the designated
// texts and the headers above index headers of a second header row, entries
// of type 2 holding the text's bytes (v.Text(name, std::string&), empty by
// default, written only when set), and which cells stood among tabs.
template <class Rec, class V>
void VisitFollowingMembers(Rec& r, V& v) {
    v.Int("m_nTabRoles", r.m_nTabRoles, 0, 127);
    v.Text("m_strDateText", r.m_strDateText);
    v.Text("m_strCourseText", r.m_strCourseText);
    v.Text("m_strKaiText", r.m_strKaiText);
    v.Text("m_strNichiText", r.m_strNichiText);
    v.Text("m_strRaceText", r.m_strRaceText);
    v.Text("m_strIndex1HeadAbove", r.m_strIndexHeadAbove[0]);
    v.Text("m_strIndex2HeadAbove", r.m_strIndexHeadAbove[1]);
    v.Text("m_strIndex3HeadAbove", r.m_strIndexHeadAbove[2]);
    v.Text("m_strIndex4HeadAbove", r.m_strIndexHeadAbove[3]);
    v.Text("m_strIndex5HeadAbove", r.m_strIndexHeadAbove[4]);
}

// Every stored position of a grid cell, and the offsets between two: f(int&)
// for each row, column and offset member (each element of an array).
template <class Rec, class F>
void ForEachStoredPosition(Rec& r, F&& f) {
    auto each = [&f](auto& array) {
        for (auto& v : array) f(v);
    };
    f(r.m_nDateCol);
    f(r.m_nDateRow);
    f(r.m_nCourseCol);
    each(r.m_nCourseRow);
    f(r.m_nRaceCol);
    each(r.m_nRaceRow);
    f(r.m_nHorseHeadColOffset);
    f(r.m_nHorseHeadRowOffset);
    f(r.m_nHorseCol);
    f(r.m_nHorseRow);
    f(r.m_nHorseHeadCol);
    each(r.m_nHorseHeadRow);
    each(r.m_nIndexCol);
    each(r.m_nIndexRow);
    each(r.m_nIndexHeadCol);
    for (auto& rows : r.m_nIndexHeadRow) each(rows);
    f(r.m_nKaiCol);
    each(r.m_nKaiRow);
    f(r.m_nNichiCol);
    each(r.m_nNichiRow);
}

// The farthest a stored position lies from row or column 0: beyond any grid
// the program holds (a grid of that many rows would take gigabytes for the
// rows alone), and close enough that the update's sums and differences of
// positions and grid coordinates stay inside int. A file holding a position
// farther out is invalid.
constexpr int kMaxStoredPosition = 100000000;

// The file bytes of a record (the caller makes m_strDocType "tsp" first).
std::string SaveProjectBytes(const ProjectRecord& rec);

enum class ProjectLoad {
    Loaded,   // rec replaced by the file's values
    Empty,    // a file of length 0: nothing read, rec unchanged
    Invalid,  // short, malformed or out of range: rec unchanged
};

// All or nothing: rec is replaced only when the bytes are a whole, valid project.
// m_strKai and m_strNichi are not stored and keep their values; nothing is
// followed in a loaded project (m_followed is emptied).
ProjectLoad LoadProjectBytes(const std::string& bytes, ProjectRecord& rec);

// Reads a whole file into bytes; false when it cannot be opened or read. What
// is not a regular file (a pipe, a device such as /dev/zero) is read only up
// to maxBytes: false beyond it, and tooLarge, when given, is set. With a
// timeoutMs above 0 the file is opened without waiting for a writer (a named
// pipe), and what is not a regular file must be read whole within that time:
// false after it, and timedOut, when given, is set.
bool ReadFileBytes(const std::string& nativePath, std::string& bytes, std::size_t maxBytes = SIZE_MAX,
                   bool* tooLarge = nullptr, long timeoutMs = 0, bool* timedOut = nullptr);

// More than any project file holds: a project is read only up to this.
constexpr std::size_t kMaxProjectFileBytes = 16u << 20;

// Writes bytes beside the file and renames the copy over it, so a failed write
// keeps the old file. False when anything fails (the old file is untouched).
bool WriteFileReplacing(const std::string& nativePath, const std::string& bytes);

// Extension rules for document kinds, on a file name that may include folders:
// the part of the name after its first dot (a name without a dot is its own
// extension), and the part after its last dot ("" without a dot).
std::string ExtensionAfterFirstDot(const std::string& path);
std::string ExtensionAfterLastDot(const std::string& path);

// The message of a file that is not a project (or not a document this system opens).
extern const char* const kMsgNotForThisApp;  // "アプリケーションの対象外のファイルです"

}  // namespace tessellan
