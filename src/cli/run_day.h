// run --day: the pages of a race day, from one page (readings/day_pages.h), as
// the batch reads them. The first page is read ahead: its links start the day
// and its date, as the project reads it, is the day's; what was read is kept
// for its turn in race order, so that no page is read twice.
#pragma once

#include <string>

#include "cli/pages.h"
#include "project/project_record.h"
#include "readings/day_pages.h"

namespace tessellan::cli {

// --max-pages N at args[i] (i advanced past N): a whole number 1..10000.
bool ParseMaxPages(const Args& args, std::size_t& i, int& maxPages);
// In a dry run, the page that would be run, before its lines: "[page] PAGE".
void PrintDayPage(const std::string& page);
// The pages of the day's form left out by --max-pages, on standard error.
void PrintLeftOut(int leftOut, int maxPages);

class DayFeed {
public:
    DayFeed(const std::string& first, int maxPages) : day_(first, maxPages) {}

    // Reads the first page, takes its links, and reads its date with the
    // project updated on a copy of rec (silently: its messages come at its turn).
    void Start(PageSource& source, const ProjectRecord& rec);

    // The next page in race order; false at the end.
    bool Next(std::string& page) { return day_.Next(page); }
    // The pages collected so far.
    int Collected() const { return day_.Collected(); }
    int LeftOut() const { return day_.LeftOut(); }

    // The page's CSV text, title and links (the first page as read ahead);
    // false with a message as PageSource::Read and ExtractCsv give it.
    bool Read(PageSource& source, const std::string& page, const ExtractOptions& options, std::string& csv,
              std::string& title, PageLinks& links, std::string& message);

    // After the project was updated on page: whether the page is of the day.
    // Its links then join the day; a page of another day leads nowhere.
    bool OfDay(const std::string& page, const ProjectRecord& rec, const PageLinks& links);

private:
    DayPages day_;
    // The first page as read ahead, until its turn.
    bool firstRead_ = false;
    bool firstOk_ = false;
    std::string firstCsv_, firstTitle_, firstMessage_;
    PageLinks firstLinks_;
};

}  // namespace tessellan::cli
