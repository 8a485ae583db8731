// run --day: from one saved race page, the races of its day that the pages
// link to, from files and over the loopback web server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "cli_run.h"
#include "http_server.h"

namespace {

const std::string kFixtures = TESSELLAN_FIXTURES;
const std::string kDay = kFixtures + "/day";

// The invented day (tests/fixtures/day): 東京 (05) and 京都 (08), four races
// each, every page with the racecourse tabs, its racecourse's races, a menu,
// date tabs and links to odds and print pages of other forms. The 中山 tab
// leads to a page of the next day; 京都's row has a 5R whose page is cut off.
const std::vector<std::string> kRaces = {"race_05_01.html", "race_05_02.html", "race_05_03.html",
                                         "race_05_04.html", "race_08_01.html", "race_08_02.html",
                                         "race_08_03.html", "race_08_04.html"};

// A project made on 東京2R; its index file is out/day.csv.
std::string MakeProject(const std::string& dir) {
    const std::string project = dir + "/day.tsp";
    const CliResult r = RunCli({"designate", project, kDay + "/race_05_02.html", "--kai-nichi", "on", "--date", "6,0",
                                "--course", "6,0", "--kai", "6,0", "--nichi", "6,0", "--race", "7,0", "--horse",
                                "9,0:15,0", "--index", "1=9,2:15,2", "--out-folder", "1=" + dir + "/out", "--single",
                                "1=day.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::system(("mkdir -p '" + dir + "/out'").c_str());
    return project;
}

// What eight runs of one page each write, in race order.
std::string SingleRuns(const std::string& dir, const std::string& project, const std::string& pagePrefix) {
    std::system(("rm -rf '" + dir + "/single' && mkdir -p '" + dir + "/single'").c_str());
    for (const std::string& race : kRaces) {
        const CliResult r = RunCli({"run", project, pagePrefix + race, "--out-dir", dir + "/single"});
        EXPECT_EQ(r.status, 0) << race << r.err;
    }
    return ReadFile(dir + "/single/day.csv");
}

// The pages a dry run lists, in order, without the prefix.
std::vector<std::string> ListedPages(const std::string& out, const std::string& prefix) {
    std::vector<std::string> pages;
    const std::string mark = "[page] " + prefix;
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
        const std::size_t end = out.find('\n', at);
        pages.push_back(out.substr(at + mark.size(), end - at - mark.size()));
    }
    return pages;
}

void ExpectDay(const CliResult& r, const std::string& prefix) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(prefix + u8"race_06_01.html: 別の日のレースです\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(prefix + "race_08_05.html: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tessellan-cli: 10 pages read, 1 failed; lines written: index 1 8\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("race_05_01_odds"), std::string::npos);
    EXPECT_EQ(r.err.find("list_"), std::string::npos);
}

}  // namespace

TEST(CliDay, UsageErrors) {
    for (const char* line : {"run p.tsp a.html b.html --day", "run p.tsp --urls list.txt --day",
                                    "run p.tsp a.html --max-pages 48", "run p.tsp a.html --day --max-pages 0",
                                    "run p.tsp a.html --day --max-pages x", "run p.tsp a.html --day --max-pages"}) {
        const CliResult r = RunCli(Words(line));
        EXPECT_EQ(r.status, 2) << line;
    }
}

// From 東京2R: the eight races in race order, the next day's page left out with
// its note, the cut-off page reported; the index file holds what eight runs of
// one page each write.
TEST(CliDay, FromFiles) {
    const std::string dir = MakeTempDir();
    const std::string project = MakeProject(dir);
    const std::string expected = SingleRuns(dir, project, kDay + "/");
    ASSERT_NE(expected, "");

    const CliResult dry = RunCli({"run", project, kDay + "/race_05_02.html", "--day", "--dry-run"});
    EXPECT_EQ(ListedPages(dry.out, kDay + "/"), kRaces) << dry.out;
    EXPECT_NE(dry.err.find("lines to append (dry run, nothing written): index 1 8\n"), std::string::npos) << dry.err;
    EXPECT_EQ(ReadFile(dir + "/out/day.csv"), "");

    const CliResult r = RunCli({"run", project, kDay + "/race_05_02.html", "--day"});
    ExpectDay(r, kDay + "/");
    EXPECT_EQ(ReadFile(dir + "/out/day.csv"), expected);

    // The bound: the first page and the two tabs listed first.
    std::system(("rm -f '" + dir + "/out/day.csv'").c_str());
    const CliResult bounded = RunCli({"run", project, kDay + "/race_05_02.html", "--day", "--max-pages", "3"});
    EXPECT_NE(bounded.err.find("tessellan-cli: 3 pages read, 0 failed; lines written: index 1 3\n"),
              std::string::npos)
        << bounded.err;
    EXPECT_NE(bounded.err.find("more pages of the day's form left out (--max-pages 3)"), std::string::npos);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The same day over HTTP, the pause between two requests kept.
TEST(CliDay, OverHttp) {
    TestHttpServer server(kFixtures);
    ASSERT_TRUE(server.Ok());
    const std::string dir = MakeTempDir();
    const std::string project = MakeProject(dir);
    const std::string prefix = server.Url("/day/");
    const std::string expected = SingleRuns(dir, project, kDay + "/");

    const auto start = std::chrono::steady_clock::now();
    const CliResult r = RunCli({"run", project, prefix + "race_05_02.html", "--day", "--wait", "0.2"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ExpectDay(r, prefix);
    EXPECT_EQ(ReadFile(dir + "/out/day.csv"), expected);
    // Ten requests to one host: nine pauses.
    EXPECT_GE(seconds, 1.8);
    std::system(("rm -rf '" + dir + "'").c_str());
}
