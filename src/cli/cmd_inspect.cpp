// inspect PAGE [--reading classic|extended] [--cell-break CHAR] [page options]
//
// Prints the designation the program proposes for a page: one line per
// designation with its cell and text, the settings it needs, the cells it left
// aside, then one line per index candidate. Fields are separated by tabs.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/pages.h"
#include "cli/proposal_page.h"
#include "text/cp932.h"

namespace tessellan::cli {

namespace {

int Usage() {
    std::fputs("usage: tessellan-cli inspect PAGE [--reading classic|extended] [--cell-break CHAR]\n", stderr);
    std::fputs(kPageOptionsUsage, stderr);
    return 2;
}

std::string At(CellPos c) { return Format("%d,%d", c.row, c.col); }
std::string Run(const CellRange& r) { return At(r.press) + ":" + At(r.release); }

// A cell text on one line: its line breaks as spaces.
std::string OneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return out;
}

std::string ProposalText(const ReadProposal& pp, const PageReading& given) {
    const Proposal& p = pp.proposal;
    const GridReader& grid = pp.grid;
    auto text = [&](CellPos c) { return OneLine(grid.GetItemText(c.row, c.col)); };
    std::string out;
    auto cellLine = [&](const char* part, const std::optional<CellPos>& c) {
        if (c) out += std::string(part) + "\t" + At(*c) + "\t" + text(*c) + "\n";
    };
    cellLine("date", p.date);
    cellLine("course", p.course);
    cellLine("kai", p.kai);
    cellLine("nichi", p.nichi);
    cellLine("race", p.race);
    if (p.horse) out += "horse\t" + Run(p.horse->run) + "\t" + text(p.horse->header) + "\n";
    out += std::string("races\t") + (p.raceMode == kMultiple ? "multi" : "single") + "\n";
    out += std::string("courses\t") + (p.courseMode == kMultiple ? "multi" : "single") + "\n";
    out += std::string("kai-nichi\t") + (p.kaiNichi ? "on" : "off") + "\n";
    const char* needed = "\tneeded";
    out += std::string("reading\t") + (pp.reading.extended ? "extended" : "classic") +
           (pp.reading.extended != given.extended ? needed : "") + "\n";
    out += "cell-break\t" + (pp.reading.cellBreak ? *pp.reading.cellBreak : std::string("off")) +
           (pp.reading.cellBreak != given.cellBreak ? needed : "") + "\n";
    for (const ProposalAlternative& a : p.alternatives) {
        const bool one = a.cells.press == a.cells.release;
        out += "alternative\t" + a.part + "\t" + (one ? At(a.cells.press) : Run(a.cells)) + "\t" +
               text(a.cells.press) + "\n";
    }
    for (std::size_t i = 0; i < p.candidates.size(); ++i) {
        const IndexCandidate& c = p.candidates[i];
        std::string values;
        for (const std::string& v : c.values) values += (values.empty() ? "" : " | ") + OneLine(v);
        out += Format("index\t%d\t", static_cast<int>(i + 1)) + Run(c.run) + "\t" + OneLine(c.header) + "\t" +
               values + (c.severalLines ? "\tseveral lines" : "") + "\n";
    }
    return out;
}

}  // namespace

int InspectCommand(const Args& args) {
    PageReadArgs read;
    if (!ParsePageReadArgs(args, read)) return Usage();
    PageReading given;
    given.cellBreak = read.cellBreak;
    given.extended = read.extended.value_or(false);
    const bool readingFixed = read.extended.has_value(), breakFixed = read.cellBreak.has_value();

    PageSource source(read.pageOptions);
    ReadProposal pp;
    if (const int status = ReadOnePage(source, read.page, [&](const PageText& text, std::string& message) {
            return ProposeOnPage(source, read.page, text, given, readingFixed, breakFixed, pp, message);
        }))
        return status;
    // Tabs and line ends are the format's own (OneLine took those of the
    // texts); any other control character a page holds is shown escaped.
    const std::string out = EscapedControls(Cp932ToUtf8(ProposalText(pp, given)), "\t\n");
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return 1;
    if (!pp.proposal.Complete()) {
        PrintError(pp.proposal.missing);
        return 1;
    }
    return 0;
}

}  // namespace tessellan::cli
