// The pages of a race day: from one race page, the pages of the same form its
// links lead to (the other races of its racecourse, the other racecourses'
// races through their tabs), in race order, each once, bounded; and the rule
// that a page of another day is left out. The window and the batch run a day
// through this one unit; reading pages and running the project on them stays
// with them.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "project/project_record.h"
#include "table/html_document.h"

namespace tessellan {

// A page of the day whose race date differs from the first page's.
inline constexpr char kMsgOtherDay[] = "別の日のレースです";

// A link as an address of the same kind as page: page an http:// or https://
// address, or a file path (a local file's links are read against its folder:
// only relative links to files, percent escapes decoded). base, when not
// empty, is the page's BASE href. The fragment is dropped and dot segments
// are resolved. "" for a link that leads to no page of that kind (another
// scheme, a site-absolute link or a query from a file, an empty link).
std::string ResolveLink(const std::string& page, const std::string& base, const std::string& href);

// Whether other is a page of the same form as page: the same scheme, host and
// path and the same query parameter names in the same order, one parameter's
// value differing only in its digits; without a query, the same path but for
// one segment differing only in its digits. Both as ResolveLink gives them.
bool IsSiblingPage(const std::string& page, const std::string& other);

// Race order: by the numbers the addresses hold, compared one by one as
// numbers; equal numbers by the text.
bool RaceOrderLess(const std::string& a, const std::string& b);

// A race date as the project read it from a page (the record's date texts as
// numbers; 0 where a part is not written).
struct RaceDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const RaceDate& o) const { return year == o.year && month == o.month && day == o.day; }
    bool operator!=(const RaceDate& o) const { return !(*this == o); }
};
RaceDate RaceDateOf(const ProjectRecord& rec);

// The pages of a day, collected while they are run, each read once. A caller
// takes the next page (Next), reads it and asks Defer whether it is to wait:
// where its links bring pages that come before it in race order (the first
// page, a racecourse reached by its tab on the same race), those run first
// and Next gives it again after them; the caller keeps what it read until
// then. After the project was updated on a page, IsOfDay tells whether it is
// of the day, and its links join the day (AddLinks).
class DayPages {
public:
    // first: the page the day starts from, as given; maxPages: the most pages
    // collected, the first one included (at least 1).
    DayPages(std::string first, int maxPages);

    const std::string& First() const { return first_; }

    // The page to run next: the first in race order of the pages collected
    // and not run yet. False when every page collected has been run.
    bool Next(std::string& page);

    // Whether page, just read, waits for pages its links bring that come
    // before it. dateOf reads the page's date as the project would (false
    // when it cannot); it is asked only for the first page (whose date is the
    // day's and whose links are always followed) and for a page whose links
    // bring earlier pages (followed only when it is of the day). A page that
    // waits is given by Next again, once; it is not asked about again.
    bool Defer(const std::string& page, const PageLinks& links, const std::function<bool(RaceDate&)>& dateOf);

    // A page's links: those of its form join the day, up to the bound; those
    // beyond it are only counted. Links of a page of another day, or of a page
    // whose date could not be read, are best not given (they lead to its day).
    void AddLinks(const std::string& page, const PageLinks& links);

    // The day's date: the first page's, once read.
    void SetDay(const RaceDate& date);
    // Whether a page of this date is of the day; the first date given (here
    // or by SetDay) is the day's.
    bool IsOfDay(const RaceDate& date);

    // Pages collected (the first one included), pages given by Next so far,
    // and pages of the form left out by the bound.
    int Collected() const { return static_cast<int>(collected_.size()); }
    int Given() const { return given_; }
    int LeftOut() const { return static_cast<int>(leftOut_.size()); }

private:
    struct ByRace {
        bool operator()(const std::string& a, const std::string& b) const { return RaceOrderLess(a, b); }
    };
    std::string first_;
    std::string firstResolved_;  // the first page as links to it read
    int maxPages_;
    std::set<std::string> collected_;
    std::set<std::string, ByRace> waiting_;
    std::set<std::string> deferred_;
    bool firstSeen_ = false;
    std::set<std::string> leftOut_;
    int given_ = 0;
    bool haveDay_ = false;
    RaceDate day_;
};

}  // namespace tessellan
