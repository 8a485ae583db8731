/*
 * Folds the results of one Execute after another into a running total for the day, then words that
 * total as a summary and a line of counts. AddPageResult has to run once after each page's Execute
 * and before the next, because RunExecute clears the per-index results and repeated races it
 * reads. The two text functions only read the total.
 */
#include "output/day_result.h"

#include <algorithm>

#include "output/execute.h"
#include "text/cp932.h"

namespace tessellan {

void AddPageResult(DayRunResult& day, const RunContext& doc) {
    for (int slot = 0; slot < kIndexCount; ++slot) {
        const IndexRunResult& page = doc.m_indexResult[slot];
        if (page.state == IndexRunResult::State::NotRun) continue;
        IndexRunResult& total = day.indexes[slot];
        // Failed sticks: a later page that was written leaves it, since only NotRun turns into
        // Written.
        if (page.state == IndexRunResult::State::Failed) {
            total.state = IndexRunResult::State::Failed;
            day.failed = true;
        } else if (total.state == IndexRunResult::State::NotRun) {
            total.state = IndexRunResult::State::Written;
        }
        total.races += page.races;
        total.horses += page.horses;
        total.racesLeftOut += page.racesLeftOut;
        for (const std::string& f : page.files)
            if (std::find(total.files.begin(), total.files.end(), f) == total.files.end()) total.files.push_back(f);
        total.messages.insert(total.messages.end(), page.messages.begin(), page.messages.end());
    }
    // Merged by path, so a file repeated on two pages keeps one entry with its races added.
    for (const ExecuteFileReport::Repeat& r : doc.m_repeatedRaces) {
        auto known = std::find_if(day.repeated.begin(), day.repeated.end(),
                                  [&](const ExecuteFileReport::Repeat& d) { return d.path == r.path; });
        if (known == day.repeated.end())
            day.repeated.push_back(r);
        else
            known->races += r.races;
    }
}

std::string DayRunSummary(const DayRunResult& day) {
    // A scratch context carries the day's totals, so ExecuteSummary can word them like a single
    // run.
    RunContext all;
    all.m_indexResult = day.indexes;
    all.m_repeatedRaces = day.repeated;
    std::string out = ExecuteSummary(all);
    for (const std::string& r : day.refused) out += (out.empty() ? "" : " ／ ") + r;
    return out;
}

std::string DayRunTotals(const DayRunResult& day) {
    int races = 0, horses = 0;
    for (const IndexRunResult& r : day.indexes) {
        // The largest index counts, not the sum: indexes with 12 and 11 races give 12, not 23.
        races = std::max(races, r.races);
        horses = std::max(horses, r.horses);
    }
    std::string out = Format("一日分: %dページ中 %dページ実行 %dレース %d頭", day.pages, day.executed, races, horses);
    if (!day.refused.empty()) out += Format(" ／ 実行しなかったページ %d", static_cast<int>(day.refused.size()));
    if (day.cancelled) out += " ／ 中止しました";
    return out;
}

}  // namespace tessellan
