// CSV text to the grid and back, twice: the text saved from a grid is filled
// and saved again. (The round trip is not exact by design: the grid keeps an
// empty last row, so each save adds a line end, and inner quotes are not doubled.)
#include <cstddef>
#include <cstdint>
#include <string>

#include "table/csv_grid.h"
#include "table/grid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string csv(reinterpret_cast<const char*>(data), size);
    tessellan::Grid grid;
    tessellan::FillGridFromCsv(grid, csv);
    const std::string once = tessellan::SaveGridToCsvText(grid);
    tessellan::Grid again;
    tessellan::FillGridFromCsv(again, once);
    tessellan::SaveGridToCsvText(again);
    return 0;
}
