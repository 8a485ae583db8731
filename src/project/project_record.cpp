/*
 * Compares, clears and rolls back the project record, and answers questions about its index slots.
 * Following moves the stored positions and logs each move in m_followed; the rollback reads that
 * log to return them. The slot questions only read the record.
 */
#include "project/project_record.h"

#include "project/project_file.h"

namespace tessellan {

// Equality goes through the saved bytes, so it covers what SaveProjectBytes writes; m_strKai and
// m_strNichi are not stored and need their own comparison.
bool ProjectRecord::operator==(const ProjectRecord& o) const {
    return SaveProjectBytes(*this) == SaveProjectBytes(o) && m_strKai == o.m_strKai &&
           m_strNichi == o.m_strNichi && m_strDocType == o.m_strDocType;
}

// Starts from a default record and copies back what must survive, so a member not copied here is
// reset, m_followed included.
void ClearProject(ProjectRecord& rec) {
    ProjectRecord fresh;
    // Members Clear leaves alone.
    fresh.m_strDocType = rec.m_strDocType;
    fresh.m_nIdFormat = rec.m_nIdFormat;
    fresh.m_strKaiSep = rec.m_strKaiSep;
    fresh.m_strNichiSep = rec.m_strNichiSep;
    fresh.m_nKaiCount = rec.m_nKaiCount;
    fresh.m_nNichiCount = rec.m_nNichiCount;
    // Cleared templates are empty, not the start-up default.
    for (auto& t : fresh.m_strOutDayTemplate) t.clear();
    rec = std::move(fresh);
}

void RestoreDesignatedCells(ProjectRecord& rec) {
    // Latest first, so that a designation followed twice ends where it began.
    for (auto f = rec.m_followed.rbegin(); f != rec.m_followed.rend(); ++f) {
        // Example: a header expected at row 4 and found at row 6 gives dr 2, so a run starting at
        // row 7 returns to row 5.
        const int dr = f->toRow - f->fromRow;
        const int dc = f->toCol - f->fromCol;
        switch (f->role) {
            case FollowRole::Date:
                rec.m_nDateRow = f->fromRow;
                rec.m_nDateCol = f->fromCol;
                break;
            case FollowRole::Course:
                rec.m_nCourseRow[0] = f->fromRow;
                rec.m_nCourseCol = f->fromCol;
                break;
            case FollowRole::Kai:
                rec.m_nKaiRow[0] = f->fromRow;
                rec.m_nKaiCol = f->fromCol;
                break;
            case FollowRole::Nichi:
                rec.m_nNichiRow[0] = f->fromRow;
                rec.m_nNichiCol = f->fromCol;
                break;
            case FollowRole::Race:
                rec.m_nRaceRow[0] = f->fromRow;
                rec.m_nRaceCol = f->fromCol;
                break;
            case FollowRole::Horse:
                rec.m_nHorseRow -= dr;
                rec.m_nHorseCol -= dc;
                rec.m_nHorseHeadRow[0] = f->fromRow;
                rec.m_nHorseHeadCol = f->fromCol;
                break;
            case FollowRole::Index:
                if (f->slot < 0 || f->slot >= kIndexCount) break;
                // With runRowStays only the header's row moved, so subtracting dr would shift the
                // values off their horses.
                if (!f->runRowStays) rec.m_nIndexRow[f->slot] -= dr;
                rec.m_nIndexCol[f->slot] -= dc;
                rec.m_nIndexHeadRow[f->slot][0] = f->fromRow;
                rec.m_nIndexHeadCol[f->slot] = f->fromCol;
                break;
        }
    }
    // Emptying the log makes a second call harmless; otherwise the run offsets would be subtracted
    // twice.
    rec.m_followed.clear();
}

bool HasDesignatedIndex(const ProjectRecord& rec) {
    for (int i = 0; i < kIndexCount; ++i)
        if (rec.m_bIndexEnabled[i] != 0 && rec.m_bIndexDesignated[i] != 0) return true;
    return false;
}

// The slot range is tested before m_nIdFormat is indexed.
bool SlotWritesKaiNichiOff(const ProjectRecord& rec, int slot) {
    return slot >= 0 && slot < kIndexCount && rec.m_bUseKaiNichi != 1 && IdFormatHoldsKaiNichi(rec.m_nIdFormat[slot]);
}

bool WritesKaiNichiOff(const ProjectRecord& rec) {
    for (int i = 0; i < kIndexCount; ++i)
        if (rec.m_bIndexDesignated[i] == 1 && SlotWritesKaiNichiOff(rec, i)) return true;
    return false;
}

const char kMsgNothingDesignated[] =
    "まだ指数のセルが指定されていません\n"
    "プロジェクト設定で日付・競馬場・レース番号・馬番と指数のセルを指定してから処理実行して下さい";

}  // namespace tessellan
