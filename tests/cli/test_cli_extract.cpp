#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli_run.h"

namespace {
const std::string kPage = std::string(TESSELLAN_FIXTURES) + "/table/racecard_sjis.html";
}

TEST(CliExtract, WritesTheCsvTextInCodePage932) {
    CliResult r = RunCli({"extract", kPage});
    ASSERT_EQ(r.status, 0) << r.err;
    // These plain literals match only if their bytes are code page 932. The two-line cell 馬番 is
    // split over two rows, and the cells beside it are left empty in the second. Quotes in a name
    // are doubled and the field is quoted.
    EXPECT_EQ(r.out,
              "第1回テスト競馬 2日目\n"
              "枠,馬,馬名,\n"
              ",番,,\n"
              "1,1,サンプルスター,\n"
              ",2,\"テスト\"\"ウイング\"\"\",\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliExtract, CellBreakJoinsTheLinesOfACell) {
    CliResult joined = RunCli({"extract", "--cell-break", "", kPage});
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_NE(joined.out.find("枠,馬番,馬名,\n1,1,"), std::string::npos);
    // The character is given in the terminal's UTF-8 and written in code page 932.
    CliResult slash = RunCli({"extract", kPage, "--cell-break", u8"／"});
    ASSERT_EQ(slash.status, 0) << slash.err;
    EXPECT_NE(slash.out.find("枠,馬／番,馬名,\n"), std::string::npos);
}

TEST(CliExtract, ReadingTakesClassicOrExtended) {
    CliResult plain = RunCli({"extract", kPage});
    CliResult classic = RunCli({"extract", kPage, "--reading", "classic"});
    ASSERT_EQ(classic.status, 0) << classic.err;
    // Classic is the default reading.
    EXPECT_EQ(classic.out, plain.out);
    CliResult extended = RunCli({"extract", "--reading", "extended", kPage, "--json"});
    EXPECT_EQ(extended.status, 0) << extended.err;
}

TEST(CliExtract, JsonGivesTheFilledGridInUtf8) {
    CliResult r = RunCli({"extract", kPage, "--json", "--cell-break", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The column titles take row 0, so the page's first line is row 1. Quotes are already doubled
    // in the grid, and JSON then escapes each one.
    const std::string expected = u8"[\n"
                                 u8" [\"列 0\",\"列 1\",\"列 2\",\"列 3\"],\n"
                                 u8" [\"第1回テスト競馬 2日目\",\"\",\"\",\"\"],\n"
                                 u8" [\"枠\",\"馬-番\",\"馬名\",\"\"],\n"
                                 u8" [\"1\",\"1\",\"サンプルスター\",\"\"],\n"
                                 u8" [\"\",\"2\",\"テスト\\\"\\\"ウイング\\\"\\\"\",\"\"],\n"
                                 u8" [\"\",\"\",\"\",\"\"]\n"
                                 u8"]\n";
    EXPECT_EQ(r.out, expected);
}

TEST(CliExtract, UnreadablePagesAndBadArguments) {
    std::string dir = MakeTempDir();
    // The second path is a folder: it exists but can't be read as a page.
    for (const std::string& path : {dir + "/missing.html", dir}) {
        CliResult r = RunCli({"extract", path});
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(path), std::string::npos);
    }
    EXPECT_EQ(RunCli({"extract"}).status, 2);
    EXPECT_EQ(RunCli({"extract", kPage, "--cell-break"}).status, 2);
    EXPECT_EQ(RunCli({"extract", kPage, "--bogus"}).status, 2);
    EXPECT_EQ(RunCli({"extract", kPage, "--reading"}).status, 2);
    // The value is case-sensitive.
    EXPECT_EQ(RunCli({"extract", kPage, "--reading", "Extended"}).status, 2);
    EXPECT_EQ(RunCli({"extract", kPage, kPage}).status, 2);
    std::system(("rm -rf '" + dir + "'").c_str());
}
