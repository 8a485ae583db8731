// Setting a site up in one step: inspect prints the proposed designation,
// designate --auto applies it, --index-header picks an index by its title.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_run.h"

namespace {

const std::string kFixtures = std::string(TESSELLAN_FIXTURES) + "/";

std::vector<std::string> Command(const std::string& project, const std::string& page, const std::string& options) {
    std::vector<std::string> args = {"designate", project, page};
    for (const std::string& w : Words(options)) args.push_back(w);
    return args;
}

}  // namespace

// The proposed project is the project made by hand on the same cells, byte for
// byte; the hand-made options are those a user gives on each site.
TEST(CliAuto, TheProposedProjectIsTheHandMadeOne) {
    const struct {
        const char* page;
        const char* byHand;
        const char* proposed;
    } cases[] = {
        {"sites/odds_a.html",
         "--kai-nichi on --date 2,0 --course 2,0 --kai 2,0 --nichi 2,0 --race 2,0 --horse 5,1:12,1 --index 1=5,3:12,3",
         u8"--auto --index-header 1=単勝"},
        // Only found with the extended reading and the in-cell break.
        {"sites/result_a.html",
         "--reading extended --cell-break / --kai-nichi on --date 5,0 --course 5,0 --kai 5,0 --nichi 5,0 "
         "--race 2,0 --horse 7,2:16,2 --index 1=7,5:16,5 --index 2=7,6:16,6",
         u8"--auto --index-header 1=単勝 --index-header 2=人気"},
        {"sites/card_a.html",
         "--reading extended --cell-break / --kai-nichi on --date 1,0 --course 1,0 --kai 1,0 --nichi 1,0 "
         "--race 2,0 --horse 5,1:12,1 --index 1=5,2:12,2 --index-multi 1=/,2",
         u8"--auto --index-header 1=馬名/単勝オッズ(人気) --index-multi 1=/,2"},
        {"sites/monthday_a.html",
         "--kai-nichi on --date 1,0 --course 1,1 --kai 1,1 --nichi 1,1 --race 1,2 --horse 3,0:9,0 --index 1=3,2:9,2",
         u8"--auto --index-header 1=指数"},
        {"sites/above_a.html",
         "--kai-nichi on --race 1,0 --date 2,0 --course 3,0 --kai 3,0 --nichi 3,0 --horse 5,0:10,0 "
         "--index 1=5,2:10,2",
         u8"--auto --index-header 1=指数"},
        // The date only among tabs: the tab the title names.
        {"follow/tabs_a.html",
         "--kai-nichi on --date 1,1 --course 2,0 --kai 2,0 --nichi 2,0 --race 3,0 --horse 5,1:7,1 --index 1=5,3:7,3",
         u8"--auto --index-header 1=タイム指数"},
        // One race over two tables.
        {"follow/split.html",
         "--kai-nichi on --date 1,0 --course 1,0 --kai 1,0 --nichi 1,0 --race 1,0 --horse 3,0:8,0 --index 1=3,2:8,2",
         u8"--auto --index-header 1=単勝"},
        {"multi_race.html",
         "--races multi --courses multi --kai-nichi on --date 3,0 --course 4,0 --kai 4,0 --nichi 4,0 --race 6,0 "
         "--horse 7,1:15,1 --index 1=7,3:15,3 --index 2=7,4:15,4",
         u8"--auto --index-header 1=スピード --index-header 2=上がり指数"},
        // An explicit cell replaces that part of the proposal.
        {"sites/nohead_a.html",
         "--kai-nichi on --date 1,0 --course 1,0 --kai 1,0 --nichi 1,0 --race 1,0 --horse 3,0:8,0 --index 1=3,2:8,2",
         u8"--auto --horse 3,0:8,0 --index-header 1=スピード"},
        // Without --auto, a column of the horse run given.
        {"sites/nohead_a.html", "--date 1,0 --horse 3,0:8,0 --index 1=3,2:8,2",
         u8"--date 1,0 --horse 3,0:8,0 --index-header 1=スピード"},
    };
    const std::string dir = MakeTempDir();
    for (const auto& c : cases) {
        const std::string page = kFixtures + c.page;
        const CliResult hand = RunCli(Command(dir + "/hand.tsp", page, c.byHand));
        ASSERT_EQ(hand.status, 0) << c.page << ": " << hand.err;
        const CliResult made = RunCli(Command(dir + "/auto.tsp", page, c.proposed));
        ASSERT_EQ(made.status, 0) << c.page << ": " << made.err;
        EXPECT_EQ(made.err, "") << c.page;
        EXPECT_EQ(ReadFile(dir + "/auto.tsp"), ReadFile(dir + "/hand.tsp")) << c.page << " " << c.proposed;
        std::remove((dir + "/hand.tsp").c_str());
        std::remove((dir + "/auto.tsp").c_str());
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliAuto, InspectPrintsTheProposal) {
    const CliResult r = RunCli({"inspect", kFixtures + "sites/card_a.html"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              u8"date\t1,0\t2026年3月22日（日曜） 2回中山8日\n"
              u8"course\t1,0\t2026年3月22日（日曜） 2回中山8日\n"
              u8"kai\t1,0\t2026年3月22日（日曜） 2回中山8日\n"
              u8"nichi\t1,0\t2026年3月22日（日曜） 2回中山8日\n"
              u8"race\t2,0\t11レース\n"
              u8"horse\t5,1:12,1\t馬/番\n"
              "races\tsingle\ncourses\tsingle\nkai-nichi\ton\n"
              "reading\textended\tneeded\ncell-break\t/\tneeded\n"
              u8"index\t1\t5,0:12,0\t枠\t枠1 | 枠1 | 枠2\n"
              u8"index\t2\t5,2:12,2\t馬名 / 単勝オッズ(人気)\tカエデ/75.3(6番人気)/オーナー1/父：チチ1/母：ハハ1 | "
              u8"アザミ/113.2(1番人気)/オーナー2/父：チチ2/母：ハハ2 | ユキノシタ/93.5(4番人気)/オーナー3/父：チチ3/母：ハハ3"
              "\tseveral lines\n"
              u8"index\t3\t5,3:12,3\t騎手 / 負担重量\t海野/57.0kg | 森田/56.0kg | 林/57.0kg\tseveral lines\n");

    // Settings given are kept: the classic reading finds no whole horse run here.
    const CliResult fixed = RunCli({"inspect", kFixtures + "sites/result_a.html", "--reading", "classic"});
    EXPECT_EQ(fixed.status, 1);
    EXPECT_NE(fixed.out.find("reading\tclassic\ncell-break\t/\tneeded\n"), std::string::npos) << fixed.out;
    EXPECT_EQ(fixed.err, u8"レース番号のセルが見つかりません\n");
}

TEST(CliAuto, WhatCannotBeFoundFailsAndWritesNothing) {
    const std::string dir = MakeTempDir();
    const std::string project = dir + "/site.tsp";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"inspect", kFixtures + "sites/nohead_a.html"}, 1, u8"馬番のセルが見つかりません\n"},
        {Command(project, kFixtures + "sites/nohead_a.html", u8"--auto"), 1, u8"馬番のセルが見つかりません\n"},
        {Command(project, kFixtures + "sites/odds_a.html", u8"--auto --index-header 1=勝"), 1,
         u8"指数1の見出し「勝」に合う列が複数あります\n5,3:12,3 単勝\n5,4:12,4 複勝\n"},
        {Command(project, kFixtures + "sites/result_a.html", u8"--auto --index-header 3=馬体重"), 1,
         u8"指数3の見出し「馬体重」の列が見つかりません\n"},
        {Command(project, kFixtures + "sites/nohead_a.html", u8"--index-header 1=スピード"), 1,
         u8"馬番のセルが見つかりません\n"},
        // Cells and a title for the same index, or an empty title, are malformed.
        {Command(project, kFixtures + "sites/odds_a.html", u8"--index 1=5,3:12,3 --index-header 1=単勝"), 2, nullptr},
        {Command(project, kFixtures + "sites/odds_a.html", u8"--index-header 1="), 2, nullptr},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        if (c.err) {
            EXPECT_EQ(r.err, c.err) << c.args.back();
        }
        EXPECT_EQ(ReadFile(project), "") << c.args.back();
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// 回/日 shown only in the racecourses' tab row: --auto takes the tab of the
// title's racecourse where the chosen layout holds meeting and day, and
// leaves 回次日次 off for a layout without them, as before.
TEST(CliAuto, MeetingAndDayFromTabsForALayoutHoldingThem) {
    const std::string dir = MakeTempDir();
    const std::string page = kFixtures + "follow/kai_tabs.html";
    const struct {
        const char* format;
        const char* useKaiNichi;
        const char* line;
    } cases[] = {
        {"4", "m_bUseKaiNichi=1", "202604050902041101,4.5\n"},
        {"3", "m_bUseKaiNichi=1", "2026040509020411,4.5,12.8,2.1\n"},
        {"5", "m_bUseKaiNichi=0", "202604050911,4.5,12.8,2.1\n"},
    };
    for (const auto& c : cases) {
        const std::string project = dir + "/p" + c.format + ".tsp";
        const CliResult made =
            RunCli(Command(project, page,
                           std::string(u8"--auto --index-header 1=単勝 --single 1=w.csv --out-folder 1=") + dir +
                               " --format 1=" + c.format));
        ASSERT_EQ(made.status, 0) << c.format << made.err;
        EXPECT_EQ(made.err, "") << c.format;
        const CliResult shown = RunCli({"project", "show", project});
        EXPECT_NE(shown.out.find(std::string("\n") + c.useKaiNichi + "\n"), std::string::npos) << c.format;
        const CliResult run = RunCli({"run", project, page, "--dry-run"});
        EXPECT_EQ(run.status, 0) << c.format << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.format << run.out;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Control characters in a page's texts (here written as character references)
// reach the terminal escaped, in inspect's lines and in the columns designate
// lists; the format's own tabs and line ends stay.
TEST(CliAuto, PageTextsAreShownWithControlCharactersEscaped) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/page.html",
              u8"<html><head><meta charset=\"utf-8\"><title>t</title></head><body>\n"
              u8"<h2>2026年3月22日 2回中山8日 11レース</h2>\n"
              u8"<table><tr><th>馬番</th><th>馬名</th><th>1走前&#27;]0;x&#7;</th><th>2走前&#27;[2J</th></tr>\n"
              u8"<tr><td>1</td><td>A</td><td>5&#x9b;2J</td><td>6</td></tr>\n"
              u8"<tr><td>2</td><td>B</td><td>7</td><td>8</td></tr>\n"
              u8"</table></body></html>\n");
    const CliResult inspect = RunCli({"inspect", dir + "/page.html"});
    EXPECT_EQ(inspect.status, 0) << inspect.err;
    EXPECT_NE(inspect.out.find(u8"index\t1\t3,1:4,1\t馬名\tA | B\n"), std::string::npos) << inspect.out;
    EXPECT_NE(inspect.out.find(u8"index\t2\t3,2:4,2\t1走前\\x1B]0;x\\x07\t5?2J | 7\n"), std::string::npos)
        << inspect.out;
    EXPECT_EQ(inspect.out.find('\x1b'), std::string::npos);

    const CliResult designate = RunCli(Command(dir + "/p.tsp", dir + "/page.html", u8"--auto --index-header 1=走前"));
    EXPECT_EQ(designate.status, 1);
    EXPECT_EQ(designate.err, u8"指数1の見出し「走前」に合う列が複数あります\n3,2:4,2 1走前\\x1B]0;x\\x07\n"
                             u8"3,3:4,3 2走前\\x1B[2J\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}
