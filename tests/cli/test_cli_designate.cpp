/*
 * Runs the designate command line against fixture or handwritten pages, then judges it by exit
 * status, exact standard error and the project file it leaves behind. Each test that needs files
 * works in its own temporary folder, which it removes at the end. Saved projects are loaded back
 * as records, and in one test also printed with project show, so stored values are checked both
 * ways. Status 0 means the project was written, 1 that a cell, value or file was refused, and 2
 * that the command line itself was malformed. The last test also passes the project to run, to see
 * what the stored settings do to the lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_run.h"
#include "project/project_file.h"

using namespace tessellan;

namespace {

const std::string kPage = std::string(TESSELLAN_FIXTURES) + "/multi_race.html";

// The grid of multi_race.html: row 3 the date, row 4 the first racecourse
// line, row 6 the first race line with 馬番 to its right, rows 7 to 15 the nine
// horses of race 1 (horse number in column 1, indexes in columns 3 and 4).
const std::vector<std::string> kFullDesignation = {
    "--races", "multi", "--courses", "multi", "--kai-nichi", "on",
    "--date", "3,0", "--course", "4,0", "--kai", "4,0", "--nichi", "4,0", "--race", "6,0",
    "--horse", "15,1:7,1", "--index", "1=7,3:15,3", "--index", "2=7,4:15,4",
    "--value-type", "2=symbol", "--out-folder", u8"1=/tmp/指数", "--template", "1=%Y3%M1%D1_%P2.csv",
    "--single", "2=all.csv", "--format", "2=3", "--horse-multi", ",,2", "--index-multi", "2=-,x"};

// Puts the project and the page ahead of the options, so a test can repeat a run on one project
// and vary only the options.
std::vector<std::string> Args(const std::string& project, const std::string& page,
                              const std::vector<std::string>& options) {
    std::vector<std::string> a = {"designate", project, page};
    a.insert(a.end(), options.begin(), options.end());
    return a;
}

// The check is EXPECT because the ASSERT macros can't be used in a function that returns a value.
// After a failed load the caller carries on with whatever the record holds, so further failures
// may follow the first.
ProjectRecord Load(const std::string& path) {
    ProjectRecord rec;
    EXPECT_EQ(LoadProjectBytes(ReadFile(path), rec), ProjectLoad::Loaded) << path;
    return rec;
}

// Finds one "name=value" line in the output of project show. The newline before the name and the
// "=" after it make the match whole: m_nHorseHeadRow is not mistaken for m_nHorseHeadRowOffset.
// The very first line of the output has no newline before it and so can't be found. A missing name
// gives "", which fails the comparison.
std::string Line(const std::string& shown, const std::string& name) {
    std::size_t at = shown.find("\n" + name + "=");
    if (at == std::string::npos) return "";
    at += 1;
    return shown.substr(at, shown.find('\n', at) - at);
}

}  // namespace

TEST(CliDesignate, BuildsAProjectFromAMultiRacePage) {
    std::string dir = MakeTempDir();
    std::string project = dir + "/site.tsp";
    CliResult r = RunCli(Args(project, kPage, kFullDesignation));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    ProjectRecord rec = Load(project);
    EXPECT_EQ(rec.m_strDocType, "tsp");
    EXPECT_EQ(rec.m_strYear + "/" + rec.m_strMonth + "/" + rec.m_strDay, "2024/5/26");
    // Only one racecourse cell, 4,0, was designated; multi mode found the other two. Meeting and
    // day were given the same cell, so they share its count and its rows.
    EXPECT_EQ(rec.m_nCourseCount, 3);
    EXPECT_EQ(rec.m_nKaiCount, 3);
    EXPECT_EQ(rec.m_nNichiCount, 3);
    EXPECT_EQ(rec.m_nKaiRow, rec.m_nCourseRow);
    // One race cell, 6,0, leads to all 36 races, and each of them has to find its own horse header
    // and index headers.
    EXPECT_EQ(rec.m_nRaceCount, 36);
    EXPECT_EQ(rec.m_nHorseHeadCount, 36);
    EXPECT_EQ(rec.m_nHorseHeadRow, rec.m_nRaceRow);  // 馬番 stands right of each race cell
    EXPECT_EQ(rec.m_nIndexHeadCount[0], 36);
    EXPECT_EQ(rec.m_nIndexHeadRow[1], rec.m_nRaceRow);

    CliResult shown = RunCli({"project", "show", project});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string& s = shown.out;
    EXPECT_EQ(Line(s, "m_nRaceMode"), "m_nRaceMode=2");
    // The gaps between the racecourse rows are 190 and 169, so the rows can't come from repeating
    // one fixed step; they have to be found on the page.
    EXPECT_EQ(Line(s, "m_nCourseRow"), "m_nCourseRow=4,194,363");
    EXPECT_EQ(Line(s, "m_strCourseLabel"), u8"m_strCourseLabel=\"無\"");
    EXPECT_EQ(Line(s, "m_strRaceLabel"), "m_strRaceLabel=\"R\"");
    EXPECT_EQ(Line(s, "m_strRaceNo"), "m_strRaceNo=\"1\"");
    EXPECT_EQ(Line(s, "m_nHorseHeadColOffset"), "m_nHorseHeadColOffset=1");
    EXPECT_EQ(Line(s, "m_nHorseHeadRowOffset"), "m_nHorseHeadRowOffset=0");
    // The horse range was given bottom first, as 15,1:7,1, yet the stored start is the upper row,
    // 7.
    EXPECT_EQ(Line(s, "m_nHorseRow"), "m_nHorseRow=7");
    EXPECT_EQ(Line(s, "m_strHorseLabel"), u8"m_strHorseLabel=\"馬番\"");
    EXPECT_EQ(Line(s, "m_strIndexLabel"), u8"m_strIndexLabel=\"スピード指数\",\"上がり指数\",\"\",\"\",\"\"");
    EXPECT_EQ(Line(s, "m_bIndexEnabled"), "m_bIndexEnabled=1,1,0,0,0");
    EXPECT_EQ(Line(s, "m_bIndexDesignated"), "m_bIndexDesignated=1,1,0,0,0");
    // Five values stand for indexes 1 to 5. Only index 2 was given a type, so the others show the
    // default, 1.
    EXPECT_EQ(Line(s, "m_nIndexValueType"), "m_nIndexValueType=1,2,1,1,1");
    EXPECT_EQ(Line(s, "m_strOutFolder"), u8"m_strOutFolder=\"/tmp/指数\",\"\",\"\",\"\",\"\"");
    // A file name template gives mode 1 and a single file name mode 2. Indexes 3 to 5 were given
    // neither and stay at 1.
    EXPECT_EQ(Line(s, "m_nOutputMode"), "m_nOutputMode=1,2,1,1,1");
    EXPECT_EQ(Line(s, "m_strOutSingleName"), "m_strOutSingleName=\"\",\"all.csv\",\"\",\"\",\"\"");
    EXPECT_EQ(Line(s, "m_nIdFormat"), "m_nIdFormat=5,3,5,5,5");
    EXPECT_EQ(Line(s, "m_nOutSetIndex"), "m_nOutSetIndex=1");
    EXPECT_EQ(Line(s, "m_bHorseMulti"), "m_bHorseMulti=1");
    // The option was ",,2": the first comma is the delimiter itself, the second separates it from
    // the ordinal 2.
    EXPECT_EQ(Line(s, "m_strHorseDelim"), "m_strHorseDelim=\",\"");
    EXPECT_EQ(Line(s, "m_nHorseOrdinal"), "m_nHorseOrdinal=2");
    EXPECT_EQ(Line(s, "m_bIndexMulti"), "m_bIndexMulti=0,1,0,0,0");
    EXPECT_EQ(Line(s, "m_strIndexDelim"), "m_strIndexDelim=\"\",\"-\",\"\",\"\",\"\"");
    // Index 2 was given "-,x". The x is stored as ordinal 0, the same value the untouched indexes
    // have.
    EXPECT_EQ(Line(s, "m_nIndexOrdinal"), "m_nIndexOrdinal=0,0,0,0,0");
    EXPECT_EQ(Line(s, "m_bUseKaiNichi"), "m_bUseKaiNichi=1");
    EXPECT_EQ(Line(s, "m_strKaiSep"), u8"m_strKaiSep=\"回\"");

    // A second run on the saved project keeps what it is not told to change.
    CliResult again = RunCli(Args(project, kPage, {"--races", "single", "--race", "6,0"}));
    ASSERT_EQ(again.status, 0) << again.err;
    ProjectRecord after = Load(project);
    // The race count drops from 36 to 1 because this run names the race again. The racecourses,
    // template and horse ordinal come from the first run.
    EXPECT_EQ(after.m_nRaceCount, 1);
    EXPECT_EQ(after.m_nCourseCount, 3);
    EXPECT_EQ(after.m_strOutDayTemplate[0], "%Y3%M1%D1_%P2.csv");
    EXPECT_EQ(after.m_nHorseOrdinal, 2);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliDesignate, EveryFailureIsPrintedAndTheProjectStaysUntouched) {
    std::string dir = MakeTempDir();
    std::string project = dir + "/site.tsp";
    ProjectRecord old;
    old.m_strDocType = "tsp";
    // Values unlike the default of 5 for every index, so a project rewritten from defaults would
    // differ in its bytes.
    old.m_nIdFormat = {1, 2, 3, 4, 6};
    const std::string oldBytes = SaveProjectBytes(old);
    WriteFile(project, oldBytes);

    // The date cell is the page title; the racecourse is fine; the meeting
    // needs the box; index 3 is a two-by-two block; index 1's template is wrong.
    CliResult r = RunCli(Args(project, kPage,
                              {"--date", "1,0", "--course", "4,0", "--kai", "4,0", "--index", "3=7,3:8,4",
                               "--template", "1=%Y5.csv"}));
    EXPECT_EQ(r.status, 1);
    // All four messages come from one run, in this order, so a bad date does not stop the later
    // checks. The comparison is exact, which also shows that the valid racecourse adds no message.
    EXPECT_EQ(r.err, u8"年月日のセルの選択が不正です\n"
                     u8"回次日次使用のチェックボタンをチェックして下さい\n"
                     u8"選択領域が不正です\n"
                     u8"%Yの指定は%Y1、%Y2、%Y3、%Y4の中から選択して下さい\n");
    // The valid racecourse must not be saved on its own: one failure keeps the whole project as it
    // was.
    EXPECT_EQ(ReadFile(project), oldBytes);

    // Without a project file none is made.
    std::string fresh = dir + "/new.tsp";
    // Cell 3,0 holds the date, so there is no R to end a race number.
    r = RunCli(Args(fresh, kPage, {"--race", "3,0"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, u8"レース番号の区切り文字（R、Ｒ）がありません\n");
    // The shell's test -e succeeds only for an existing path, so a result other than 0 means no
    // file was made.
    EXPECT_EQ(std::system(("test -e '" + fresh + "'").c_str()) == 0, false);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliDesignate, CellBreakAppliesBeforeThePageIsExtracted) {
    std::string dir = MakeTempDir();
    std::string page = dir + "/page.html";
    WriteFile(page, u8"<meta charset=\"utf-8\"><table><tr><td>2024年<br>5月26日</td></tr></table>");
    std::string project = dir + "/p.tsp";
    std::vector<std::string> date = {"--date", "1,0"};

    // Left alone, the two lines of the cell become two rows: row 1 holds only the year.
    CliResult r = RunCli(Args(project, page, date));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, u8"年月日が正しいフォーマット(yyyy/mm/dd,mm/dd,yyyy年mm月dd日,mm月dd日）になっていません\n");

    std::vector<std::string> joined = {"--cell-break", "/", "--date", "1,0"};
    r = RunCli(Args(project, page, joined));
    ASSERT_EQ(r.status, 0) << r.err;
    ProjectRecord rec = Load(project);
    // Mode 2 is joining switched on and 1 is off. With "/" the cell's two lines become one text,
    // and the date is still read from it.
    EXPECT_EQ(rec.m_nCellBreakMode, 2);
    EXPECT_EQ(rec.m_strCellBreakChar, "/");
    EXPECT_EQ(rec.m_strYear + "." + rec.m_strMonth + "." + rec.m_strDay, "2024.5.26");

    r = RunCli(Args(project, page, {"--cell-break", "off"}));
    ASSERT_EQ(r.status, 0) << r.err;
    rec = Load(project);
    EXPECT_EQ(rec.m_nCellBreakMode, 1);
    // Switching off changes only the mode; the character stays stored.
    EXPECT_EQ(rec.m_strCellBreakChar, "/");
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliDesignate, ReadingIsStoredInTheProject) {
    std::string dir = MakeTempDir();
    std::string page = dir + "/page.html";
    WriteFile(page, u8"<meta charset=\"utf-8\"><table><tr><td>2024年5月26日</td></tr></table>");
    std::string project = dir + "/p.tsp";
    // The three runs share one project file and depend on their order: extended is set, then kept,
    // then replaced.
    CliResult r = RunCli(Args(project, page, {"--reading", "extended"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Load(project).m_nReadingMode, kReadingExtended);
    // Kept by a later run that does not name it; classic gives the file without the block.
    r = RunCli(Args(project, page, {"--races", "single"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Load(project).m_nReadingMode, kReadingExtended);
    r = RunCli(Args(project, page, {"--reading", "classic"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Load(project).m_nReadingMode, kReadingClassic);
    // The exact size shows that the block is really gone, which the loaded mode alone would not.
    EXPECT_EQ(ReadFile(project).size(), 1595u);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliDesignate, RefusesFilesItCannotUse) {
    std::string dir = MakeTempDir();
    std::string notProject = dir + "/notes.tsp";
    WriteFile(notProject, "not a project");
    CliResult r = RunCli(Args(notProject, kPage, {"--date", "3,0"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, u8"アプリケーションの対象外のファイルです\n");
    EXPECT_EQ(ReadFile(notProject), "not a project");

    // No options are given, so the missing page is the only thing left to refuse.
    r = RunCli(Args(dir + "/p.tsp", dir + "/missing.html", {}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, u8"指定したファイルに誤りがあります\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CliDesignate, MalformedOptionsPrintTheUsage) {
    // The test creates neither p.tsp nor page.html. A missing page would give status 1, so status
    // 2 shows that the options are rejected first. Index numbers end at 5, and a template and a
    // single name exclude each other for one index.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"only-project.tsp"},
        {"p.tsp", "page.html", "extra"},
        {"p.tsp", "page.html", "--races"},
        {"p.tsp", "page.html", "--races", "many"},
        {"p.tsp", "page.html", "--kai-nichi", "yes"},
        {"p.tsp", "page.html", "--reading", "new"},
        {"p.tsp", "page.html", "--date", "3"},
        {"p.tsp", "page.html", "--date", "3,x"},
        {"p.tsp", "page.html", "--date", "-1,0"},
        {"p.tsp", "page.html", "--horse", "1,1:2"},
        {"p.tsp", "page.html", "--horse-multi", "2"},
        {"p.tsp", "page.html", "--index", "6=1,1"},
        {"p.tsp", "page.html", "--index", "1,1"},
        // Beyond any grid: a project holding such a cell would not load.
        {"p.tsp", "page.html", "--index", "1=100000001,3:100000002,3"},
        {"p.tsp", "page.html", "--date", "1,100000001"},
        {"p.tsp", "page.html", "--value-type", "1=text"},
        {"p.tsp", "page.html", "--format", "1=7"},
        {"p.tsp", "page.html", "--template", "1=a.csv", "--single", "1=b.csv"},
        {"p.tsp", "page.html", "--unknown", "1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> a = {"designate"};
        a.insert(a.end(), c.begin(), c.end());
        CliResult r = RunCli(a);
        // The first case is empty, and back() on an empty vector is undefined, hence the test
        // before it.
        EXPECT_EQ(r.status, 2) << (c.empty() ? "" : c.back());
        EXPECT_EQ(r.err.rfind("usage: tessellan-cli designate", 0), 0u);
    }
}

// A layout holding meeting and day with 回次日次 off: designate writes the
// project and warns (status 0); run says it once on standard error and still
// writes the lines with 00 for them. Layouts without them say nothing.
TEST(CliDesignate, WarnsOfMeetingAndDayWrittenAsZero) {
    const std::string warning = u8"この出力形式には回次・日次が含まれますが、回次日次使用がオフです。00として出力されます";
    // The first lines show where meeting and day go. Format 3 gives 20240526, 05, 00, 00, 01:
    // date, racecourse, meeting, day, race. Format 4 has 03 and 08 in those places and adds the
    // horse number, 01. Format 2 has one digit for each, the two zeros after 0524. Format 5 has
    // neither, so it stays silent even with the setting off.
    const struct {
        const char* kaiNichi;
        const char* format;
        bool warned;
        const char* firstLine;
    } cases[] = {
        {"off", "3", true, "2024052605000001,85,66,72,101,82,95,101,78,76\n"},
        {"off", "2", true, "0524000101,85\n"},
        {"off", "5", false, "202405260501,85,66,72,101,82,95,101,78,76\n"},
        {"on", "4", false, "202405260503080101,85\n"},
    };
    for (const auto& c : cases) {
        const std::string dir = MakeTempDir();
        const std::string project = dir + "/site.tsp";
        std::vector<std::string> options = {"--races", "multi", "--courses", "multi", "--kai-nichi", c.kaiNichi,
                                            "--date", "3,0", "--course", "4,0", "--race", "6,0",
                                            "--horse", "7,1:15,1", "--index", "1=7,3:15,3",
                                            "--out-folder", "1=" + dir, "--single", "1=out.csv",
                                            "--format", std::string("1=") + c.format};
        // Naming these cells while the setting is off is an error, so they are added only when it
        // is on.
        if (std::string(c.kaiNichi) == "on")
            options.insert(options.end(), {"--kai", "4,0", "--nichi", "4,0"});
        const CliResult made = RunCli(Args(project, kPage, options));
        EXPECT_EQ(made.status, 0) << c.format << made.err;
        EXPECT_EQ(made.err, c.warned ? "warning: " + warning + "\n" : "") << c.format;

        // The page is passed twice so that a warning repeated for each page would show. The dry
        // run puts the lines on standard output, where they are checked below.
        const CliResult run = RunCli({"run", project, kPage, kPage, "--dry-run"});
        EXPECT_EQ(run.status, 0) << c.format << run.err;
        const std::string said = project + ": " + warning + "\n";
        // rfind from position 0 matches only at the very start, so the warning has to come before
        // anything else on standard error.
        EXPECT_EQ(run.err.rfind(said, 0) == 0, c.warned) << c.format << run.err;
        EXPECT_EQ(run.err.find(said, 1), std::string::npos) << c.format << run.err;  // once, for two pages
        EXPECT_NE(run.out.find(c.firstLine), std::string::npos) << c.format << run.out;
        std::system(("rm -rf '" + dir + "'").c_str());
    }
}
