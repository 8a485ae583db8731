#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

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
                             u8"/missing2.htm: 指定したファイルに誤りがあります\n"
                             "tessellan-cli: 0 pages read, 2 failed; lines written: none\n");
    EXPECT_EQ(pages.out, "");
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace {

// A results page of two racecourses and three races with two index columns
// (numbers and marks). Race 2R lists horses 1 and 3: horse 2 was scratched.
const char kTwoCoursePage[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
    "<title>レース結果</title></head><body>\n"
    "<table><tr><td>2024年5月26日（日）</td></tr></table>\n"
    "<table><tr><td>2回東京12日</td></tr></table>\n"
    "<table>\n"
    "<tr><td>1R</td><td>3歳未勝利</td><td></td><td></td></tr>\n"
    "<tr><td>馬番</td><td>馬名</td><td>指数</td><td>印</td></tr>\n"
    "<tr><td>1</td><td>アオゾラ</td><td>52</td><td>◎</td></tr>\n"
    "<tr><td>2</td><td>ハナミズキ</td><td>48.5</td><td>○</td></tr>\n"
    "<tr><td>3</td><td>ユキノシタ</td><td>0</td><td></td></tr>\n"
    "<tr><td>2R</td><td>3歳1勝クラス</td><td></td><td></td></tr>\n"
    "<tr><td>馬番</td><td>馬名</td><td>指数</td><td>印</td></tr>\n"
    "<tr><td>1</td><td>ツバメ</td><td>61(2)</td><td>▲</td></tr>\n"
    "<tr><td>3</td><td>カモメ</td><td>－</td><td>△</td></tr>\n"
    "</table>\n"
    "<table><tr><td>3回中京5日</td></tr></table>\n"
    "<table>\n"
    "<tr><td>11R</td><td>特別</td><td></td><td></td></tr>\n"
    "<tr><td>馬番</td><td>馬名</td><td>指数</td><td>印</td></tr>\n"
    "<tr><td>1</td><td>ヒバリ</td><td>70</td><td>注</td></tr>\n"
    "<tr><td>2</td><td>ウグイス</td><td>-</td><td>☆</td></tr>\n"
    "</table>\n"
    "</body></html>\n";

// The project as the window saves it after designating the first cells of the
// page: the further rows are found again by the update on every page.
ProjectRecord TwoCourseProject() {
    ProjectRecord rec;
    rec.m_strDocType = "tsp";
    rec.m_nRaceMode = kMultiple;
    rec.m_nCourseMode = kMultiple;
    rec.m_nDateRow = 1;
    rec.m_nCourseRow[0] = 2;
    rec.m_strCourseLabel = "無";
    rec.m_bUseKaiNichi = 1;
    rec.m_nKaiRow[0] = 2;
    rec.m_nNichiRow[0] = 2;
    rec.m_nRaceRow[0] = 3;
    rec.m_strRaceLabel = "R";
    rec.m_nHorseRow = 5;
    rec.m_nHorseDir = kDownColumn;
    for (int slot = 0; slot < 2; ++slot) {
        rec.m_bIndexEnabled[slot] = 1;
        rec.m_bIndexDesignated[slot] = 1;
        rec.m_nIndexCol[slot] = 2 + slot;
        rec.m_nIndexRow[slot] = 5;
        rec.m_strOutFolder[slot] = "C:\\TARGET\\指数";
    }
    rec.m_strOutDayTemplate[0] = "%Y3%M1%D1_%P2.csv";
    rec.m_nOutputMode[1] = kOutputSingle;
    rec.m_strOutSingleName[1] = "印.csv";
    rec.m_nIdFormat[1] = 4;
    rec.m_nIndexValueType[1] = kValueSymbol;
    return rec;
}

}  // namespace

TEST(CliRun, PageToIndexFiles) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", kTwoCoursePage);
    WriteFile(dir + "/p.tsp", SaveProjectBytes(TwoCourseProject()));
    const std::string projectBefore = ReadFile(dir + "/p.tsp");

    CliResult r = RunCli({"run", dir + "/p.tsp", dir + "/race.htm", "--out-dir", dir, "--views"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "tessellan-cli: 1 pages read, 0 failed; lines written: index 1 3, index 2 8\n");
    const std::string tokyo = "202405260501,52,48.5,0\r\n202405260502,61,,0\r\n";
    const std::string chukyo = "202405260711,70,-\r\n";
    const std::string marks =
        "202405260502120101,◎\r\n202405260502120102,○\r\n202405260502120103,\r\n"
        "202405260502120201,▲\r\n202405260502120202,\r\n202405260502120203,△\r\n"
        "202405260703051101,注\r\n202405260703051102,☆\r\n";
    EXPECT_EQ(ReadFile(dir + u8"/20240526_東京.csv"), tokyo);
    EXPECT_EQ(ReadFile(dir + u8"/20240526_中京.csv"), chukyo);
    EXPECT_EQ(ReadFile(dir + u8"/印.csv"), marks);
    EXPECT_EQ(r.out, u8"[index 1]\n"
                     u8"202405260501,52,48.5,0\n202405260502,61,,0\n202405260711,70,-\n"
                     u8"[index 2]\n"
                     u8"202405260502120101,◎\n02,○\n03,\n"
                     u8"202405260502120201,▲\n02,\n03,△\n"
                     u8"202405260703051101,注\n02,☆\n");
    EXPECT_EQ(ReadFile(dir + "/p.tsp"), projectBefore);

    // Pages run in order and a failing page does not stop the next one; the
    // files keep growing.
    WriteFile(dir + "/blank.htm", "<html><body><p>本日の開催はありません</p></body></html>");
    CliResult again = RunCli({"run", dir + "/p.tsp", dir + "/blank.htm", dir + "/race.htm", "--out-dir", dir});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err.rfind(dir + u8"/blank.htm: ", 0), 0u) << again.err;
    EXPECT_EQ(ReadFile(dir + u8"/20240526_東京.csv"), tokyo + tokyo);
    EXPECT_EQ(ReadFile(dir + u8"/20240526_中京.csv"), chukyo + chukyo);
    EXPECT_EQ(ReadFile(dir + u8"/印.csv"), marks + marks);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// "同じレースの行を置き換える" set by designate: running the page again leaves
// each race once, and a dry run tells each race's fate. Without it the run
// appends and says so, one line per file.
TEST(CliRun, ReplaceRacesInsteadOfAppendingThemAgain) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", kTwoCoursePage);
    const std::string project = dir + "/p.tsp";
    WriteFile(project, SaveProjectBytes(TwoCourseProject()));
    for (const char* bad : {"yes", ""}) EXPECT_EQ(RunCli({"designate", project, dir + "/race.htm", "--replace-races", bad}).status, 2);
    CliResult on = RunCli({"designate", project, dir + "/race.htm", "--replace-races", "on"});
    ASSERT_EQ(on.status, 0) << on.err;
    EXPECT_NE(RunCli({"project", "show", project}).out.find("\nm_nReplaceRaces=1\n"), std::string::npos);

    const std::string marks = dir + u8"/印.csv";
    ASSERT_EQ(RunCli({"run", project, dir + "/race.htm", "--out-dir", dir}).status, 0);
    const std::string once = ReadFile(marks);
    const std::string tokyo = ReadFile(dir + u8"/20240526_東京.csv");
    // A line of the user's own stays where it is.
    WriteFile(marks, "# mine\r\n" + once);
    CliResult again = RunCli({"run", project, dir + "/race.htm", dir + "/race.htm", "--out-dir", dir});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "tessellan-cli: 2 pages read, 0 failed; lines written: index 1 6, index 2 16\n");
    EXPECT_EQ(ReadFile(marks), "# mine\r\n" + once);
    EXPECT_EQ(ReadFile(dir + u8"/20240526_東京.csv"), tokyo);

    // The dry run: the races of 東京 stand in their file; 中京's file is gone.
    std::system(("rm '" + dir + u8"/20240526_中京.csv'").c_str());
    CliResult dry = RunCli({"run", project, dir + "/race.htm", "--out-dir", dir, "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, u8"[index 1] " + dir + u8"/20240526_東京.csv\n"
                       u8"[replace] 202405260501\n202405260501,52,48.5,0\n"
                       u8"[replace] 202405260502\n202405260502,61,,0\n"
                       u8"[index 1] " + dir + u8"/20240526_中京.csv\n"
                       u8"[append] 202405260711\n202405260711,70,-\n"
                       u8"[index 2] " + dir + u8"/印.csv\n"
                       u8"[replace] 2024052605021201\n"
                       u8"202405260502120101,◎\n202405260502120102,○\n202405260502120103,\n"
                       u8"[replace] 2024052605021202\n"
                       u8"202405260502120201,▲\n202405260502120202,\n202405260502120203,△\n"
                       u8"[replace] 2024052607030511\n"
                       u8"202405260703051101,注\n202405260703051102,☆\n");
    EXPECT_EQ(dry.err, "tessellan-cli: 1 pages read, 0 failed; lines to append (dry run, nothing written): "
                       "index 1 3, index 2 8\n");

    // A file edited into another shape is refused, by the dry run as by the run, and left alone.
    WriteFile(marks, "202405260502120101,x\n");
    for (bool dryRun : {true, false}) {
        std::vector<std::string> args = {"run", project, dir + "/race.htm", "--out-dir", dir};
        if (dryRun) args.push_back("--dry-run");
        CliResult refused = RunCli(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(dir + "/race.htm: " + marks +
                                   u8" は本プログラムが出力した形式（シフトJISの文字とCR LFの改行）ではないため、"
                                   u8"レースの行を置き換えられません。ファイルは変更していません\n"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(ReadFile(marks), "202405260502120101,x\n");
    }

    // The option off: the lines as ever, and a notice per file.
    ASSERT_EQ(RunCli({"designate", project, dir + "/race.htm", "--replace-races", "off"}).status, 0);
    WriteFile(marks, once);
    CliResult off = RunCli({"run", project, dir + "/race.htm", "--out-dir", dir});
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(ReadFile(marks), once + once);
    const std::string notice =
        u8"レース）。置き換えるにはプロジェクト設定の「同じレースの行を置き換える」をオンにして下さい"
        " (designate --replace-races on)\n";
    EXPECT_EQ(off.err, dir + "/race.htm: " + dir + u8"/20240526_東京.csv: 既に出力済みのレースを再度追加しました（2" +
                           notice + dir + "/race.htm: " + dir + u8"/20240526_中京.csv: 既に出力済みのレースを再度追加しました（1" +
                           notice + dir + "/race.htm: " + marks + u8": 既に出力済みのレースを再度追加しました（3" +
                           notice + "tessellan-cli: 1 pages read, 0 failed; lines written: index 1 3, index 2 8\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A race listed above the first racecourse: the index named per racecourse
// leaves it out and says so, the index in one file writes it, and the run
// fails.
TEST(CliRun, RaceAboveTheFirstRacecourse) {
    const char page[] =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
        "</head><body>\n"
        "<table><tr><td>2024年5月26日（日）</td></tr></table>\n"
        "<table>\n"
        "<tr><td>1R</td><td>3歳未勝利</td><td></td><td></td></tr>\n"
        "<tr><td>馬番</td><td>馬名</td><td>指数</td><td>印</td></tr>\n"
        "<tr><td>1</td><td>アオゾラ</td><td>52</td><td>◎</td></tr>\n"
        "</table>\n"
        "<table><tr><td>2回東京12日</td></tr></table>\n"
        "<table>\n"
        "<tr><td>2R</td><td>3歳1勝クラス</td><td></td><td></td></tr>\n"
        "<tr><td>馬番</td><td>馬名</td><td>指数</td><td>印</td></tr>\n"
        "<tr><td>1</td><td>ツバメ</td><td>61</td><td>▲</td></tr>\n"
        "</table>\n"
        "</body></html>\n";
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", page);
    ProjectRecord rec = TwoCourseProject();
    rec.m_nCourseRow[0] = rec.m_nKaiRow[0] = rec.m_nNichiRow[0] = 5;
    rec.m_nRaceRow[0] = 2;
    rec.m_nHorseRow = 4;
    for (int slot = 0; slot < 2; ++slot) rec.m_nIndexRow[slot] = 4;
    WriteFile(dir + "/p.tsp", SaveProjectBytes(rec));

    CliResult r = RunCli({"run", dir + "/p.tsp", dir + "/race.htm", "--out-dir", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir + u8"/race.htm: 指数番号[1]の競馬場より前にあるレース（1R）は出力されません\n" + dir +
                         u8"/race.htm: 指数番号[2]の競馬場より前にあるレース（1R）は出力されません\n"
                         "tessellan-cli: 1 pages read, 1 failed; lines written: index 1 1, index 2 1\n");
    EXPECT_EQ(ReadFile(dir + u8"/20240526_東京.csv"), "202405260502,61\r\n");
    // Index 2's one file gets no 1R either: it has no racecourse of its own.
    EXPECT_EQ(ReadFile(dir + u8"/印.csv"), "202405260502120201,▲\r\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The multi-race page of three racecourses and 36 races, designated as a user
// would, then run: index 1 into one file per racecourse named by the template,
// index 2 into one file with meeting and day numbers in its identifiers.
TEST(CliRun, MultiRacePageByteForByte) {
    const std::string fixtures = TESSELLAN_FIXTURES;
    const std::string page = fixtures + "/multi_race.html";
    std::string dir = MakeTempDir();
    const std::string project = dir + "/site.tsp";
    CliResult made = RunCli({"designate", project, page, "--races", "multi", "--courses", "multi", "--kai-nichi",
                             "on", "--date", "3,0", "--course", "4,0", "--kai", "4,0", "--nichi", "4,0", "--race",
                             "6,0", "--horse", "7,1:15,1", "--index", "1=7,3:15,3", "--index", "2=7,4:15,4",
                             "--template", "1=%Y3%M1%D1_%P2.csv", "--single", "2=all.csv", "--format", "2=4",
                             "--out-folder", "1=C:/TARGET", "--out-folder", "2=C:/TARGET"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string projectBefore = ReadFile(project);

    CliResult r = RunCli({"run", project, page, "--out-dir", dir + "/", "--views"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("tessellan-cli: 1 pages read, 0 failed; lines written: index 1 ", 0), 0u) << r.err;
    EXPECT_EQ(ReadFile(dir + u8"/20240526_東京.csv"), ReadFile(fixtures + "/run/multi_race_tokyo.csv"));
    EXPECT_EQ(ReadFile(dir + u8"/20240526_京都.csv"), ReadFile(fixtures + "/run/multi_race_kyoto.csv"));
    EXPECT_EQ(ReadFile(dir + u8"/20240526_新潟.csv"), ReadFile(fixtures + "/run/multi_race_niigata.csv"));
    EXPECT_EQ(ReadFile(dir + "/all.csv"), ReadFile(fixtures + "/run/multi_race_all.csv"));
    EXPECT_EQ(r.out, ReadFile(fixtures + "/run/multi_race_views.txt"));
    EXPECT_EQ(ReadFile(project), projectBefore);

    // A few lines read by eye: race 1 of 東京, the first horses of 京都's race 1
    // with meeting 3 and day 8, and a value "-" left as it is.
    const std::string tokyo = ReadFile(dir + u8"/20240526_東京.csv");
    EXPECT_EQ(tokyo.rfind("202405260501,85,66,72,101,82,95,101,78,76\r\n", 0), 0u);
    EXPECT_NE(tokyo.find("\r\n202405260503,-,78,"), std::string::npos);
    EXPECT_NE(ReadFile(dir + "/all.csv").find("\r\n202405260803080101,"), std::string::npos);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Under a file size limit (ulimit -f) a write past it fails like one to a full
// disk: the race is cut back whole, the message and the summary follow.
TEST(CliRun, FileSizeLimit) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", kTwoCoursePage);
    WriteFile(dir + "/p.tsp", SaveProjectBytes(TwoCourseProject()));
    // sh counts the limit in blocks of 512 bytes; five runs of the page give
    // 印.csv over 1,000 bytes. The limit is the command's alone: its messages
    // (a notice per file for the races appended again) pass through a pipe to
    // the captured standard error, which the limit would cut short.
    const std::string race = dir + "/race.htm";
    const std::string status = "'" + dir + "/status'";
    CliResult r = RunProgram("sh", {"-c",
                                    "{ ( ulimit -f 1 && exec \"$0\" \"$@\" ) 2>&1 >/dev/null; echo $? >" + status +
                                        "; } | cat >&2; exit $(cat " + status + ")",
                                    TESSELLAN_CLI, "run", dir + "/p.tsp", race, race, race, race, race, "--out-dir", dir});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string marks = ReadFile(dir + u8"/印.csv");
    EXPECT_GT(marks.size(), 0u);
    EXPECT_LE(marks.size(), 512u);
    EXPECT_EQ(marks.substr(marks.size() - 2), "\r\n");
    const std::string race1 = "202405260502120101,◎\r\n202405260502120102,○\r\n202405260502120103,\r\n";
    EXPECT_EQ(marks.rfind(race1, 0), 0u);
    EXPECT_NE(r.err.find(u8"指定したファイルまたはフォルダに誤りがあります\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tessellan-cli: 5 pages read, "), std::string::npos) << r.err;
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Page names reach the terminal escaped, and every line of a message carries
// its page.
TEST(CliRun, PageNamesInMessages) {
    std::string dir = MakeTempDir();
    ProjectRecord rec;
    rec.m_strDocType = "tsp";
    WriteFile(dir + "/p.tsp", SaveProjectBytes(rec));
    const struct {
        std::string name, shown;
    } names[] = {
        {"\x1b]0;title\x07.htm", "\\x1B]0;title\\x07.htm"},
        {"a\rb\x1b[2Jc.htm", "a\\x0Db\\x1B[2Jc.htm"},
        {"\xC2\x9B" "31m.htm", "\\u009B31m.htm"},
    };
    std::string list;
    std::string want;
    for (const auto& n : names) {
        list += dir + "/" + n.name + "\n";
        want += dir + "/" + n.shown + u8": 指定したファイルに誤りがあります\n";
    }
    WriteFile(dir + "/list.txt", list);
    const CliResult r = RunCli({"run", dir + "/p.tsp", "--urls", dir + "/list.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, want + "tessellan-cli: 0 pages read, 3 failed; lines written: none\n");

    // A page with a table but no date: the project update's message of two lines.
    WriteFile(dir + "/plain.htm", "<table><tr><td>x</td></tr></table>");
    const CliResult plain = RunCli({"run", dir + "/p.tsp", dir + "/plain.htm"});
    EXPECT_EQ(plain.status, 1);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < plain.err.size(); at = plain.err.find('\n', at) + 1, ++lines) {
        if (plain.err.compare(at, 14, "tessellan-cli:") == 0) break;
        EXPECT_EQ(plain.err.compare(at, dir.size() + 12, dir + "/plain.htm: "), 0) << plain.err;
    }
    EXPECT_GE(lines, 3u) << plain.err;
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A project, page or list that is not a regular file is read only up to a bound.
TEST(CliRun, EndlessInputs) {
    std::string dir = MakeTempDir();
    ProjectRecord rec;
    rec.m_strDocType = "tsp";
    WriteFile(dir + "/p.tsp", SaveProjectBytes(rec));
    const std::string none = "tessellan-cli: 0 pages read, 1 failed; lines written: none\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"run", "/dev/zero", dir + "/a.htm"}, u8"/dev/zero: アプリケーションの対象外のファイルです\n"},
        {{"run", dir + "/p.tsp", "/dev/zero", "--max-size", "1"}, "/dev/zero: larger than 1 MB (--max-size)\n" + none},
        {{"run", dir + "/p.tsp", "--urls", "/dev/zero", "--max-size", "1"},
         u8"/dev/zero: 指定したファイルに誤りがあります\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.err, c.err);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A named pipe given as a page or as the list of pages is opened without
// waiting for a writer and read within --timeout: nobody writing to it holds
// up no later page; a writer coming within the time-out is read.
TEST(CliRun, PipesAreReadWithinTheTimeOut) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", kTwoCoursePage);
    WriteFile(dir + "/p.tsp", SaveProjectBytes(TwoCourseProject()));
    ASSERT_EQ(std::system(("mkfifo '" + dir + "/pipe' && mkdir '" + dir + "/out'").c_str()), 0);
    const std::string fifo = dir + "/pipe";
    const auto start = std::chrono::steady_clock::now();
    const CliResult page = RunCli({"run", dir + "/p.tsp", fifo, dir + "/race.htm", "--timeout", "1", "--out-dir",
                                   dir + "/out", "--dry-run"});
    EXPECT_EQ(page.status, 1);
    EXPECT_EQ(page.err.rfind(fifo + ": no answer within 1 s (--timeout)\n", 0), 0u) << page.err;
    EXPECT_NE(page.err.find("tessellan-cli: 1 pages read, 1 failed; lines to append (dry run"), std::string::npos)
        << page.err;
    EXPECT_NE(page.out.find("[index 1] "), std::string::npos);
    const CliResult list = RunCli({"run", dir + "/p.tsp", "--urls", fifo, "--timeout", "1"});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.err, fifo + ": no answer within 1 s (--timeout)\n");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10);

    // A writer that comes a little late is waited for.
    const std::string writer = "(sleep 0.3; cat '" + dir + "/race.htm' > '" + fifo + "') &";
    ASSERT_EQ(std::system(writer.c_str()), 0);
    const CliResult late = RunCli({"run", dir + "/p.tsp", fifo, "--timeout", "5", "--out-dir", dir + "/out", "--dry-run"});
    EXPECT_EQ(late.status, 0) << late.err;
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A named pipe given as the project file is opened without waiting for a
// writer and read within --timeout, by run and by designate; a project
// written to it in time is read, by `project show` too.
TEST(CliRun, ProjectPipeIsReadWithinTheTimeOut) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", kTwoCoursePage);
    WriteFile(dir + "/p.tsp", SaveProjectBytes(TwoCourseProject()));
    ASSERT_EQ(std::system(("mkfifo '" + dir + "/pipe' && mkdir '" + dir + "/out'").c_str()), 0);
    const std::string fifo = dir + "/pipe";
    const auto start = std::chrono::steady_clock::now();
    const CliResult run = RunCli({"run", fifo, dir + "/race.htm", "--timeout", "1", "--out-dir", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, fifo + ": no answer within 1 s (--timeout)\n");
    const CliResult designate = RunCli({"designate", fifo, dir + "/race.htm", "--timeout", "1", "--date", "1,0"});
    EXPECT_EQ(designate.status, 1);
    EXPECT_EQ(designate.err, fifo + ": no answer within 1 s (--timeout)\n");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10);

    // A writer that comes a little late is waited for.
    const std::string writer = "(sleep 0.3; cat '" + dir + "/p.tsp' > '" + fifo + "') &";
    ASSERT_EQ(std::system(writer.c_str()), 0);
    const CliResult late = RunCli({"run", fifo, dir + "/race.htm", "--timeout", "5", "--out-dir", dir + "/out", "--dry-run"});
    EXPECT_EQ(late.status, 0) << late.err;
    ASSERT_EQ(std::system(writer.c_str()), 0);
    const CliResult shown = RunCli({"project", "show", fifo});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, RunCli({"project", "show", dir + "/p.tsp"}).out);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A dry run refuses the files the real run cannot write, and both refuse a
// file outside --out-dir or the project file itself.
TEST(CliRun, FilesARunRefuses) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", kTwoCoursePage);
    std::system(("mkdir '" + dir + "/out' '" + dir + "/out/sub'").c_str());
    const std::string bad = u8"指定したファイルまたはフォルダに誤りがあります";
    const struct {
        std::string name, why;
    } cases[] = {
        {"sub", ""},
        {"", ""},
        {".", ""},
        {std::string(300, 'a') + ".csv", ""},
        {"../escape.csv", "outside --out-dir, not written: " + dir + "/out/../escape.csv"},
        {"p.tsp", "the project file, not written: " + dir + "/out/p.tsp"},
        // Links inside the folder that lead out of it: to a file, to a file
        // not yet there, to a folder, and through a link inside.
        {"link.csv", "outside --out-dir, not written: " + dir + "/out/link.csv"},
        {"dangling.csv", "outside --out-dir, not written: " + dir + "/out/dangling.csv"},
        {"linked/x.csv", "outside --out-dir, not written: " + dir + "/out/linked/x.csv"},
        {"chain.csv", "outside --out-dir, not written: " + dir + "/out/chain.csv"},
    };
    std::system(("ln -s ../escape.csv '" + dir + "/out/link.csv' && ln -s '" + dir + "/new.csv' '" + dir +
                 "/out/dangling.csv' && ln -s .. '" + dir + "/out/linked' && ln -s sub/up.csv '" + dir +
                 "/out/chain.csv' && ln -s ../../escape.csv '" + dir + "/out/sub/up.csv'")
                    .c_str());
    for (const auto& c : cases) {
        ProjectRecord rec = TwoCourseProject();
        rec.m_strOutSingleName[1] = c.name;
        const std::string project = dir + "/out/p.tsp";
        WriteFile(project, SaveProjectBytes(rec));
        const std::string projectBytes = ReadFile(project);
        for (bool dry : {true, false}) {
            std::vector<std::string> args = {"run", project, dir + "/race.htm", "--out-dir", dir + "/out"};
            if (dry) args.push_back("--dry-run");
            const CliResult r = RunCli(args);
            EXPECT_EQ(r.status, 1) << c.name << (dry ? " dry" : "");
            EXPECT_NE(r.err.find(bad), std::string::npos) << c.name << r.err;
            if (!c.why.empty()) {
                EXPECT_NE(r.err.find(c.why + "\n"), std::string::npos) << r.err;
            }
        }
        EXPECT_EQ(ReadFile(project), projectBytes) << c.name;
    }
    EXPECT_EQ(ReadFile(dir + "/escape.csv"), "");
    EXPECT_EQ(ReadFile(dir + "/x.csv"), "");
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.csv"));
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A link that stays inside --out-dir, and a --out-dir that is itself a link,
// are written through.
TEST(CliRun, LinksInsideTheOutDirAreWritten) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", kTwoCoursePage);
    std::system(("mkdir '" + dir + "/real' && ln -s real '" + dir + "/out' && ln -s ./idx.csv '" + dir +
                 "/real/link.csv'")
                    .c_str());
    ProjectRecord rec = TwoCourseProject();
    rec.m_strOutSingleName[1] = "link.csv";
    WriteFile(dir + "/p.tsp", SaveProjectBytes(rec));
    const CliResult r = RunCli({"run", dir + "/p.tsp", dir + "/race.htm", "--out-dir", dir + "/out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile(dir + "/real/idx.csv"), "");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Under a memory limit (ulimit -v) a page the parser could not read within it
// is reported and the run goes on to the next page.
TEST(CliRun, PageBeyondTheMemoryLimit) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#endif
    std::string dir = MakeTempDir();
    WriteFile(dir + "/race.htm", kTwoCoursePage);
    WriteFile(dir + "/p.tsp", SaveProjectBytes(TwoCourseProject()));
    // Lines broken by BR take the parser about a hundred times their size.
    std::string rows;
    while (rows.size() < (8u << 20)) rows += "1<br>";
    WriteFile(dir + "/rows.htm", rows);
    const CliResult r = RunProgram("sh", {"-c", "ulimit -v 400000 && exec \"$0\" \"$@\"", TESSELLAN_CLI, "run",
                                          dir + "/p.tsp", dir + "/rows.htm", dir + "/race.htm", "--out-dir", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir + "/rows.htm: page too large or malformed to read\n"
                           "tessellan-cli: 1 pages read, 1 failed; lines written: index 1 3, index 2 8\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}
