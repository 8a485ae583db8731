// Small grids and file helpers for the output tests.
#pragma once

#include <string>
#include <vector>

#include "table/grid.h"

namespace outtest {

// A grid whose data rows are `rows` (row 1 first); row 0 is the header row.
inline tessellan::Grid MakeGrid(const std::vector<std::vector<std::string>>& rows) {
    tessellan::Grid g;
    std::size_t cols = 0;
    for (const auto& r : rows) cols = r.size() > cols ? r.size() : cols;
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    g.SetColumnCount(static_cast<int>(cols));
    g.SetFixedRowCount(1);
    for (std::size_t c = 0; c < cols; ++c) g.SetItemText(0, static_cast<int>(c), "列 " + std::to_string(c));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            g.SetItemText(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);
    return g;
}

}  // namespace outtest
