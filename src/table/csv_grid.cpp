#include "table/csv_grid.h"

namespace tessellan {

// Placeholder until the grid fill lands.
void FillGridFromCsv(Grid&, const std::string&) {}
std::string SaveGridToCsvText(const GridReader&) { return {}; }

}  // namespace tessellan
