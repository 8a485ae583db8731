/*
 * Gathers the grid cells a project depends on into a map from position to role bits, then flattens
 * the map into a list. The date cell goes in first, then either the racecourse blocks alone, when
 * race numbers are not designated, or the blocks and races that RaceWalk steps through. Horse and
 * index value cells come from ReadRaceHorses, after the header checks for that race have passed.
 * The skip rules for races above the first racecourse row follow what the indexes write.
 */
#include "output/used_cells.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "output/execute.h"

namespace tessellan {

// Keyed by row and column, so a cell marked twice keeps one entry with both roles combined, and
// iterating gives row-then-column order without a sort.
std::vector<UsedCell> UsedCells(const ProjectRecord& rec, const GridReader& grid) {
    std::map<std::pair<int, int>, std::uint32_t> cells;
    const long long rows = grid.GetRowCount();
    const long long cols = grid.GetColumnCount();
    auto mark = [&](long long row, long long col, std::uint32_t role) {
        if (row < 0 || col < 0 || row >= rows || col >= cols) return;
        cells[{static_cast<int>(row), static_cast<int>(col)}] |= role;
    };

    const bool dateDesignated = !rec.m_strYear.empty() || !rec.m_strMonth.empty() || !rec.m_strDay.empty();
    const bool courseDesignated = !rec.m_strCourseLabel.empty();
    const bool racesDesignated = !rec.m_strRaceLabel.empty();
    const bool horsesDesignated = !rec.m_strHorseLabel.empty();
    const bool kaiNichi = rec.m_bUseKaiNichi == 1;

    if (dateDesignated) mark(rec.m_nDateRow, rec.m_nDateCol, kRoleDate);

    auto markBlock = [&](int block) {
        if (courseDesignated) mark(rec.m_nCourseRow[block], rec.m_nCourseCol, kRoleRacecourse);
        if (kaiNichi) {
            mark(rec.m_nKaiRow[block], rec.m_nKaiCol, kRoleKai);
            mark(rec.m_nNichiRow[block], rec.m_nNichiCol, kRoleNichi);
        }
    };
    if (!racesDesignated) {
        // The clamp keeps block within 0 to kMaxBlocks - 1, and a negative count marks nothing.
        const int blocks = std::clamp(rec.m_nCourseCount, 0, kMaxBlocks);
        for (int block = 0; block < blocks; ++block) markBlock(block);
    }

    // With several racecourses, or files named per racecourse, an index writes
    // no race above the first racecourse row; when every designated index is
    // such, nothing of those races is written.
    std::array<bool, kIndexCount> perBlock{};
    bool anyIndex = false;
    // Starts true and stays true with no index designated, which is why the skip in the race walk
    // also asks for anyIndex.
    bool everyIndexPerBlock = true;
    for (int slot = 0; slot < kIndexCount; ++slot) {
        if (rec.m_bIndexDesignated[slot] != 1) continue;
        perBlock[slot] = FilesPerBlock(rec, slot) || rec.m_nCourseMode == kMultiple;
        anyIndex = true;
        everyIndexPerBlock = everyIndexPerBlock && perBlock[slot];
    }

    std::vector<RaceHorse> horses;
    bool blockEntered = false;
    for (const RaceStep& step : RaceWalk(rec)) {
        const int race = step.race;
        // Once a block is entered this stays true, so later steps with enteredBlock -1 still count
        // as inside a racecourse.
        blockEntered = blockEntered || step.enteredBlock >= 0;
        if (!blockEntered && anyIndex && everyIndexPerBlock) continue;
        if (racesDesignated) {
            if (step.enteredBlock >= 0) markBlock(step.enteredBlock);
            mark(rec.m_nRaceRow[race], rec.m_nRaceCol, kRoleRace);
        }
        if (!horsesDesignated || !HorseHeadMatches(rec, grid, race)) continue;
        // The horse cells do not depend on the index; the value cells do.
        if (ReadRaceHorses(rec, grid, 0, race, horses))
            for (const RaceHorse& h : horses) mark(h.horseRow, h.horseCol, kRoleHorse);
        for (int slot = 0; slot < kIndexCount; ++slot) {
            // An index with a single file may still use a race above the first racecourse row, so
            // this test is made per index.
            if (rec.m_bIndexDesignated[slot] != 1 || (!blockEntered && perBlock[slot])) continue;
            if (!IndexHeadMatches(rec, grid, slot, race)) continue;
            if (!ReadRaceHorses(rec, grid, slot, race, horses)) continue;
            // Slot 0 is index 1: slot 2, for example, gives 1 << 6 << 2, that is bit 8, for index
            // 3.
            for (const RaceHorse& h : horses) mark(h.valueRow, h.valueCol, kRoleIndex1 << slot);
        }
    }

    std::vector<UsedCell> out;
    out.reserve(cells.size());
    for (const auto& [pos, roles] : cells) out.push_back({pos.first, pos.second, roles});
    return out;
}

}  // namespace tessellan
