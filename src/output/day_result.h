// What a run over the pages of a day did: each index's results added up page
// after page, and the pages that were not run with their reasons; the texts
// the window shows of it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "output/run_context.h"

namespace tessellan {

struct DayRunResult {
    std::array<IndexRunResult, kIndexCount> indexes{};
    // "PAGE: reason" of each page that could not be had, whose update or
    // Execute stopped with a message, or of another day; in the order run.
    std::vector<std::string> refused;
    // Files that got races again (without "同じレースの行を置き換える"), over every page.
    std::vector<ExecuteFileReport::Repeat> repeated;
    int pages = 0;     // pages taken up (loaded or not)
    int executed = 0;  // pages Execute ran on
    bool failed = false;  // a page could not be had, its update or an index failed
    bool cancelled = false;
};

// Adds what the last Execute did (doc.m_indexResult) to the day's results.
void AddPageResult(DayRunResult& day, const RunContext& doc);

// The result of the day: each index's races, horses and files over every
// page (as ExecuteSummary words one Execute), then each refused page.
std::string DayRunSummary(const DayRunResult& day);
// The totals: pages run of pages taken up, races and horses written.
std::string DayRunTotals(const DayRunResult& day);

}  // namespace tessellan
