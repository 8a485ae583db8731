#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "../cli/cli_run.h"
#include "output/execute.h"
#include "project/frame_state.h"
#include "output_fixture.h"
#include "../size_limit.h"

using namespace tessellan;

namespace {

// Two racecourse blocks, three races; three index columns.
//   row 1  date
//   row 2  2回東京11日           block 0
//   row 3  1R                    race 0, header row 4, horses 1-3 in rows 5-7
//   row 8  2R                    race 1, header row 9, horses 1, 2, 4 in rows 10-12
//   row 13 3回中京5日            block 1
//   row 14 11R                   race 2, header row 15, horses 1-2 in rows 16-17
Grid RaceGrid() {
    return outtest::MakeGrid({
        {"2024年5月26日"},
        {"2回東京11日"},
        {"1R"},
        {"馬番", "馬名", "指数A", "指数B", "指数C"},
        {"1", "アルファ", "52", "B1", "◎"},
        {"2", "ベータ", "48.5", "B2", "○"},
        {"3", "ガンマ", "0", "B3", ""},
        {"2R"},
        {"馬番", "馬名", "指数A", "指数B", "指数C"},
        {"1", "デルタ", "60", "B1", "▲"},
        {"2", "イプシロン", "55(2)", "B2", "△"},
        {"4", "ゼータ", "61", "B4", "×"},
        {"3回中京5日"},
        {"11R"},
        {"馬番", "馬名", "指数A", "指数B", "指数C"},
        {"1", "エータ", "70", "B1", "注"},
        {"2", "シータ", "-", "B2", "☆"},
    });
}

ProjectRecord RaceRecord(const std::string& folder) {
    ProjectRecord rec;
    rec.m_strYear = "2024";
    rec.m_strMonth = "5";
    rec.m_strDay = "26";
    rec.m_nCourseCol = 0;
    rec.m_nCourseRow = {2, 13, 1};
    rec.m_nCourseCount = 2;
    rec.m_nRaceCol = 0;
    rec.m_nRaceRow[0] = 3;
    rec.m_nRaceRow[1] = 8;
    rec.m_nRaceRow[2] = 14;
    rec.m_nRaceCount = 3;
    rec.m_bUseKaiNichi = 1;
    rec.m_nKaiCol = 0;
    rec.m_nKaiRow = {2, 13, 1};
    rec.m_nNichiCol = 0;
    rec.m_nNichiRow = {2, 13, 1};
    rec.m_strKaiSep = "回";
    rec.m_strNichiSep = "日";
    rec.m_nHorseCol = 0;
    rec.m_nHorseRow = 5;
    rec.m_nHorseDir = kDownColumn;
    rec.m_strHorseLabel = "馬番";
    rec.m_nHorseHeadCol = 0;
    rec.m_nHorseHeadRow[0] = 4;
    rec.m_nHorseHeadRow[1] = 9;
    rec.m_nHorseHeadRow[2] = 15;
    const char* labels[3] = {"指数A", "指数B", "指数C"};
    for (int i = 0; i < 3; ++i) {
        rec.m_nIndexCol[i] = 2 + i;
        rec.m_nIndexRow[i] = 5;
        rec.m_strIndexLabel[i] = labels[i];
        rec.m_nIndexHeadCol[i] = 2 + i;
        rec.m_nIndexHeadRow[i][0] = 4;
        rec.m_nIndexHeadRow[i][1] = 9;
        rec.m_nIndexHeadRow[i][2] = 15;
        rec.m_strOutFolder[i] = folder;
    }
    rec.m_nIndexValueType[1] = kValueSymbol;
    rec.m_nIndexValueType[2] = kValueSymbol;
    return rec;
}

// The frame members Execute writes.
struct IndexOutputs {
    std::array<std::string, kIndexCount> m_strIndexCsv;
    std::array<int, kIndexCount> m_bEnableIndexView{};
    int m_bIndexOutputReady = 0;
};

struct Session {
    explicit Session(const std::string& folder) : rec(RaceRecord(folder)), grid(RaceGrid()) {}
    bool Execute(int viewMode = kModeCsvList, int pageChanged = 0) {
        ExecuteEnv env{rec, grid, viewMode, pageChanged, outputs.m_strIndexCsv, outputs.m_bEnableIndexView,
                       outputs.m_bIndexOutputReady, sink};
        return RunExecute(doc, env);
    }
    ProjectRecord rec;
    Grid grid;
    RunContext doc;
    IndexOutputs outputs;
    RecordingSink sink;
};

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class ExecuteTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeTempDir(); }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

}  // namespace

TEST_F(ExecuteTest, FormatFiveWritesOneLinePerRace) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    ASSERT_TRUE(run.Execute());
    EXPECT_TRUE(run.sink.messages.empty());
    // Race 2R's horse 3 was left out of the table: its value is empty.
    const std::string expected =
        "202405260501,52,48.5,0\r\n"
        "202405260502,60,55,,61\r\n"
        "202405260711,70,-\r\n";
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), expected);
    EXPECT_EQ(run.outputs.m_strIndexCsv[0],
              "202405260501,52,48.5,0\n202405260502,60,55,,61\n202405260711,70,-\n");
    EXPECT_EQ(run.outputs.m_bIndexOutputReady, 1);
    EXPECT_EQ(run.outputs.m_bEnableIndexView[0], 1);
    EXPECT_EQ(run.outputs.m_bEnableIndexView[1], 0);
}

TEST_F(ExecuteTest, FormatSixFileLinesAndViewText) {
    Session run(dir);
    run.rec.m_bIndexDesignated[2] = 1;
    run.rec.m_nIdFormat[2] = 6;
    run.rec.m_nOutputMode[2] = kOutputSingle;
    run.rec.m_strOutSingleName[2] = "sym.csv";
    ASSERT_TRUE(run.Execute());
    EXPECT_EQ(ReadFile(Path("sym.csv")),
              "20240526050101,◎\r\n20240526050102,○\r\n20240526050103,\r\n"
              "20240526050201,▲\r\n20240526050202,△\r\n20240526050203,\r\n20240526050204,×\r\n"
              "20240526071101,注\r\n20240526071102,☆\r\n");
    EXPECT_EQ(run.outputs.m_strIndexCsv[2],
              "20240526050101,◎\n02,○\n03,\n"
              "20240526050201,▲\n02,△\n03,\n04,×\n"
              "20240526071101,注\n02,☆\n");
}

TEST_F(ExecuteTest, MeetingAndDayLayouts) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_bIndexDesignated[1] = 1;
    run.rec.m_nIdFormat[0] = 1;
    run.rec.m_nIdFormat[1] = 4;
    run.rec.m_strOutDayTemplate[1] = "B%M1%D1.csv";
    ASSERT_TRUE(run.Execute());
    // Day 11 is written "b" in the eight-digit layout.
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), "05242b01,52,48.5,0\r\n05242b02,60,55,,61\r\n07243511,70,-\r\n");
    EXPECT_EQ(ReadFile(Path("B0526.csv")),
              "202405260502110101,B1\r\n202405260502110102,B2\r\n202405260502110103,B3\r\n"
              "202405260502110201,B1\r\n202405260502110202,B2\r\n202405260502110203,\r\n"
              "202405260502110204,B4\r\n"
              "202405260703051101,B1\r\n202405260703051102,B2\r\n");
}

// A project without 回次日次 writes meeting and day 0 in every line, even
// after a run of a project that read them (the window keeps one run context).
TEST_F(ExecuteTest, WithoutMeetingAndDayNothingCarriesOver) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_nIdFormat[0] = 3;
    run.rec.m_nOutputMode[0] = kOutputSingle;
    run.rec.m_strOutSingleName[0] = "with.csv";
    ASSERT_TRUE(run.Execute());
    EXPECT_EQ(ReadFile(Path("with.csv")),
              "2024052605021101,52,48.5,0\r\n2024052605021102,60,55,,61\r\n2024052607030511,70,-\r\n");

    run.rec.m_bUseKaiNichi = 0;
    run.rec.m_strOutSingleName[0] = "without.csv%K3%N3";
    ASSERT_TRUE(run.Execute());
    const std::string without =
        "2024052605000001,52,48.5,0\r\n2024052605000002,60,55,,61\r\n2024052607000011,70,-\r\n";
    // The file name's meeting and day are a new document's too.
    EXPECT_EQ(ReadFile(Path("without.csv")), without);

    // The same lines as a run context that never saw 回次日次.
    Session fresh(dir + "/");
    fresh.rec = run.rec;
    fresh.rec.m_strOutSingleName[0] = "fresh.csv%K3%N3";
    ASSERT_TRUE(fresh.Execute());
    EXPECT_EQ(ReadFile(Path("fresh.csv")), without);
}

TEST_F(ExecuteTest, FailingIndexLeavesTheOthersComplete) {
    Session run(dir);
    for (int i = 0; i < 3; ++i) {
        run.rec.m_bIndexDesignated[i] = 1;
        run.rec.m_nOutputMode[i] = kOutputSingle;
        run.rec.m_strOutSingleName[i] = "index" + std::to_string(i + 1) + ".csv";
    }
    // The third race's header of index 2 no longer carries its label.
    run.grid.SetItemText(15, 3, "タイム");
    run.outputs.m_strIndexCsv[1] = "earlier";
    EXPECT_FALSE(run.Execute());
    EXPECT_EQ(run.sink.messages,
              (std::vector<std::string>{"指数処理に失敗しました",
                                        "指数番号[2]のプロジェクト設定またはHTMLを見直して下さい"}));
    EXPECT_EQ(ReadFile(Path("index1.csv")),
              "202405260501,52,48.5,0\r\n202405260502,60,55,,61\r\n202405260711,70,-\r\n");
    // Lines written before the failure stay; the view text keeps its old value.
    EXPECT_EQ(ReadFile(Path("index2.csv")), "202405260501,B1,B2,B3\r\n202405260502,B1,B2,,B4\r\n");
    EXPECT_EQ(run.outputs.m_strIndexCsv[1], "earlier");
    EXPECT_EQ(ReadFile(Path("index3.csv")),
              "202405260501,◎,○,\r\n202405260502,▲,△,,×\r\n202405260711,注,☆\r\n");
    EXPECT_EQ(run.outputs.m_bIndexOutputReady, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run.outputs.m_bEnableIndexView[i], 1) << i;
    // The status text names what the failed index wrote before it stopped.
    EXPECT_EQ(ExecuteSummary(run.doc),
              "指数１: 3レース 9頭 → index1.csv ／ "
              "指数２: 失敗 指数処理に失敗しました 指数番号[2]のプロジェクト設定またはHTMLを見直して下さい"
              "（それまでに 2レース 7頭 → index2.csv） ／ "
              "指数３: 3レース 9頭 → index3.csv");
}

TEST_F(ExecuteTest, ResultsTellWhatEachIndexWroteWhere) {
    Session run(dir);
    for (int i = 0; i < 3; ++i) run.rec.m_bIndexDesignated[i] = 1;
    run.rec.m_strOutDayTemplate[0] = "%Y3%M1%D1_%P2.csv";
    run.rec.m_nOutputMode[1] = kOutputSingle;
    run.rec.m_strOutSingleName[1] = "index2.csv";
    run.rec.m_strOutFolder[2] = dir + "/missing";
    EXPECT_FALSE(run.Execute());
    using State = IndexRunResult::State;
    const IndexRunResult& first = run.doc.m_indexResult[0];
    EXPECT_EQ(first.state, State::Written);
    EXPECT_EQ(first.races, 3);
    EXPECT_EQ(first.horses, 9);
    EXPECT_EQ(first.files, (std::vector<std::string>{dir + "/20240526_東京.csv", dir + "/20240526_中京.csv"}));
    EXPECT_EQ(run.doc.m_indexResult[2].state, State::Failed);
    EXPECT_EQ(run.doc.m_indexResult[2].messages, std::vector<std::string>{kMsgBadFileOrFolder});
    EXPECT_EQ(run.doc.m_indexResult[3].state, State::NotRun);
    EXPECT_EQ(ExecuteSummary(run.doc),
              "指数１: 3レース 9頭 → 20240526_東京.csv ほか1ファイル ／ "
              "指数２: 3レース 9頭 → index2.csv ／ "
              "指数３: 失敗 指定したファイルまたはフォルダに誤りがあります");

    // A run that does not start leaves no result of the run before.
    EXPECT_FALSE(run.Execute(kModeBrowser));
    EXPECT_EQ(ExecuteSummary(run.doc), "");
}

TEST_F(ExecuteTest, FilesPerRacecourse) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_strOutDayTemplate[0] = "%Y3%M1%D1_%P2.csv";
    ASSERT_TRUE(run.Execute());
    EXPECT_TRUE(run.sink.messages.empty());
    // The file names are code page 932 in the record and native on disk.
    EXPECT_EQ(ReadFile(Path(u8"20240526_東京.csv")), "202405260501,52,48.5,0\r\n202405260502,60,55,,61\r\n");
    EXPECT_EQ(ReadFile(Path(u8"20240526_中京.csv")), "202405260711,70,-\r\n");

    // Blocks whose names expand alike append to the same file.
    Session same(dir);
    same.rec.m_bIndexDesignated[0] = 1;
    same.rec.m_nOutputMode[0] = kOutputSingle;
    same.rec.m_strOutSingleName[0] = "all%K3.csv";
    same.rec.m_strKaiSep = "回";
    same.grid.SetItemText(13, 0, "2回中京5日");
    ASSERT_TRUE(same.Execute());
    EXPECT_EQ(ReadFile(Path("all02.csv")),
              "202405260501,52,48.5,0\r\n202405260502,60,55,,61\r\n202405260711,70,-\r\n");
}

TEST_F(ExecuteTest, RacesAboveTheFirstRacecourseOfSeveral) {
    // Several racecourses, the first racecourse row below two races.
    Session run(dir);
    run.rec.m_nCourseMode = kMultiple;
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_strOutDayTemplate[0] = "%P2.csv";
    run.rec.m_nCourseRow = {13, 1, 1};
    run.rec.m_nCourseCount = 1;
    run.rec.m_nKaiRow = {13, 1, 1};
    run.rec.m_nNichiRow = {13, 1, 1};
    // Index 2 in one file: the races above the first racecourse have no
    // racecourse of their own either (what is held is index 1's 中京), so both
    // indexes name the races they leave out, write the others, and the run
    // reports that not all was written.
    run.rec.m_bIndexDesignated[1] = 1;
    run.rec.m_nOutputMode[1] = kOutputSingle;
    run.rec.m_strOutSingleName[1] = "two.csv";
    EXPECT_FALSE(run.Execute());
    EXPECT_EQ(run.sink.messages,
              (std::vector<std::string>{"指数番号[1]の競馬場より前にあるレース（1R、2R）は出力されません",
                                        "指数番号[2]の競馬場より前にあるレース（1R、2R）は出力されません"}));
    EXPECT_EQ(ReadFile(Path(u8"中京.csv")), "202405260711,70,-\r\n");
    EXPECT_EQ(run.outputs.m_strIndexCsv[0], "202405260711,70,-\n");
    EXPECT_EQ(ReadFile(Path("two.csv")), "202405260711,B1,B2\r\n");
    const IndexRunResult& first = run.doc.m_indexResult[0];
    EXPECT_EQ(first.state, IndexRunResult::State::Written);
    EXPECT_EQ(first.races, 1);
    EXPECT_EQ(first.racesLeftOut, 2);
    EXPECT_EQ(run.doc.m_indexResult[1].racesLeftOut, 2);
    EXPECT_EQ(ExecuteSummary(run.doc),
              "指数１: 1レース 2頭 → 中京.csv 指数番号[1]の競馬場より前にあるレース（1R、2R）は出力されません ／ "
              "指数２: 1レース 2頭 → two.csv 指数番号[2]の競馬場より前にあるレース（1R、2R）は出力されません");

    // The races are named when the first racecourse starts, before its file is
    // opened; without any racecourse every race is named.
    Session none(dir);
    none.rec = run.rec;
    none.rec.m_bIndexDesignated[1] = 0;
    none.rec.m_strOutFolder[0] = dir + "/missing";
    EXPECT_FALSE(none.Execute());
    EXPECT_EQ(none.sink.messages, (std::vector<std::string>{
                                      "指数番号[1]の競馬場より前にあるレース（1R、2R）は出力されません",
                                      "指定したファイルまたはフォルダに誤りがあります"}));
    none.rec.m_strOutFolder[0] = dir;
    none.rec.m_nCourseCount = 0;
    none.sink.messages.clear();
    EXPECT_FALSE(none.Execute());
    EXPECT_EQ(none.sink.messages,
              std::vector<std::string>{"指数番号[1]の競馬場より前にあるレース（1R、2R、11R）は出力されません"});
    EXPECT_EQ(none.doc.m_indexResult[0].racesLeftOut, 3);
    EXPECT_TRUE(none.doc.m_indexResult[0].files.empty());

    // In one file too: with no racecourse read yet their identifiers would
    // lack it.
    Session single(dir);
    single.rec = run.rec;
    single.rec.m_bIndexDesignated[1] = 0;
    single.rec.m_strOutDayTemplate[0] = "one.csv";
    EXPECT_FALSE(single.Execute());
    EXPECT_EQ(single.sink.messages,
              std::vector<std::string>{"指数番号[1]の競馬場より前にあるレース（1R、2R）は出力されません"});
    EXPECT_EQ(ReadFile(Path("one.csv")), "202405260711,70,-\r\n");
}

TEST_F(ExecuteTest, OneRacecourseHoldsEveryRaceWhateverItsRow) {
    // One racecourse whose cell stands below the first races: its block is
    // every race's, in one file and in files per racecourse.
    for (const char* tmpl : {"%P2.csv", "one.csv"}) {
        Session run(dir);
        run.rec.m_bIndexDesignated[0] = 1;
        run.rec.m_strOutDayTemplate[0] = tmpl;
        run.rec.m_nCourseRow = {13, 1, 1};
        run.rec.m_nCourseCount = 1;
        run.rec.m_nKaiRow = {13, 1, 1};
        run.rec.m_nNichiRow = {13, 1, 1};
        run.rec.m_nIdFormat[0] = 3;
        EXPECT_TRUE(run.Execute());
        EXPECT_TRUE(run.sink.messages.empty());
        const std::string name = std::string(tmpl) == "one.csv" ? "one.csv" : u8"中京.csv";
        EXPECT_EQ(ReadFile(Path(name)),
                  "2024052607030501,52,48.5,0\r\n2024052607030502,60,55,,61\r\n2024052607030511,70,-\r\n");
    }
}

TEST_F(ExecuteTest, SecondRunAppendsWhileTheViewShowsOneRun) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_nRaceCount = 1;
    ASSERT_TRUE(run.Execute());
    ASSERT_TRUE(run.Execute());
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), "202405260501,52,48.5,0\r\n202405260501,52,48.5,0\r\n");
    EXPECT_EQ(run.outputs.m_strIndexCsv[0], "202405260501,52,48.5,0\n");
}

TEST_F(ExecuteTest, TwoIndexesIntoOneFileInIndexOrder) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_bIndexDesignated[1] = 1;
    run.rec.m_nRaceCount = 1;
    ASSERT_TRUE(run.Execute());
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), "202405260501,52,48.5,0\r\n202405260501,B1,B2,B3\r\n");
}

TEST_F(ExecuteTest, NothingRunsOutsideTheCsvList) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    EXPECT_FALSE(run.Execute(kModeBrowser));
    EXPECT_EQ(run.sink.messages, std::vector<std::string>{"CSVビューに切り替えてください"});
    EXPECT_FALSE(Exists(Path("FileName240526.csv")));
    EXPECT_EQ(run.outputs.m_bIndexOutputReady, 0);
    EXPECT_EQ(run.doc.m_strIdYear, "");
}

TEST_F(ExecuteTest, NoIndexDesignatedAndPageChanged) {
    Session none(dir);
    EXPECT_TRUE(none.Execute());
    EXPECT_TRUE(none.sink.messages.empty());
    EXPECT_EQ(none.outputs.m_bIndexOutputReady, 1);
    for (int i = 0; i < kIndexCount; ++i) EXPECT_EQ(none.outputs.m_bEnableIndexView[i], 0);
    EXPECT_FALSE(Exists(Path("FileName240526.csv")));

    Session changed(dir);
    changed.rec.m_bIndexDesignated[0] = 1;
    EXPECT_TRUE(changed.Execute(kModeCsvList, 1));
    EXPECT_EQ(changed.outputs.m_bEnableIndexView[0], 0);
    EXPECT_EQ(changed.outputs.m_bIndexOutputReady, 1);
}

TEST_F(ExecuteTest, NoRaceCreatesAnEmptyFile) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_nRaceCount = 0;
    run.outputs.m_strIndexCsv[0] = "old";
    ASSERT_TRUE(run.Execute());
    EXPECT_TRUE(Exists(Path("FileName240526.csv")));
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), "");
    EXPECT_EQ(run.outputs.m_strIndexCsv[0], "");
}

TEST_F(ExecuteTest, RaceWithoutHorses) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_bIndexDesignated[1] = 1;
    run.rec.m_nIdFormat[1] = 2;
    run.rec.m_nOutputMode[1] = kOutputSingle;
    run.rec.m_strOutSingleName[1] = "b.csv";
    run.rec.m_nRaceCount = 1;
    run.grid.SetItemText(5, 0, "取消");
    // A race whose run holds no horse number writes nothing, not its
    // identifier alone, and each index says so.
    EXPECT_FALSE(run.Execute());
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), "");
    EXPECT_EQ(ReadFile(Path("b.csv")), "");
    EXPECT_EQ(run.outputs.m_strIndexCsv[1], "");
    EXPECT_EQ(run.sink.messages, (std::vector<std::string>{
                                     "指数番号[1]の1レースは馬番が見つからないため出力されません",
                                     "指数番号[2]の1レースは馬番が見つからないため出力されません"}));
    EXPECT_EQ(run.doc.m_indexResult[0].state, IndexRunResult::State::Written);
    EXPECT_EQ(run.doc.m_indexResult[0].races, 0);
}

TEST_F(ExecuteTest, BadTemplatesFoldersAndFormats) {
    struct Case {
        const char* name;
        void (*setup)(ProjectRecord&, const std::string& dir);
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"invalid template", [](ProjectRecord& r, const std::string&) { r.m_strOutDayTemplate[0] = "x%Y9.csv"; },
         {"%Yの指定は%Y1、%Y2、%Y3、%Y4の中から選択して下さい"}},
        {"missing folder", [](ProjectRecord& r, const std::string& d) { r.m_strOutFolder[0] = d + "/nothere"; },
         {"指定したファイルまたはフォルダに誤りがあります"}},
        {"empty folder", [](ProjectRecord& r, const std::string&) { r.m_strOutFolder[0] = ""; },
         {"指定したファイルまたはフォルダに誤りがあります"}},
        {"empty folder, files per racecourse",
         [](ProjectRecord& r, const std::string&) {
             r.m_strOutFolder[0] = "";
             r.m_strOutDayTemplate[0] = "%P2.csv";
         },
         {"指定したファイルまたはフォルダに誤りがあります"}},
        {"empty single name",
         [](ProjectRecord& r, const std::string&) {
             r.m_nOutputMode[0] = kOutputSingle;
             r.m_strOutSingleName[0] = "";
         },
         {"指定したファイルまたはフォルダに誤りがあります"}},
        {"format 0", [](ProjectRecord& r, const std::string&) { r.m_nIdFormat[0] = 0; },
         {"指数番号[1]のプロジェクト設定またはHTMLを見直して下さい"}},
        {"format 7", [](ProjectRecord& r, const std::string&) { r.m_nIdFormat[0] = 7; },
         {"指数番号[1]のプロジェクト設定またはHTMLを見直して下さい"}},
    };
    for (const Case& c : cases) {
        std::string sub = MakeTempDir();
        Session run(sub);
        run.rec.m_bIndexDesignated[0] = 1;
        run.rec.m_bIndexDesignated[1] = 1;
        run.rec.m_strOutDayTemplate[1] = "second.csv";
        c.setup(run.rec, sub);
        run.outputs.m_strIndexCsv[0] = "old";
        EXPECT_FALSE(run.Execute()) << c.name;
        EXPECT_EQ(run.sink.messages, c.messages) << c.name;
        EXPECT_EQ(run.outputs.m_strIndexCsv[0], "old") << c.name;
        // Nothing of index 1 was written; index 2 still ran.
        EXPECT_EQ(ReadFile(sub + "/second.csv"),
                  "202405260501,B1,B2,B3\r\n202405260502,B1,B2,,B4\r\n202405260711,B1,B2\r\n")
            << c.name;
        EXPECT_FALSE(Exists(sub + "/FileName240526.csv")) << c.name;
        EXPECT_FALSE(Exists(sub + "/x%Y9.csv")) << c.name;
        std::system(("rm -rf '" + sub + "'").c_str());
    }
}

TEST_F(ExecuteTest, FolderEndingWithASeparator) {
    Session run(dir + "/");
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_nRaceCount = 1;
    ASSERT_TRUE(run.Execute());
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), "202405260501,52,48.5,0\r\n");
}

TEST_F(ExecuteTest, ValueModeOtherThanOneSkipsRaces) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_nIndexValueMode[0] = 2;
    ASSERT_TRUE(run.Execute());
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), "");
    EXPECT_EQ(run.outputs.m_strIndexCsv[0], "");
    // Race numbers and racecourses were still read.
    EXPECT_EQ(run.doc.m_strIdRace, "11");
    EXPECT_EQ(run.doc.m_strIdCourse, "07");
}

TEST_F(ExecuteTest, CountsFromAProjectFileOutOfRange) {
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_nRaceCount = 1000;
    run.rec.m_nCourseCount = -4;
    run.rec.m_nOutputMode[0] = 9;
    run.rec.m_strOutSingleName[0] = "odd.csv";
    EXPECT_FALSE(run.Execute());
    // At most 36 races are walked; the fourth one's stored rows are the
    // defaults, where no horse header stands. No racecourse block is read.
    EXPECT_EQ(run.sink.messages,
              (std::vector<std::string>{"指数処理に失敗しました",
                                        "指数番号[1]のプロジェクト設定またはHTMLを見直して下さい"}));
    EXPECT_EQ(ReadFile(Path("odd.csv")), "2024052601,52,48.5,0\r\n2024052602,60,55,,61\r\n2024052611,70,-\r\n");
}

// The disk fills up in the middle of a run: Execute stops with the message,
// the lines already in the file stay, the races written before stay whole and
// nothing of the race that did not fit is left in the file.
TEST_F(ExecuteTest, FullDiskLeavesNoHalfWrittenRace) {
    struct Case {
        int slot, format;
        std::string file, before, firstRace;
        std::size_t room;  // bytes left for the second race, less than it needs
    };
    const Case cases[] = {
        {0, 5, "FileName240526.csv", "old\r\n", "202405260501,52,48.5,0\r\n", 10},
        {2, 6, "sym.csv", "", "20240526050101,◎\r\n20240526050102,○\r\n20240526050103,\r\n", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(Path(c.file), c.before);
        const rlim_t limit = c.before.size() + c.firstRace.size() + c.room;
        int rc = testutil::RunWithFileSizeLimit(limit, [&] {
            Session run(dir);
            run.rec.m_bIndexDesignated[c.slot] = 1;
            run.rec.m_nIdFormat[c.slot] = c.format;
            if (c.format == 6) {
                run.rec.m_nOutputMode[c.slot] = kOutputSingle;
                run.rec.m_strOutSingleName[c.slot] = c.file;
            }
            if (run.Execute()) return 1;
            if (run.sink.messages != std::vector<std::string>{kMsgBadFileOrFolder}) return 2;
            return 0;
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(ReadFile(Path(c.file)), c.before + c.firstRace);
    }
}

TEST_F(ExecuteTest, HeadersTheDesignationDidNotFindAreNotChecked) {
    // A horse run designated without a "馬番" header (label "無") and an index
    // without one run as any other; a header written 馬/番 by the in-cell break
    // character still counts as the header.
    Session run(dir);
    run.rec.m_bIndexDesignated[0] = 1;
    run.rec.m_nRaceCount = 1;
    run.rec.m_strHorseLabel = "無";
    run.rec.m_strIndexLabel[0] = "無";
    ASSERT_TRUE(run.Execute());
    EXPECT_EQ(ReadFile(Path("FileName240526.csv")), "202405260501,52,48.5,0\r\n");

    Session broken(dir);
    broken.rec.m_bIndexDesignated[0] = 1;
    broken.rec.m_nRaceCount = 1;
    broken.rec.m_strOutDayTemplate[0] = "broken.csv";
    broken.grid.SetItemText(4, 0, "馬/番");
    EXPECT_FALSE(broken.Execute());  // "/" is not the project's break character
    broken.rec.m_nCellBreakMode = kCellBreakReplace;
    broken.rec.m_strCellBreakChar = "/";
    broken.sink.messages.clear();
    EXPECT_TRUE(broken.Execute());
    EXPECT_TRUE(broken.sink.messages.empty());
    EXPECT_EQ(ReadFile(Path("broken.csv")), "202405260501,52,48.5,0\r\n");
}
