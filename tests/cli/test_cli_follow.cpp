// A project designated on one page of a site, run on the site's next page whose
// rows or columns moved: the same lines, or a refusal that writes nothing;
// never another line. The next pages are made from the designated page by the
// edits real sites make between pages.
#include <gtest/gtest.h>

#include <sstream>

#include "cli_run.h"

namespace {

// text with `insert` put before the first `before`.
std::string InsertBefore(std::string text, const std::string& before, const std::string& insert) {
    const std::size_t at = text.find(before);
    EXPECT_NE(at, std::string::npos) << before;
    if (at != std::string::npos) text.insert(at, insert);
    return text;
}

std::string Remove(std::string text, const std::string& what) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.erase(at, what.size());
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The lines of a file without the lines holding `part`.
std::string WithoutLinesHolding(const std::string& text, const std::string& part) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find(part) == std::string::npos) out += line + "\n";
    return out;
}

const std::string kFixtures = std::string(TESSELLAN_FIXTURES) + "/";

struct Site {
    std::string dir = MakeTempDir();
    ~Site() { std::system(("rm -rf '" + dir + "'").c_str()); }

    void Designate(const std::string& page, const std::string& options) {
        std::vector<std::string> args = {"designate", dir + "/site.tsp", page};
        // Every index writes into the site's folder.
        for (const std::string& w : Words(options)) {
            args.push_back(w);
            if (args.size() >= 2 && args[args.size() - 2] == "--single") {
                args.push_back("--out-folder");
                args.push_back(w.substr(0, 2) + dir);
            }
        }
        const CliResult made = RunCli(args);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    // Runs the project on page (written to a file first) and returns what it
    // wrote to `file`; the run's result in `run`.
    std::string Run(const std::string& pageBytes, const std::string& file, CliResult& run) {
        const std::string page = dir + "/page.html";
        WriteFile(page, pageBytes);
        for (const char* name : {"index.csv", "win.csv", "result.csv", "speed.csv"})
            std::remove((dir + "/" + name).c_str());
        run = RunCli({"run", dir + "/site.tsp", page});
        return ReadFile(dir + "/" + file);
    }
};

}  // namespace

TEST(CliFollow, TheNextPageOfASiteGivesTheSameLinesOrNone) {
    const std::string card = ReadFile(kFixtures + "follow/card.html");
    const std::string table = "<table class=\"horses\">";
    const std::string banner = u8"<p>お知らせ：今夜メンテナンス</p><p>キャンペーン実施中</p>\n";
    const std::string between = u8"<p>本日の注目馬</p><p>天候：晴</p><p>馬場：良</p>\n";
    std::string column = ReplaceAll(card, u8"<tr><th>枠</th>", u8"<tr><th>印</th><th>枠</th>");
    column = ReplaceAll(column, "<tr><td>", u8"<tr><td>◎</td><td>");
    const std::string lastHorse = u8"<tr><td>8</td><td>8</td><td>ツキミソウ</td><td>33.3</td><td>59</td></tr>\n";
    const std::string navRows =
        "<ul><li>1R</li><li>2R</li><li>3R</li><li>4R</li><li>5R</li><li>6R</li><li>7R</li><li>8R</li>"
        u8"<li>9R</li><li>10R</li><li>11R</li><li>12R</li></ul>\n<ul><li>4月4日(土)</li><li>4月5日(日)</li></ul>\n";

    const struct {
        const char* kind;
        std::string page;
        bool fewer;    // one runner less: the same lines without horse 8
        bool refused;  // nothing can be read: a message, no line
    } cases[] = {
        {"same page", card, false, false},
        {"rows added at the top", InsertBefore(card, u8"<p>架空競馬ネット", banner), false, false},
        {"rows added between the race header and the table", InsertBefore(card, table, between), false, false},
        {"rows above and between", InsertBefore(InsertBefore(card, table, between), u8"<p>架空競馬ネット", banner),
         false, false},
        {"the table starting higher", Remove(Remove(card, u8"<p>発走 15:40</p>\n"), u8"<p>架空競馬ネット 出馬表</p>\n"),
         false, false},
        {"a column added before the horse column", column, false, false},
        {"one runner fewer", Remove(card, lastHorse), true, false},
        {"navigation rows of races and dates above", InsertBefore(card, u8"<p>架空競馬ネット", navRows), false, false},
        {"the horse table gone",
         Remove(card, card.substr(card.find(table), card.find("</table>", card.find(table)) + 9 - card.find(table))),
         false, true},
    };

    Site site;
    site.Designate(kFixtures + "follow/card.html",
                   "--kai-nichi on --date 2,0 --course 2,1 --kai 2,1 --nichi 2,1 --race 2,2 --horse 5,1:12,1 "
                   "--index 1=5,4:12,4 --index 2=5,3:12,3 --single 1=index.csv --single 2=win.csv "
                   "--format 1=6 --format 2=4");
    CliResult run;
    const std::string index = site.Run(card, "index.csv", run);
    const std::string win = ReadFile(site.dir + "/win.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_NE(index.find("20260405091108,59"), std::string::npos) << index;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string gotIndex = site.Run(c.page, "index.csv", run);
        const std::string gotWin = ReadFile(site.dir + "/win.csv");
        if (c.refused) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(gotIndex, "");
            EXPECT_EQ(gotWin, "");
            EXPECT_NE(run.err.find(u8"馬番のセルが見つかりません"), std::string::npos) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(gotIndex, c.fewer ? WithoutLinesHolding(index, "20260405091108,") : index);
        EXPECT_EQ(gotWin, c.fewer ? WithoutLinesHolding(win, "202604050902041108,") : win);
        // A page that moved says what was followed where; the page itself does not.
        EXPECT_EQ(run.err.find("followed: ") != std::string::npos, c.page != card && !c.fewer) << run.err;
    }
}

TEST(CliFollow, TheNotesNameEachFollowedCellAndTheProjectKeepsItsCells) {
    const std::string card = ReadFile(kFixtures + "follow/card.html");
    Site site;
    site.Designate(kFixtures + "follow/card.html",
                   "--kai-nichi on --date 2,0 --course 2,1 --kai 2,1 --nichi 2,1 --race 2,2 --horse 5,1:12,1 "
                   "--index 1=5,4:12,4 --single 1=index.csv --format 1=6");
    const std::string project = ReadFile(site.dir + "/site.tsp");
    CliResult run;
    site.Run(InsertBefore(card, "<table class=\"horses\">", u8"<p>本日の注目馬</p>\n"), "index.csv", run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(u8"page.html: followed: horse header 4,1 → 5,1; index 1 header 4,4 → 5,4\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(site.dir + "/site.tsp"), project);
}

// A date shown only in a row of meeting-day tabs: the tab the title names is
// the race's, not the tab in the designated column.
TEST(CliFollow, ARowOfDateTabsFollowsThePageTitle) {
    Site site;
    site.Designate(kFixtures + "follow/tabs_a.html",
                   "--date 1,1 --course 2,0 --race 3,0 --horse 5,1:7,1 --index 1=5,3:7,3 --single 1=result.csv "
                   "--format 1=6");
    CliResult run;
    const std::string got = site.Run(ReadFile(kFixtures + "follow/tabs_b.html"), "result.csv", run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(got, ReadFile(kFixtures + "follow/tabs_expected.csv"));
    EXPECT_NE(run.err.find(u8"followed: date 1,1 → 1,0"), std::string::npos) << run.err;
}

// Several races in one page: rows added at the top move every race.
TEST(CliFollow, AMultiRacePageWithABannerGivesTheSameLines) {
    const std::string page = ReadFile(kFixtures + "multi_race.html");
    Site site;
    site.Designate(kFixtures + "multi_race.html",
                   "--races multi --courses multi --kai-nichi on --date 3,0 --course 4,0 --kai 4,0 --nichi 4,0 "
                   "--race 6,0 --horse 7,1:15,1 --index 1=7,3:15,3 --single 1=speed.csv --format 1=6");
    CliResult run;
    const std::string same = site.Run(page, "speed.csv", run);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string moved =
        site.Run(InsertBefore(page, "<div id=\"header\">", u8"<p>お知らせ</p><p>キャンペーン</p>\n"), "speed.csv", run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(moved, same);
}

// One race's runners split over two tables side by side: the grid shows them
// one below the other with the header repeated. Selected across the repeated
// header, they are one race.
TEST(CliFollow, ARaceSplitOverTwoTablesIsOneRace) {
    Site site;
    site.Designate(kFixtures + "follow/split.html",
                   "--kai-nichi on --date 1,0 --course 1,0 --kai 1,0 --nichi 1,0 --race 1,0 --horse 3,0:8,0 "
                   "--index 1=3,2:8,2 --single 1=win.csv --format 1=6");
    CliResult run;
    const std::string got = site.Run(ReadFile(kFixtures + "follow/split.html"), "win.csv", run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(got,
              "20260405091101,3.4\r\n20260405091102,12.8\r\n20260405091103,5.1\r\n20260405091104,41.0\r\n"
              "20260405091105,8.7\r\n");
}

// Several races in one page, one race's header changed on the next page: that
// race is named and left out, every other race keeps its own values.
TEST(CliFollow, ARaceMissingAHeaderIsLeftOutNotGivenANeighboursValues) {
    const std::string page = ReadFile(kFixtures + "multi_race.html");
    Site site;
    site.Designate(kFixtures + "multi_race.html",
                   "--races multi --courses multi --kai-nichi on --date 3,0 --course 4,0 --kai 4,0 --nichi 4,0 "
                   "--race 6,0 --horse 7,1:15,1 --index 1=7,3:15,3 --single 1=speed.csv --format 1=5");
    CliResult run;
    const std::string all = site.Run(page, "speed.csv", run);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string header2R = u8"<tr><th>2R</th><th>馬番</th><th>馬名</th><th>スピード指数</th>";
    const struct {
        const char* name;
        std::string to;
        const char* message;
    } cases[] = {
        {"2R's 馬番 written 番号", u8"<tr><th>2R</th><th>番号</th><th>馬名</th><th>スピード指数</th>",
         u8"指数番号[1]の2レースは馬番が見つからないため出力されません"},
        {"2R's index header written タイム指数", u8"<tr><th>2R</th><th>馬番</th><th>馬名</th><th>タイム指数</th>",
         u8"指数番号[1]の2レースは指数の見出しが見つからないため出力されません"},
    };
    for (const auto& c : cases) {
        const std::string got = site.Run(ReplaceAll(page, header2R, c.to), "speed.csv", run);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        // Every racecourse's 2R is left out (the header is changed in each);
        // the identifier's race number stands at columns 10 and 11.
        std::istringstream in(all);
        std::string expected;
        for (std::string line; std::getline(in, line);)
            if (line.substr(10, 2) != "02") expected += line + "\n";
        EXPECT_EQ(got, expected) << c.name;
    }
}
