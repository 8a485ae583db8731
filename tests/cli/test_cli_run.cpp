#include <gtest/gtest.h>

#include "cli_run.h"
#include "project/project_file.h"

using namespace tessellan;

TEST(CliRun, UsageErrors) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"run"}, {"run", "p.tsp"}, {"run", "p.tsp", "a.htm", "--out-dir"}, {"run", "p.tsp", "a.htm", "--bogus"}}) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_NE(r.err.find("usage: tessellan-cli run PROJECT PAGE..."), std::string::npos);
    }
}

TEST(CliRun, UnreadableProjectAndPages) {
    std::string dir = MakeTempDir();
    CliResult noProject = RunCli({"run", dir + "/none.tsp", dir + "/a.htm"});
    EXPECT_EQ(noProject.status, 1);
    EXPECT_EQ(noProject.err, dir + u8"/none.tsp: アプリケーションの対象外のファイルです\n");

    ProjectRecord rec;
    rec.m_strDocType = "tsp";
    WriteFile(dir + "/p.tsp", SaveProjectBytes(rec));
    // Every page runs; each message names its page.
    CliResult pages = RunCli({"run", dir + "/p.tsp", dir + "/missing1.htm", dir + "/missing2.htm"});
    EXPECT_EQ(pages.status, 1);
    EXPECT_EQ(pages.err, dir + u8"/missing1.htm: 指定したファイルに誤りがあります\n" + dir +
                             u8"/missing2.htm: 指定したファイルに誤りがあります\n");
    EXPECT_EQ(pages.out, "");
    std::system(("rm -rf '" + dir + "'").c_str());
}
