/*
 * Feeds a race day's pages to the run one at a time, each already fetched and turned into CSV, and
 * handles the page limit and its printed lines. Next leaves its result in current_, Read moves it
 * out to the caller, and OfDay passes the page's links back to the day, which can bring further
 * pages for the following Next.
 */
#include "cli/run_day.h"

#include <cstdio>

#include "designation/designation.h"
#include "designation/page_date.h"
#include "designation/selection.h"
#include "project/extract_options.h"
#include "project/message_sink.h"
#include "table/csv_grid.h"
#include "table/grid.h"

namespace tessellan::cli {

bool ParseMaxPages(const Args& args, std::size_t& i, int& maxPages) {
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    // Five digits at most keep std::stoi within int; a sign or a space is refused, while "00012"
    // reads as 12.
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

bool DayFeed::Next(PageSource& source, const ProjectRecord& rec, std::string& page) {
    while (day_.Next(page)) {
        const auto held = held_.find(page);
        if (held != held_.end()) {
            // Moved out before the erase, which destroys the entry held refers to.
            current_ = std::move(held->second);
            held_.erase(held);
            current_.links = PageLinks();  // already taken
            return true;
        }
        current_ = ReadPage();
        PageText text;
        current_.ok = source.Read(page, text, current_.message) &&
                      ExtractCsv(text, ExtractOptionsOf(rec), current_.csv, current_.message, &current_.title,
                                 &current_.links);
        // A failed read still counts as a page, so that Read can report its message.
        if (!current_.ok) return true;
        auto dateOf = [&](RaceDate& date) { return ReadPageRaceDate(rec, current_.csv, current_.title, date); };
        // dateOf refers to current_, so Defer has to run before current_ is moved into held_.
        if (!day_.Defer(page, current_.links, dateOf)) return true;
        held_[page] = std::move(current_);
    }
    return false;
}

bool DayFeed::Read(std::string& csv, std::string& title, PageLinks& links, std::string& message) {
    // The texts and links are moved, so they can be taken once per Next.
    csv = std::move(current_.csv);
    title = std::move(current_.title);
    links = std::move(current_.links);
    message = current_.message;
    return current_.ok;
}

bool DayFeed::OfDay(const std::string& page, const ProjectRecord& rec, const PageLinks& links) {
    if (!day_.IsOfDay(RaceDateOf(rec))) return false;
    day_.AddLinks(page, links);
    return true;
}

}  // namespace tessellan::cli
