// The cell designations of the project settings dialog and the project update.
//
// Each designation reads grid cells and stores positions and parsed values in
// the project record. It runs in one of two modes:
//  - interactive (m_bUpdating == 0): the user pressed its button; it needs a
//    selected cell and reads the press cell (or the press-to-release run), and
//    stores the position it used;
//  - update (m_bUpdating == 1, inside UpdateProject): it reads the position
//    stored in the record, leaves it unchanged and recomputes everything it
//    derives from the cell texts.
// A routine that fails shows its message, sets m_bUpdating = 0 and returns
// false; whatever it stored before the failure stays stored.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "readings/cell_readings.h"
#include "project/frame_state.h"
#include "project/message_sink.h"
#include "project/project_record.h"
#include "designation/selection.h"
#include "table/grid.h"

namespace tessellan {

// What the designation routines share: the project record, the grid of the
// CSV list with its selection, where messages go, and the state of the project
// settings dialog (flags, display values, working patterns, check boxes and
// combo texts). The dialog window owns one and shows its display values; the
// batch command makes one per run.
struct DesignationContext {
    DesignationContext(ProjectRecord& record, const GridReader& gridReader, const Selection& gridSelection,
                       MessageSink& messageSink)
        : rec(record), grid(gridReader), selection(gridSelection), sink(messageSink) {}

    ProjectRecord& rec;
    const GridReader& grid;
    const Selection& selection;
    MessageSink& sink;

    // The main frame's view mode (frame_state.h). The designations work only
    // while it is kModeCsvList. Whoever owns the context keeps it
    // in step with the frame (the showCsvList callback of UpdateProject sets it
    // to what the frame shows after switching).
    int m_nViewMode = kModeCsvList;

    // The page's title (code page 932): where a designated cell stands in a row
    // of tabs (dates, racecourses, race numbers), the title tells an update
    // which tab is the race's.
    std::string m_strPageTitle;

    // 1 while UpdateProject runs and no step has failed yet.
    int m_bUpdating = 0;
    // 1 when the last UpdateProject succeeded.
    int m_bUpdateOk = 0;

    // Display values (edits 1005, 1007, 1009, 1011, 1014, 1017, 1019, 1115, 1116).
    std::string m_strEditYear;
    std::string m_strEditMonth;
    std::string m_strEditDay;
    std::string m_strEditCourse;
    std::string m_strEditRaceNo;
    std::string m_strEditHorseFrom;
    std::string m_strEditHorseTo;
    std::string m_strEditKai;
    std::string m_strEditNichi;

    // A line that the next failing designation adds to its message: the
    // designation an update could not find on the page.
    std::string m_strFollowNote;
    // The single cells the current update has read: where each was designated
    // and where it was read. Designations made on one cell stay together.
    std::vector<std::pair<CellPos, CellPos>> m_settledCells;

    // Working patterns of the further-row scans.
    std::string m_strCoursePattern;
    std::string m_strKaiPattern;
    std::string m_strNichiPattern;

    // Check boxes. They are set by clicks and by LoadControlsFromProject, which
    // only ever ticks them, so they may differ from the record.
    bool m_bCheckKaiNichi = false;                       // 1113 "回次日次使用"
    std::array<bool, kIndexCount> m_bCheckIndex{};       // 1066..1070 "指数１".."指数５"
    bool m_bCheckHorseMulti = false;                     // 1078
    std::array<bool, kIndexCount> m_bCheckIndexMulti{};  // 1079..1083

    // Combo-box texts; written to the record only by OK (StoreComboTexts).
    std::string m_strComboCellBreak;                       // 1077
    std::string m_strComboHorseDelim;                      // 1094
    std::string m_strComboHorseOrdinal;                    // 1095
    StrArray<kIndexCount> m_strComboIndexDelim;            // 1096, 1098, 1100, 1101, 1102
    StrArray<kIndexCount> m_strComboIndexOrdinal;          // 1097, 1099, 1103, 1104, 1105

    // The index runs designated by hand, each with its cell texts: OK counts
    // the pieces they hold once the delimiter is known (m_nIndexPieceCount),
    // while the record still names that run.
    struct DesignatedRun {
        int dir = 0, row = 0, col = 0;
        std::vector<std::string> texts;
    };
    std::array<DesignatedRun, kIndexCount> m_indexRuns;

    DesignationContext(const DesignationContext&) = delete;
    DesignationContext& operator=(const DesignationContext&) = delete;
};

// ---- the designations (buttons 1001, 1002, 1114, 1123, 1003, 1004, 指数N指定) ----
// Each returns true when it succeeded.

bool DesignateDate(DesignationContext& ctx);
bool DesignateRacecourse(DesignationContext& ctx);
bool DesignateKai(DesignationContext& ctx);
bool DesignateNichi(DesignationContext& ctx);
bool DesignateRaceNumber(DesignationContext& ctx);
bool DesignateHorseNumbers(DesignationContext& ctx);
// slot 0..4 (index 1..5).
bool DesignateIndex(DesignationContext& ctx, int slot);

// ---- the whole project ------------------------------------------------------

// Sets the dialog state from the record when the dialog opens: ticks the boxes
// whose flags are set (leaving the others as they are), fills the combo texts,
// and clears m_nLastDesignatedIndex, m_bUpdating and m_bUpdateOk.
void LoadControlsFromProject(DesignationContext& ctx);

// "プロジェクトの更新": re-runs every designation on the stored cells. Where a
// stored cell no longer holds what was designated (the page's rows or columns
// moved), the designation is looked for on the page: a single cell by its
// reading and its designated text, a horse or index run by its header label;
// what was found elsewhere is listed in rec.m_followed (the designated
// positions come back before the next update and in saved files). When the
// view mode is not 2, showCsvList is called first (it shows the CSV list,
// extracting the page when it changed, and updates ctx.m_nViewMode). Returns
// m_bUpdateOk: true when every designation succeeded. On a failure the message
// of the failing step is followed by the update's own message.
bool UpdateProject(DesignationContext& ctx, const std::function<void()>& showCsvList);

// "プロジェクトの更新と処理実行": UpdateProject, then execute when it
// succeeded; m_bUpdateOk is 0 afterwards. Returns whether execute ran.
bool UpdateProjectAndExecute(DesignationContext& ctx, const std::function<void()>& showCsvList,
                             const std::function<void()>& execute);

// "プロジェクトのクリア": the record back to its cleared values, every check box
// unticked and every combo text emptied. The display values are kept.
void ClearProject(DesignationContext& ctx);

// A project was opened or started anew: the display values show what the
// record stores (date and race number as stored, the racecourse and 回/日 read
// from the designated cells' stored texts; the horse numbers, which no file
// keeps, empty).
void ShowStoredValues(DesignationContext& ctx);

// The project and the dialog's own values as they were when the dialog
// opened: Cancel puts them back, so that whatever the clicks, designations
// and Clear did while it was open is undone.
struct DialogSnapshot {
    ProjectRecord rec;
    std::array<std::string, 9> edits;
    bool checkKaiNichi = false, checkHorseMulti = false;
    std::array<bool, kIndexCount> checkIndex{}, checkIndexMulti{};
    std::string comboCellBreak, comboHorseDelim, comboHorseOrdinal;
    StrArray<kIndexCount> comboIndexDelim, comboIndexOrdinal;
    std::array<DesignationContext::DesignatedRun, kIndexCount> indexRuns;
};
DialogSnapshot TakeSnapshot(const DesignationContext& ctx);
void RestoreSnapshot(DesignationContext& ctx, const DialogSnapshot& snapshot);

// ---- check boxes and buttons of the dialog ---------------------------------

// 1066..1070: ticking sets m_bIndexEnabled; unticking clears it and
// m_bIndexDesignated.
void OnCheckIndex(DesignationContext& ctx, int slot, bool checked);
// 1113, 1078, 1079..1083.
void OnCheckKaiNichi(DesignationContext& ctx, bool checked);
void OnCheckHorseMulti(DesignationContext& ctx, bool checked);
void OnCheckIndexMulti(DesignationContext& ctx, int slot, bool checked);

// "指数N指定" (slot N-1): with its box ticked, marks the slot designated and
// last designated and runs DesignateIndex; otherwise shows
// "指数Nのチェックボタンをチェックして下さい" and clears m_bUpdating.
// Returns whether the designation ran and succeeded.
bool OnDesignateIndexButton(DesignationContext& ctx, int slot);

// "指数Nの出力ファイル指定" (slot N-1): with its box ticked, sets
// m_nOutSetIndex and returns true (the caller then shows the output-file
// settings dialog); otherwise shows the same message as above and returns false.
bool OnOutputFileButton(DesignationContext& ctx, int slot);

// The message asking to tick index N's box (slot N-1).
std::string CheckIndexMessage(int slot);

// The followed designations of the last update as the window shows them, one
// line each ("日付セル 6,3 → 7,3"), and as the batch prints them
// ("date 6,3 → 7,3"), in the order they were followed.
std::vector<std::string> FollowedLines(const ProjectRecord& rec);
std::vector<std::string> FollowedNotes(const ProjectRecord& rec);
// The status-bar text after an update that followed cells:
// "日付セル 6,3 → 7,3 ほか2件を追従しました"; "" when none was followed.
std::string FollowedSummary(const ProjectRecord& rec);

// OK, first step: the combo texts into the record (ordinals read as decimal
// numbers, see ComboNumber). An index taking one piece of its cells gets the
// number of pieces its designated cells hold (the count most of them hold,
// the larger of two as common) where they were designated by hand in this
// context; otherwise the stored count stays while the delimiter does, else it
// is 0 (not known).
void StoreComboTexts(DesignationContext& ctx);

// A combo text read as a decimal number: leading blanks and a sign accepted,
// reading stops at the first non-digit, 0 without a leading number
// ("3" gives 3; "", "x" and "一" give 0).
int ComboNumber(std::string_view text);

}  // namespace tessellan
