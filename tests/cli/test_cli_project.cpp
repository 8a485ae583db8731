/*
 * Drives `project new` and `project show` through the command line and checks exit status,
 * standard output and standard error. Apart from the first test, which lets `new` create its file,
 * and the refusal test, each test builds a ProjectRecord, saves it with SaveProjectBytes in its
 * own temporary folder and compares what `show` prints.
 */
#include <gtest/gtest.h>

#include "cli_run.h"
#include "project/project_file.h"

using namespace tessellan;

TEST(CliProject, NewWritesTheDefaultFileAndShowPrintsIt) {
    std::string dir = MakeTempDir();
    std::string path = dir + "/p.tsp";
    CliResult made = RunCli({"project", "new", path});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string bytes = ReadFile(path);
    // The comparison with SaveProjectBytes below would still hold if the layout changed on both
    // sides; the fixed size catches a change in length.
    EXPECT_EQ(bytes.size(), 1595u);
    ProjectRecord defaults;
    defaults.m_strDocType = "tsp";
    EXPECT_EQ(bytes, SaveProjectBytes(defaults));

    CliResult shown = RunCli({"project", "show", path});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string& o = shown.out;
    // rfind from position 0 can match only at the start, so this pins the first three lines.
    EXPECT_EQ(o.rfind("m_nIndexValueMode=1,1,1,1,1\nm_nIndexValueSubMode=1,1,1,1,1\nm_nRaceMode=1\n", 0), 0u);
    EXPECT_NE(o.find("\nm_strDocType=\"tsp\"\n"), std::string::npos);
    EXPECT_NE(o.find("\nm_strIndexLabel=\"\",\"\",\"\",\"\",\"\"\n"), std::string::npos);
    EXPECT_NE(o.find("\nm_strCellBreakChar=\"-\"\n"), std::string::npos);
    EXPECT_NE(o.find("\nm_nIdFormat=5,5,5,5,5\n"), std::string::npos);
    // The 65 items, then the options of our own.
    EXPECT_EQ(o.substr(o.size() - 63), "m_nIndexValueType=1,1,1,1,1\nm_nReadingMode=1\nm_nReplaceRaces=0\n");
    std::size_t headRows = o.find("m_nIndexHeadRow=");
    // Must stop the test here: substr from npos would throw.
    ASSERT_NE(headRows, std::string::npos);
    std::string line = o.substr(headRows, o.find('\n', headRows) - headRows);
    // 179 commas separate 180 values, counted in this one line only.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 179);
    // One line per item: 65 items plus m_nReadingMode and m_nReplaceRaces.
    EXPECT_EQ(std::count(o.begin(), o.end(), '\n'), 67);
    EXPECT_EQ(o.find("m_strKai="), std::string::npos);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliProject, ShowPrintsTheReadingModeOfTheBlock) {
    std::string dir = MakeTempDir();
    ProjectRecord r;
    r.m_strDocType = "tsp";
    r.m_nReadingMode = kReadingExtended;
    WriteFile(dir + "/p.tsp", SaveProjectBytes(r));
    CliResult shown = RunCli({"project", "show", dir + "/p.tsp"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // 63 is the length of the three closing lines, newlines included: 28 + 17 + 18.
    EXPECT_EQ(shown.out.substr(shown.out.size() - 63),
              "m_nIndexValueType=1,1,1,1,1\nm_nReadingMode=2\nm_nReplaceRaces=0\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The pieces counted for an index are listed after the options, and only
// where the project holds them.
TEST(CliProject, ShowListsPieceCountsWhereCounted) {
    std::string dir = MakeTempDir();
    ProjectRecord r;
    r.m_strDocType = "tsp";
    // One count above zero is enough for the whole list to be printed, zeros too; the default
    // project in the first test ends at m_nReplaceRaces.
    r.m_nIndexPieceCount = {3, 0, 0, 0, 0};
    WriteFile(dir + "/p.tsp", SaveProjectBytes(r));
    CliResult shown = RunCli({"project", "show", dir + "/p.tsp"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string tail =
        "m_nIndexValueType=1,1,1,1,1\nm_nReadingMode=1\nm_nReplaceRaces=0\nm_nIndexPieceCount=3,0,0,0,0\n";
    EXPECT_EQ(shown.out.substr(shown.out.size() - tail.size()), tail);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliProject, ShowEscapesStringsAsJson) {
    std::string dir = MakeTempDir();
    ProjectRecord r;
    r.m_strDocType = "tsp";
    r.m_strYear = "a\"b\\c\n\r\t\b\f\x01 馬番";
    WriteFile(dir + "/p.tsp", SaveProjectBytes(r));
    CliResult shown = RunCli({"project", "show", dir + "/p.tsp"});
    ASSERT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find(u8"\nm_strYear=\"a\\\"b\\\\c\\n\\r\\t\\b\\f\\u0001 馬番\"\n"), std::string::npos);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliProject, ShowRefusesWhatIsNotAProject) {
    std::string dir = MakeTempDir();
    // 100 bytes, well short of the 1595 of a default project.
    WriteFile(dir + "/short.tsp", std::string(100, '\0'));
    for (const std::string& path : {dir + "/short.tsp", dir + "/missing.tsp"}) {
        CliResult shown = RunCli({"project", "show", path});
        EXPECT_EQ(shown.status, 1) << path;
        EXPECT_EQ(shown.out, "");
        // Both cases give the same message, without the path that `run` puts before it.
        EXPECT_EQ(shown.err, u8"アプリケーションの対象外のファイルです\n");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
