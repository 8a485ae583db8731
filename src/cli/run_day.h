// run --day: the pages of a race day, from one page (readings/day_pages.h), as
// the batch reads them. The first page's links start the day and its date, as
// the project reads it, is the day's; a page that waits for earlier pages is
// kept as read until its turn in race order, so that no page is read twice.
#pragma once

#include <map>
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

    // The next page to run, read: a page whose links bring earlier pages waits
    // for them, kept as read (DayPages::Defer; its date is read with the
    // project updated silently on a copy of rec). False at the end.
    bool Next(PageSource& source, const ProjectRecord& rec, std::string& page);
    // The pages collected so far.
    int Collected() const { return day_.Collected(); }
    int LeftOut() const { return day_.LeftOut(); }

    // What Next read of its page: its CSV text, title and links; false with a
    // message as PageSource::Read and ExtractCsv give it.
    bool Read(std::string& csv, std::string& title, PageLinks& links, std::string& message);

    // After the project was updated on page: whether the page is of the day.
    // Its links then join the day; a page of another day leads nowhere.
    bool OfDay(const std::string& page, const ProjectRecord& rec, const PageLinks& links);

private:
    struct ReadPage {
        bool ok = false;
        std::string csv, title, message;
        PageLinks links;
    };
    DayPages day_;
    ReadPage current_;
    // Pages read that wait for earlier ones.
    std::map<std::string, ReadPage> held_;
};

}  // namespace tessellan::cli
