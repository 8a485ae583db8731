// CSV text to the grid and back.
#pragma once

#include <string>

#include "table/grid.h"

namespace tessellan {

// Shows a CSV text in the grid: row 0 is the fixed header row ("列 0", "列 1", ...),
// record m is row m, field f is column f.
void FillGridFromCsv(Grid& grid, const std::string& csv);

// The grid's rows 1..last as CSV text (an edited grid back into the main CSV text).
std::string SaveGridToCsvText(const GridReader& grid);

}  // namespace tessellan
