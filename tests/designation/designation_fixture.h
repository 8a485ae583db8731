// A small grid, a selection, a record and a message recorder wired into one
// designation context, for the designation tests.
#pragma once

#include <string>
#include <vector>

#include "project/message_sink.h"
#include "project/project_record.h"
#include "designation/designation.h"
#include "designation/selection.h"
#include "table/grid.h"
#include "text/cp932.h"

namespace tessellan::test {

using Rows = std::vector<std::vector<std::string>>;

// What a designation says where a stored label cannot find its further rows.
inline constexpr char kNotProcessable[] = "本ソフトウェアで処理できるフォーマットではありません";

// Row 0 is the header row ("列 0", "列 1", ...); rows[i] becomes grid row i + 1.
inline void FillGrid(Grid& grid, const Rows& rows) {
    std::size_t cols = 1;
    for (const auto& r : rows) cols = std::max(cols, r.size());
    grid.SetRowCount(static_cast<int>(rows.size()) + 1);
    grid.SetColumnCount(static_cast<int>(cols));
    grid.SetFixedRowCount(1);
    for (std::size_t c = 0; c < cols; ++c) grid.SetItemText(0, static_cast<int>(c), Format("列 %d", static_cast<int>(c)));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid.SetItemText(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);
    // The page as filled: a text set afterwards is the user's edit.
    grid.MarkFilled();
}

struct DesignationFixture {
    ProjectRecord rec;
    Grid grid;
    FixedSelection sel;
    RecordingSink sink;
    DesignationContext ctx{rec, grid, sel, sink};

    explicit DesignationFixture(const Rows& rows = {}) { FillGrid(grid, rows); }

    // A click on one cell.
    void Press(int row, int col) { sel = FixedSelection(1, {row, col}, {row, col}); }
    // A drag from the press cell to the release cell.
    void Drag(int pr, int pc, int rr, int rc) {
        int cells = (std::abs(rr - pr) + 1) * (std::abs(rc - pc) + 1);
        sel = FixedSelection(cells, {pr, pc}, {rr, rc});
    }
    void NoSelection() { sel = FixedSelection(); }
    void UpdateMode() { ctx.m_bUpdating = 1; }

    // The one message shown, or "" when there was none; more than one is a failure.
    std::string Message() const {
        if (sink.messages.empty()) return "";
        if (sink.messages.size() > 1) return "several messages";
        return sink.messages[0];
    }
};

}  // namespace tessellan::test
