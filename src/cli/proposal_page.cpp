#include "cli/proposal_page.h"

#include <utility>
#include <vector>

#include "table/csv_grid.h"

namespace tessellan::cli {

ExtractOptions ExtractOptionsOfReading(const PageReading& reading) {
    ExtractOptions o;
    o.extended = reading.extended;
    o.cellBreakMode = reading.cellBreak ? kCellBreakReplace : kCellBreakKeep;
    if (reading.cellBreak) o.cellBreakChar = *reading.cellBreak;
    return o;
}

bool ProposeOnPage(PageSource& source, const std::string& page, const PageText& text, const PageReading& given,
                   bool readingFixed, bool breakFixed, PageProposal& out, std::string& message) {
    std::vector<PageReading> tries = {given};
    if (!readingFixed && !given.extended) tries.push_back({true, given.cellBreak});
    if (!breakFixed && !given.cellBreak) tries.push_back({given.extended, std::string(kProposedCellBreak)});
    if (!readingFixed && !breakFixed && !given.extended && !given.cellBreak)
        tries.push_back({true, std::string(kProposedCellBreak)});

    // A page from the browser is read again for the other reading (its hidden
    // elements are marked only for the extended one); a file or a fetched page
    // is the same bytes for both.
    PageText other;
    bool haveOther = false;
    for (const PageReading& reading : tries) {
        const PageText* from = &text;
        if (text.fromBrowser && reading.extended != given.extended) {
            if (!haveOther) {
                source.SetExtendedReading(reading.extended);
                const bool ok = source.Read(page, other, message);
                source.SetExtendedReading(given.extended);
                if (!ok) return false;
                haveOther = true;
            }
            from = &other;
        }
        PageProposal attempt;
        attempt.reading = reading;
        FillGridFromCsv(attempt.grid, ExtractCsv(*from, ExtractOptionsOfReading(reading), &attempt.title));
        const std::string breakText = reading.cellBreak ? *reading.cellBreak : std::string();
        attempt.proposal = ProposeDesignation(attempt.grid, breakText, attempt.title);
        // The complete proposal with the longest horse run (a run broken by
        // a value over two lines is short); the first of equals, which
        // changes fewest settings.
        const auto score = [](const Proposal& p) {
            const int horses = p.horse ? p.horse->run.release.row - p.horse->run.press.row + 1 : 0;
            return std::make_pair(p.Complete() ? 1 : 0, horses);
        };
        if (&reading == &tries.front() || score(attempt.proposal) > score(out.proposal)) out = std::move(attempt);
    }
    return true;
}

}  // namespace tessellan::cli
