// A site's whole job in batch: designate on one page, run on another page of
// the same site, and compare the index file byte for byte. Each invented site
// imitates a quirk of real racing pages.
#include <gtest/gtest.h>

#include "cli_run.h"

TEST(CliSites, DesignateOnePageRunAnother) {
    const struct {
        const char* site;
        const char* options;  // designate's options; the output folder is added
        const char* file;     // the index file written
    } cases[] = {
        // Date, racecourse, meeting, day and "10レース" in one heading; gate
        // cells spanning two rows; no 馬番 header beside the race cell.
        {"odds", "--kai-nichi on --date 2,0 --course 2,0 --kai 2,0 --nichi 2,0 --race 2,0 --horse 5,1:12,1 "
                 "--index 1=5,3:12,3 --single 1=odds.csv --format 1=4",
         "odds.csv"},
        // The race number only in a definition term "9 R", a navigation row of
        // races, 馬<br>番 read as 馬/番, results in finishing order.
        {"result", "--reading extended --cell-break / --kai-nichi on --date 5,0 --course 5,0 --kai 5,0 --nichi 5,0 "
                   "--race 2,0 --horse 7,2:16,2 --index 1=7,5:16,5 --single 1=result.csv --format 1=6",
         "result.csv"},
        // Horse cells holding paragraphs, lists and icons; the odds inside the
        // name cell; the race number in a block of text; a NOSCRIPT paragraph.
        {"card", "--reading extended --cell-break / --kai-nichi on --date 1,0 --course 1,0 --kai 1,0 --nichi 1,0 "
                 "--race 2,0 --horse 5,1:12,1 --index 1=5,2:12,2 --index-multi 1=/,2 --single 1=card.csv --format 1=1",
         "card.csv"},
        // "6月8日(日)": the year comes from the page's title.
        {"monthday", "--date 1,0 --course 1,1 --race 1,2 --horse 3,0:9,0 --index 1=3,2:9,2 --single 1=monthday.csv "
                     "--format 1=5",
         "monthday.csv"},
        // The race cell above the racecourse cell of the one racecourse.
        {"above", "--kai-nichi on --race 1,0 --date 2,0 --course 3,0 --kai 3,0 --nichi 3,0 --horse 5,0:10,0 "
                  "--index 1=5,2:10,2 --single 1=above.csv --format 1=3",
         "above.csv"},
        // A horse run with no 馬番 header near it.
        {"nohead", "--kai-nichi on --date 1,0 --course 1,0 --kai 1,0 --nichi 1,0 --race 1,0 --horse 3,0:8,0 "
                   "--index 1=3,2:8,2 --single 1=nohead.csv --format 1=2",
         "nohead.csv"},
        // A cell of three lines (weight, odds, popularity) whose odds are
        // taken: on the next page one runner's weight line is missing (its
        // odds are missing, not its popularity), one writes its odds with a
        // thousands separator and one in full-width digits.
        {"lines", "--reading extended --cell-break / --date 1,0 --course 1,0 --race 2,0 --horse 4,1:9,1 "
                  "--index 1=4,3:9,3 --index-multi 1=/,2 --single 1=lines.csv --format 1=5",
         "lines.csv"},
    };
    const std::string sites = std::string(TESSELLAN_FIXTURES) + "/sites/";
    for (const auto& c : cases) {
        const std::string dir = MakeTempDir();
        const std::string site = c.site;
        std::vector<std::string> designate = {"designate", dir + "/site.tsp", sites + site + "_a.html"};
        for (const std::string& w : Words(c.options)) designate.push_back(w);
        designate.push_back("--out-folder");
        designate.push_back("1=" + dir);
        const CliResult made = RunCli(designate);
        ASSERT_EQ(made.status, 0) << site << ": " << made.err;

        const CliResult run = RunCli({"run", dir + "/site.tsp", sites + site + "_b.html"});
        EXPECT_EQ(run.status, 0) << site << ": " << run.err;
        EXPECT_EQ(ReadFile(dir + "/" + c.file), ReadFile(sites + site + "_expected.csv")) << site;
        std::system(("rm -rf '" + dir + "'").c_str());
    }
}
