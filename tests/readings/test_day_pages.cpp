// The pages of a race day: links resolved, pages of one form told apart from
// menus and date tabs, race order, siblings of siblings, the bound.
#include <gtest/gtest.h>

#include <map>

#include "readings/day_pages.h"
#include "table/html_document.h"

using namespace tessellan;

// The hrefs come back raw and in document order, spaces included, since resolving is left to
// ResolveLink. An anchor without href gives no entry but an empty href gives "", AREA counts like
// A, and LINK and the SVG anchor are passed over. Of two BASE elements the first one counts.
TEST(DayPages, LinksOfADocument) {
    const HtmlDocument doc(
        "<html><head><base href='https://example.invalid/race/'><base href='/ignored/'></head><body>"
        "<a href=' result.html?race_id=1 '>1R</a><a>no link</a><a name=x href=''>empty</a>"
        "<map><area href='result.html?race_id=2'></map><link href='style.css'>"
        "<svg><a href='svg-link'></a></svg></body></html>");
    const PageLinks links = doc.Links();
    EXPECT_EQ(links.base, "https://example.invalid/race/");
    EXPECT_EQ(links.hrefs, (std::vector<std::string>{" result.html?race_id=1 ", "", "result.html?race_id=2"}));
}

// An empty result means the link leads to no page that can be opened, so callers have to test for
// it. The kind of page decides the rules: an address follows the base, while a local file ignores
// it and stays with its own folder.
TEST(DayPages, ResolveLink) {
    struct Case {
        const char* page;
        const char* base;
        const char* href;
        const char* resolved;
    };
    // Worked example: against /race/x/1.html the link ../y/./2.html#top starts in /race/x/, climbs
    // to /race/, enters y, drops the single dot and loses its fragment, giving /race/y/2.html.
    // Scheme and host are lowered but the path keeps its case. A base that is itself relative,
    // like /base/, is first resolved against the page. For files %20 becomes a space, and a query,
    // a leading slash, a scheme or a trailing slash gives "".
    const Case cases[] = {
        // Addresses: relative, site-absolute, scheme-relative, query-only, dot segments, fragments.
        {"https://Race.example.invalid/race/result.html?race_id=1", "", "result.html?race_id=2",
         "https://race.example.invalid/race/result.html?race_id=2"},
        {"https://a.invalid/race/result.html?race_id=1", "", "?race_id=3", "https://a.invalid/race/result.html?race_id=3"},
        {"https://a.invalid/race/result.html?race_id=1", "", "/db/race/5/", "https://a.invalid/db/race/5/"},
        {"https://a.invalid/race/result.html?race_id=1", "", "//b.invalid/x", "https://b.invalid/x"},
        {"https://a.invalid/race/x/1.html", "", "../y/./2.html#top", "https://a.invalid/race/y/2.html"},
        {"https://a.invalid/race/1.html", "", "#top", "https://a.invalid/race/1.html"},
        {"https://a.invalid/race/1.html", "", "HTTP://C.invalid/Path", "http://c.invalid/Path"},
        {"https://a.invalid/race/1.html", "", "javascript:void(0)", ""},
        {"https://a.invalid/race/1.html", "", "mailto:x@a.invalid", ""},
        {"https://a.invalid/race/1.html", "", " \t", ""},
        {"https://a.invalid/race/1.html", "https://b.invalid/other/", "2.html", "https://b.invalid/other/2.html"},
        {"https://a.invalid/race/1.html", "/base/", "2.html", "https://a.invalid/base/2.html"},
        {"https://a.invalid/a/../../../1.html", "", "2.html", "https://a.invalid/2.html"},
        // A local file's links, against its folder: relative links to files only.
        {"/data/day/race_05_01.html", "", "race_05_02.html", "/data/day/race_05_02.html"},
        {"day/race_05_01.html", "", "./race%2005.html", "day/race 05.html"},
        {"race_05_01.html", "", "race_05_02.html#top", "race_05_02.html"},
        {"day/race_05_01.html", "", "../index.html", "index.html"},
        {"race_05_01.html", "", "../index.html", "../index.html"},
        {"day/race_05_01.html", "", "/race/5.html", ""},
        {"day/race_05_01.html", "", "race.html?race_id=5", ""},
        {"day/race_05_01.html", "", "https://a.invalid/x.html", ""},
        {"day/race_05_01.html", "", "file:///etc/passwd", ""},
        {"day/race_05_01.html", "https://a.invalid/", "race_05_02.html", "day/race_05_02.html"},
        {"day/race_05_01.html", "", "sub/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveLink(c.page, c.base, c.href), c.resolved) << c.page << " + " << c.href;
}

// Two pages are siblings when exactly one path segment or one parameter value differs, and there
// only in its digits. The digit runs may differ in length, so race=1 and race=12 match, while 1a
// and 1b do not. A page is not its own sibling, which keeps a link back to itself from counting as
// a new page.
TEST(DayPages, SiblingsDifferOnlyInDigitsOfOnePart) {
    struct Case {
        const char* page;
        const char* other;
        bool sibling;
    };
    const Case table[] = {
        {"https://a.invalid/race/result.html?race_id=202504030201", "https://a.invalid/race/result.html?race_id=202504030212", true},
        {"https://a.invalid/race/result.html?race_id=202504030201", "https://a.invalid/race/result.html?race_id=202507040203", true},
        {"https://a.invalid/r.html?race=1", "https://a.invalid/r.html?race=12", true},
        {"https://a.invalid/r.html?race=1&mode=a", "https://a.invalid/r.html?race=2&mode=a", true},
        // Another host, scheme or path; other parameter names; two parameters differing.
        {"https://a.invalid/r.html?race=1", "https://b.invalid/r.html?race=2", false},
        {"https://a.invalid/r.html?race=1", "http://a.invalid/r.html?race=2", false},
        {"https://a.invalid/r.html?race=1", "https://a.invalid/odds.html?race=2", false},
        {"https://a.invalid/r.html?race=1", "https://a.invalid/r.html?id=2", false},
        {"https://a.invalid/r.html?date=20250405&race=1", "https://a.invalid/r.html?date=20250406&race=2", false},
        {"https://a.invalid/r.html?race=1&mode=a", "https://a.invalid/r.html?race=1&mode=b", false},
        {"https://a.invalid/r.html?race=1", "https://a.invalid/r.html?race=1&mode=print", false},
        {"https://a.invalid/r.html?race=1", "https://a.invalid/r.html", false},
        {"https://a.invalid/r.html?race=1", "https://a.invalid/r.html?race=1", false},
        // Letters are not digits.
        {"https://a.invalid/r.html?race=1a", "https://a.invalid/r.html?race=1b", false},
        {"https://a.invalid/r.html?race=a1", "https://a.invalid/r.html?race=b2", false},
        // Without a query: one path segment.
        {"https://a.invalid/cyuou/syutuba/202503060201", "https://a.invalid/cyuou/syutuba/202503060212", true},
        {"https://a.invalid/race/201005030211/", "https://a.invalid/race/list/20100523/", false},
        {"https://a.invalid/race/201005030211/", "https://a.invalid/race/201005030212/", true},
        {"https://a.invalid/2025/race/1.html", "https://a.invalid/2026/race/2.html", false},
        {"day/race_05_01.html", "day/race_08_04.html", true},
        {"day/race_05_01.html", "day/race_05_01_odds.html", false},
        {"day/race_05_01.html", "day/list_20250405.html", false},
        {"day/race_05_01.html", "index.html", false},
        {"day/race_05_01.html", "https://a.invalid/day/race_05_02.html", false},
    };
    for (const Case& c : table) EXPECT_EQ(IsSiblingPage(c.page, c.other), c.sibling) << c.page << " ~ " << c.other;
}

// Digit runs compare as numbers, not as text: 2 comes before 10, and 011 falls between 10 and 12
// despite its leading zero. When the numbers tie, the address that goes on, here with &x=1, comes
// later.
TEST(DayPages, RaceOrderByTheNumbers) {
    const std::vector<std::string> ordered = {
        "https://a.invalid/r.html?race=2",  "https://a.invalid/r.html?race=10",
        "https://a.invalid/r.html?race=011", "https://a.invalid/r.html?race=12",
        "https://a.invalid/r.html?race=12&x=1",
    };
    // Each pair is tried both ways and each address against itself, where the answer must be
    // false. That is the strict order that sorting and ordered containers require.
    for (std::size_t i = 0; i < ordered.size(); ++i)
        for (std::size_t j = 0; j < ordered.size(); ++j)
            EXPECT_EQ(RaceOrderLess(ordered[i], ordered[j]), i < j) << ordered[i] << " < " << ordered[j];
    // The earlier number decides first: 05 against 08 settles it, although 04 is greater than 01.
    EXPECT_TRUE(RaceOrderLess("day/race_05_04.html", "day/race_08_01.html"));
}

namespace {

// The empty base makes the links resolve against the page they are passed with.
PageLinks Links(std::vector<std::string> hrefs) { return PageLinks{"", std::move(hrefs)}; }

}  // namespace

// From the third race of one racecourse: its navigation row and the tab of a
// second racecourse on the same race, whose page brings that racecourse's
// races; menus and date tabs lead nowhere. A page whose links bring earlier
// races waits for them, so every page runs once, in race order; a page of
// another day leads nowhere.
TEST(DayPages, SiblingsOfSiblingsInRaceOrder) {
    const std::string site = "https://a.invalid/race/result.html?race_id=";
    // Keys are race ids, and a page without an entry has no links. The #odds link resolves to its
    // own page once the fragment is gone, so it adds nothing.
    const std::map<std::string, std::vector<std::string>> links = {
        {"202505010103", {"result.html?race_id=202505010101", "result.html?race_id=202505010102",
                          "result.html?race_id=202505010103", "?race_id=202508010103", "/top/",
                          "list.html?date=20250405", "result.html?race_id=202505010103#odds"}},
        {"202505010101", {"?race_id=202505010102", "?race_id=202505010103"}},
        {"202508010103", {"?race_id=202508010101", "?race_id=202508010102", "?race_id=202508010103",
                          "?race_id=202505010101", "?race_id=202507010101"}},
        // The tab of a third racecourse leads to the next day, whose races come earlier by number.
        {"202507010101", {"?race_id=202507010100", "?race_id=202507010102"}},
    };
    // Only exceptions are listed; a page not found here is dated the 5th.
    const std::map<std::string, int> days = {{"202507010101", 6}};
    DayPages day(site + "202505010103", 48);
    std::vector<std::string> run;
    std::vector<std::string> dated;
    std::string page;
    while (day.Next(page)) {
        // Cutting off the prefix works because siblings found from the first page differ from it
        // only in the digits of the id.
        const std::string id = page.substr(site.size());
        const auto it = links.find(id);
        const PageLinks pageLinks = Links(it == links.end() ? std::vector<std::string>{} : it->second);
        // The callback notes who was asked, so the test can show that dates are read only when
        // needed: 202505010101 links only to later races and is never asked.
        auto dateOf = [&](RaceDate& date) {
            dated.push_back(id);
            date = RaceDate{2025, 4, days.count(id) ? days.at(id) : 5};
            return true;
        };
        // A deferred page has not been run and comes out of Next again after the earlier races it
        // brought. Here 202505010103 is put back, 202505010101 and 202505010102 run, and then it
        // returns and is run.
        if (day.Defer(page, pageLinks, dateOf)) continue;
        run.push_back(id);
        const int d = days.count(id) ? days.at(id) : 5;
        // Links are followed only from pages of the day. 202507010101 is dated the 6th, so it is
        // run itself but its neighbours 202507010100 and 202507010102 never join.
        if (day.IsOfDay(RaceDate{2025, 4, d})) day.AddLinks(page, pageLinks);
    }
    EXPECT_EQ(run, (std::vector<std::string>{"202505010101", "202505010102", "202505010103", "202507010101",
                                             "202508010101", "202508010102", "202508010103"}));
    // Dated ahead: the first page, the page that brought earlier races, and
    // the next day's page (whose earlier race is not taken).
    EXPECT_EQ(dated, (std::vector<std::string>{"202505010103", "202508010103", "202507010101"}));
    // Both counts are of distinct pages, not of calls: 202505010103 and 202508010103 come out of
    // Next more than once, yet Given ends at 7.
    EXPECT_EQ(day.Collected(), 7);
    EXPECT_EQ(day.Given(), 7);
    EXPECT_EQ(day.LeftOut(), 0);

    // A first page that comes first waits for nothing.
    DayPages one("day/race_05_01.html", 48);
    ASSERT_TRUE(one.Next(page));
    auto dated5 = [](RaceDate& date) {
        date = RaceDate{2025, 4, 5};
        return true;
    };
    // AddLinks is not called on this object, so the second page that Next gives below shows that
    // Defer itself takes in the links, even when it returns false.
    EXPECT_FALSE(one.Defer(page, Links({"race_05_02.html"}), dated5));
    EXPECT_TRUE(one.IsOfDay(RaceDate{2025, 4, 5}));
    EXPECT_FALSE(one.IsOfDay(RaceDate{2025, 4, 6}));
    ASSERT_TRUE(one.Next(page));
    EXPECT_EQ(page, "day/race_05_02.html");
}

TEST(DayPages, BoundAndDay) {
    // The bound of 3 includes the first page.
    DayPages day("day/./race_05_02.html", 3);
    std::string page;
    ASSERT_TRUE(day.Next(page));
    // The first page is handed back as it was spelled, dot segment included.
    EXPECT_EQ(page, "day/./race_05_02.html");
    // race_05_02.html is recognised as the page itself despite the different spelling. That leaves
    // four new pages, 05_01, 05_03, 05_04 and 08_01; two fit beside the first page and two are
    // left out, the repeated 05_04 counting once.
    day.AddLinks(page, Links({"race_05_01.html", "race_05_02.html", "race_05_03.html", "race_05_04.html",
                              "race_05_04.html", "race_08_01.html"}));
    EXPECT_EQ(day.Collected(), 3);
    EXPECT_EQ(day.LeftOut(), 2);

    day.SetDay(RaceDate{2025, 4, 5});
    EXPECT_TRUE(day.IsOfDay(RaceDate{2025, 4, 5}));
    EXPECT_FALSE(day.IsOfDay(RaceDate{2025, 4, 6}));
    DayPages undated("a.html", 48);
    // With no day set, the first date asked about becomes the day, even with year 0. IsOfDay
    // therefore changes state, and swapping these two checks would break them.
    EXPECT_TRUE(undated.IsOfDay(RaceDate{0, 4, 6}));
    EXPECT_FALSE(undated.IsOfDay(RaceDate{0, 4, 5}));

    // The record holds its date as text; "04" and "5" both read as plain numbers, with or without
    // the leading zero.
    ProjectRecord rec;
    rec.m_strYear = "2025";
    rec.m_strMonth = "04";
    rec.m_strDay = "5";
    EXPECT_EQ(RaceDateOf(rec), (RaceDate{2025, 4, 5}));
}
