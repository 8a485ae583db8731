// extract PAGE [--cell-break CHAR] [--reading classic|extended] [--json] [page options]
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/pages.h"
#include "table/csv_grid.h"
#include "table/extract.h"
#include "text/cp932.h"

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
    std::string page;
    bool havePage = false;
    bool json = false;
    ExtractOptions options;
    PageOptions pageOptions;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (const int taken = ParsePageOption(args, i, pageOptions)) {
            if (taken < 0) return Usage();
        } else if (a == "--json") {
            json = true;
        } else if (a == "--cell-break") {
            if (i + 1 >= args.size()) return Usage();
            options.cellBreakMode = kCellBreakReplace;
            options.cellBreakChar = Utf8ToCp932(args[++i]);
        } else if (a == "--reading") {
            if (i + 1 >= args.size()) return Usage();
            const std::string& v = args[++i];
            if (v != "classic" && v != "extended") return Usage();
            options.extended = v == "extended";
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage();
        } else if (!havePage) {
            page = a;
            havePage = true;
        } else {
            return Usage();
        }
    }
    if (!havePage) return Usage();

    pageOptions.markStyleHidden = options.extended;
    PageSource source(pageOptions);
    std::string message;
    if (!source.Start({page}, message)) {
        PrintError(message);
        return 2;
    }
    PageText text;
    if (!source.Read(page, text, message)) {
        PrintReadFailure(page, message);
        return 1;
    }
    std::string csv = ExtractCsv(text, options);
    std::string out;
    if (json) {
        Grid grid;
        FillGridFromCsv(grid, csv);
        out = GridJson(grid);
    } else {
        out = csv;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tessellan::cli
