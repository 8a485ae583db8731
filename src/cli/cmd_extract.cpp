// extract PAGE [--cell-break CHAR] [--reading classic|extended] [--json] [page options]
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/pages.h"
#include "table/csv_grid.h"
#include "table/extract.h"

namespace tessellan::cli {

namespace {

int Usage() {
    std::fputs("usage: tessellan-cli extract PAGE [--cell-break CHAR] [--reading classic|extended] [--json]\n",
               stderr);
    std::fputs(kPageOptionsUsage, stderr);
    return 2;
}

// The grid as a JSON array of rows, one row a line.
std::string GridJson(const Grid& grid) {
    std::string out = "[";
    for (int r = 0; r < grid.GetRowCount(); ++r) {
        // The comma goes before each row but the first, so none trails the last one. Two rows
        // print as four lines, the brackets on lines of their own; a grid with no rows still gives
        // a valid empty array.
        out += r ? ",\n [" : "\n [";
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            if (c) out += ',';
            out += JsonString(grid.GetItemText(r, c));
        }
        out += ']';
    }
    return out + "\n]\n";
}

}  // namespace

int ExtractCommand(const Args& args) {
    bool json = false;
    PageReadArgs read;
    // Claims --json and nothing else; false tells the parser that the argument is not this
    // command's own.
    auto jsonFlag = [&json](const std::string& a) {
        if (a != "--json") return false;
        json = true;
        return true;
    };
    if (!ParsePageReadArgs(args, read, jsonFlag)) return Usage();
    ExtractOptions options;
    if (read.cellBreak) {
        options.cellBreakMode = kCellBreakReplace;
        options.cellBreakChar = *read.cellBreak;
    }
    // Without --reading the page is read the classic way.
    options.extended = read.extended.value_or(false);

    PageSource source(read.pageOptions);
    std::string csv;
    // A nonzero status becomes the exit code before anything is written to standard output here.
    if (const int status = ReadOnePage(source, read.page, [&](const PageText& text, std::string& message) {
            return ExtractCsv(text, options, csv, message);
        }))
        return status;
    std::string out;
    if (json) {
        Grid grid;
        FillGridFromCsv(grid, csv);
        out = GridJson(grid);
    } else {
        out = csv;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Output is buffered, so a full disk may show only at this flush, which then turns the exit
    // code to 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tessellan::cli
