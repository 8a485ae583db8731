// The cells of the CSV grid a project reads: where its designations stand and
// what Execute reads on the races they found, for the window to mark them.
#pragma once

#include <cstdint>
#include <vector>

#include "project/project_record.h"
#include "table/grid.h"

namespace tessellan {

// What a cell is used for; one cell may serve several roles.
enum CellRole : std::uint32_t {
    kRoleDate = 1u << 0,
    kRoleRacecourse = 1u << 1,
    kRoleKai = 1u << 2,
    kRoleNichi = 1u << 3,
    kRoleRace = 1u << 4,
    kRoleHorse = 1u << 5,
    kRoleIndex1 = 1u << 6,  // index n (1..5) is kRoleIndex1 << (n - 1)
};

struct UsedCell {
    int row;
    int col;
    std::uint32_t roles;  // CellRole bits
};

// Every cell inside the grid that the record uses, one entry per cell, ordered
// by row, then column:
//  - the date cell, once the date is designated;
//  - each racecourse block's racecourse cell (and meeting and day cells when
//    they are used) that Execute's race walk enters; before the races are
//    designated, the blocks the racecourse designation found;
//  - each race's race cell, once race numbers are designated;
//  - each race's horse cells, read as Execute reads them, once horse numbers
//    are designated and the race's horse header holds the label;
//  - for each designated index, the value cells beside each race's horses,
//    where the race's index header holds the label.
// A race above the first racecourse row has no value cells marked for an index
// whose files are named per racecourse (it writes no such race), and no cells
// at all when every designated index is such.
// A cell the stored positions put outside the grid is left out.
std::vector<UsedCell> UsedCells(const ProjectRecord& rec, const GridReader& grid);

}  // namespace tessellan
