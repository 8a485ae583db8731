// Times showing a large CSV text in the grid view: the fill of the Grid, the
// model reset and the first paint, then scrolling to the end and back. Prints
// the figures and the heap the Grid holds; asserts nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

#include "AppEnvironment.h"
#include "GridCtrl.h"
#include "table/csv_grid.h"

namespace {

// rows records of 5 fields: a number, a horse name in Japanese, a time, an
// index value and a trainer's name, each record ending with LF.
std::string MakeCsv(int rows) {
    std::string csv;
    csv.reserve(static_cast<std::size_t>(rows) * 40);
    for (int r = 1; r <= rows; ++r) {
        csv += std::to_string(r % 18 + 1);
        csv += ",";
        csv += "アオイソラ";
        csv += std::to_string(r);
        csv += ",1:";
        csv += std::to_string(30 + r % 30);
        csv += ".5,";
        csv += std::to_string(40 + r % 60);
        csv += ",調教師";
        csv += std::to_string(r % 97);
        csv += "\n";
    }
    return csv;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

double Ms(QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Three jumps, each repainted: to the end, to the middle, back to the top.
void ScrollJumps(CGridCtrl& grid) {
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.viewport()->repaint();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    grid.viewport()->repaint();
    grid.verticalScrollBar()->setValue(0);
    grid.viewport()->repaint();
}

}  // namespace

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const std::string csv = MakeCsv(rows);

    CGridCtrl grid;
    grid.SetEditable(true);
    grid.resize(1000, 640);
    grid.show();
    QApplication::processEvents();

    for (int round = 0; round < 3; ++round) {
        const std::size_t heapBefore = HeapInUse();
        QElapsedTimer t;
        t.start();
        grid.BeginFill();
        tessellan::FillGridFromCsv(grid.GetGrid(), csv);
        const double fillMs = Ms(t);
        grid.EndFill();
        const double resetMs = Ms(t);
        grid.viewport()->repaint();
        const double firstPaintMs = Ms(t);
        const std::size_t heapAfter = HeapInUse();

        t.restart();
        ScrollJumps(grid);
        const double scrollMs = Ms(t) / 3;

        std::printf("round %d: %d rows x %d columns (%zu bytes of CSV)\n", round + 1, grid.GetGrid().GetRowCount(),
                    grid.GetGrid().GetColumnCount(), csv.size());
        std::printf("  fill %.1f ms, + model reset %.1f ms, + first paint %.1f ms (total)\n", fillMs, resetMs,
                    firstPaintMs);
        std::printf("  one scroll jump and repaint: %.2f ms\n", scrollMs);
        if (round == 0)
            std::printf("  heap held by the Grid: %.1f MiB (%.0f bytes per row)\n",
                        static_cast<double>(heapAfter - heapBefore) / (1024.0 * 1024.0),
                        static_cast<double>(heapAfter - heapBefore) / rows);
    }

    // Marked cells as a project marks them, far more of them: the horse and
    // index columns of every row, and the first cell of every tenth row.
    {
        std::vector<tessellan::UsedCell> cells;
        for (int r = 1; r < grid.GetGrid().GetRowCount(); ++r) {
            cells.push_back({r, 0, r % 10 == 0 ? tessellan::kRoleRace : tessellan::kRoleHorse});
            cells.push_back({r, 3, tessellan::kRoleIndex1});
        }
        QElapsedTimer t;
        t.start();
        grid.SetCellMarks(cells);
        const double markMs = Ms(t);
        grid.viewport()->repaint();
        const double markPaintMs = Ms(t);
        t.restart();
        ScrollJumps(grid);
        std::printf("marks on %zu cells: set %.1f ms, + repaint %.1f ms (total); one scroll jump and repaint: %.2f ms\n",
                    cells.size(), markMs, markPaintMs, Ms(t) / 3);
    }

    // "行の高さを自動調整": the rows in view fitted at once, then as they come
    // into view.
    {
        QElapsedTimer t;
        t.start();
        grid.SetFitRowHeights(true);
        grid.viewport()->repaint();
        const double onMs = Ms(t);
        t.restart();
        ScrollJumps(grid);
        std::printf("row heights fitted: turning on %.1f ms; one scroll jump and repaint: %.2f ms\n", onMs,
                    Ms(t) / 3);
    }
    return 0;
}
