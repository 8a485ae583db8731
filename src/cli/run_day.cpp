#include "cli/run_day.h"

#include <cstdio>

#include "designation/designation.h"
#include "designation/selection.h"
#include "project/extract_options.h"
#include "project/message_sink.h"
#include "table/csv_grid.h"
#include "table/grid.h"

namespace tessellan::cli {

bool ParseMaxPages(const Args& args, std::size_t& i, int& maxPages) {
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    maxPages = std::stoi(v);
    return maxPages >= 1 && maxPages <= 10000;
}

void PrintDayPage(const std::string& page) {
    const std::string line = "[page] " + ShownPage(page) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void PrintLeftOut(int leftOut, int maxPages) {
    std::fprintf(stderr, "tessellan-cli: %d more pages of the day's form left out (--max-pages %d)\n", leftOut,
                 maxPages);
}

void DayFeed::Start(PageSource& source, const ProjectRecord& rec) {
    PageText text;
    firstRead_ = true;
    firstOk_ = source.Read(day_.First(), text, firstMessage_) &&
               ExtractCsv(text, ExtractOptionsOf(rec), firstCsv_, firstMessage_, &firstTitle_, &firstLinks_);
    if (!firstOk_) return;
    day_.AddLinks(day_.First(), firstLinks_);

    ProjectRecord copy = rec;
    Grid grid;
    FillGridFromCsv(grid, firstCsv_);
    FixedSelection noSelection;
    RecordingSink silent;
    DesignationContext ctx(copy, grid, noSelection, silent);
    ctx.m_nViewMode = kModeCsvList;
    ctx.m_strPageTitle = firstTitle_;
    // Where the first page cannot be dated, the first page dated is the day's.
    if (UpdateProject(ctx, nullptr)) day_.SetDay(RaceDateOf(copy));
}

bool DayFeed::Read(PageSource& source, const std::string& page, const ExtractOptions& options, std::string& csv,
                   std::string& title, PageLinks& links, std::string& message) {
    if (firstRead_ && page == day_.First()) {
        firstRead_ = false;
        csv = std::move(firstCsv_);
        title = std::move(firstTitle_);
        links = PageLinks();  // already taken
        message = firstMessage_;
        return firstOk_;
    }
    PageText text;
    return source.Read(page, text, message) && ExtractCsv(text, options, csv, message, &title, &links);
}

bool DayFeed::OfDay(const std::string& page, const ProjectRecord& rec, const PageLinks& links) {
    if (!day_.IsOfDay(RaceDateOf(rec))) return false;
    day_.AddLinks(page, links);
    return true;
}

}  // namespace tessellan::cli
