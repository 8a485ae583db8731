// Replacing a race's lines in its index file ("同じレースの行を置き換える"),
// and the notice when a race is appended again without it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../cli/cli_run.h"
#include "output/day_result.h"
#include "output/execute.h"
#include "output/race_files.h"
#include "output_fixture.h"
#include "project/frame_state.h"
#include "text/cp932.h"

using namespace tessellan;

namespace {

struct Horse {
    std::string a, b;  // the values of index 1 and index 2
};
struct Race {
    std::string label;  // the race cell, "2R"
    std::vector<Horse> horses;
};

// One racecourse's races: date, racecourse, then per race its cell, a header
// row and one row per horse (number, index 1, index 2).
struct Day {
    Grid grid;
    ProjectRecord rec;
};

Day MakeDay(const std::vector<Race>& races, const std::string& folder) {
    std::vector<std::vector<std::string>> rows = {{"2024年5月26日"}, {"2回東京11日"}};
    Day d;
    ProjectRecord& rec = d.rec;
    rec.m_strYear = "2024";
    rec.m_strMonth = "5";
    rec.m_strDay = "26";
    rec.m_nCourseRow = {2, 1, 1};
    rec.m_bUseKaiNichi = 1;
    rec.m_nKaiRow = {2, 1, 1};
    rec.m_nNichiRow = {2, 1, 1};
    rec.m_strKaiSep = "回";
    rec.m_strNichiSep = "日";
    rec.m_nHorseDir = kDownColumn;
    rec.m_strHorseLabel = "馬番";
    for (std::size_t j = 0; j < races.size(); ++j) {
        rows.push_back({races[j].label});
        rec.m_nRaceRow[j] = static_cast<int>(rows.size());
        rows.push_back({"馬番", "指数A", "指数B"});
        rec.m_nHorseHeadRow[j] = static_cast<int>(rows.size());
        for (int i = 0; i < 2; ++i) rec.m_nIndexHeadRow[i][j] = static_cast<int>(rows.size());
        for (std::size_t n = 0; n < races[j].horses.size(); ++n)
            rows.push_back({std::to_string(n + 1), races[j].horses[n].a, races[j].horses[n].b});
    }
    rec.m_nRaceCount = static_cast<int>(races.size());
    rec.m_nHorseRow = rec.m_nHorseHeadRow[0] + 1;
    const char* labels[2] = {"指数A", "指数B"};
    for (int i = 0; i < 2; ++i) {
        rec.m_nIndexCol[i] = 1 + i;
        rec.m_nIndexRow[i] = rec.m_nHorseRow;
        rec.m_strIndexLabel[i] = labels[i];
        rec.m_nIndexHeadCol[i] = 1 + i;
        rec.m_strOutFolder[i] = folder;
        rec.m_nOutputMode[i] = kOutputSingle;
        rec.m_strOutSingleName[i] = "index.csv";
    }
    rec.m_nIndexValueType[1] = kValueSymbol;
    d.grid = outtest::MakeGrid(rows);
    return d;
}

// The day of the first run (races A, B, C) and of the later one (B again
// with new values, and D).
const std::vector<Race> kFirst = {
    {"1R", {{"52", "◎"}, {"48.5", "○"}, {"0", ""}}},
    {"2R", {{"60", "▲"}, {"55", "△"}}},
    {"3R", {{"61", "×"}, {"62", "注"}}},
};
const std::vector<Race> kLater = {
    {"2R", {{"66", "☆"}, {"57", "◎"}}},
    {"5R", {{"70", "○"}, {"71", ""}, {"72", "▲"}}},
};

struct Outcome {
    bool ok;
    RunContext doc;
    RecordingSink sink;
};

// Execute on a day with index slots designated, the option on or off.
Outcome RunDay(const std::vector<Race>& races, const std::string& folder, std::vector<int> slots, int format,
            bool replace, const std::string& name = "index.csv") {
    Day d = MakeDay(races, folder);
    for (int slot : slots) {
        d.rec.m_bIndexDesignated[slot] = 1;
        d.rec.m_nIdFormat[slot] = format;
        d.rec.m_strOutSingleName[slot] = name;
    }
    d.rec.m_nReplaceRaces = replace ? 1 : 0;
    std::array<std::string, kIndexCount> csv;
    std::array<int, kIndexCount> enable{};
    int ready = 0;
    Outcome o;
    ExecuteEnv env{d.rec, d.grid, kModeCsvList, 0, csv, enable, ready, o.sink};
    o.ok = RunExecute(o.doc, env);
    return o;
}

// A file's lines grouped by race, in order: each group the consecutive lines
// of one identifier (per-horse lines without their horse number).
std::vector<std::pair<std::string, std::string>> Races(const std::string& text, bool perHorse) {
    std::vector<std::pair<std::string, std::string>> races;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos) + 2;
        const std::string line = text.substr(pos, end - pos);
        std::string id = line.substr(0, line.find(','));
        if (perHorse) id = id.substr(0, id.size() - 2);
        if (races.empty() || races.back().first != id) races.push_back({id, ""});
        races.back().second += line;
        pos = end;
    }
    return races;
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RaceFilesTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeTempDir(); }
    void TearDown() override {
        SetBeforeRenameHookForTests(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string Sub(const std::string& name) const {
        std::system(("mkdir -p '" + dir + "/" + name + "'").c_str());
        return dir + "/" + name;
    }
    std::string dir;
};

}  // namespace

// A file with races A, B and C, a run writing B and D: B's lines are replaced
// where they stood, D is appended, A and C keep their bytes. Running again
// changes nothing. In every layout, per race and per horse.
TEST_F(RaceFilesTest, ReplacesARaceInPlaceInEveryLayout) {
    for (int format = 1; format <= 6; ++format) {
        SCOPED_TRACE(format);
        const bool perHorse = format % 2 == 0;
        const std::string folder = Sub("f" + std::to_string(format));
        const std::string file = folder + "/index.csv";
        ASSERT_TRUE(RunDay(kFirst, folder, {0}, format, true).ok);
        const auto before = Races(ReadFile(file), perHorse);
        ASSERT_EQ(before.size(), 3u);
        ::chmod(file.c_str(), 0640);

        // The later day's lines as a plain append writes them.
        const std::string plain = Sub("plain" + std::to_string(format));
        ASSERT_TRUE(RunDay(kLater, plain, {0}, format, false).ok);
        const auto later = Races(ReadFile(plain + "/index.csv"), perHorse);
        ASSERT_EQ(later.size(), 2u);
        ASSERT_EQ(later[0].first, before[1].first);
        ASSERT_NE(later[0].second, before[1].second);

        const std::string expected = before[0].second + later[0].second + before[2].second + later[1].second;
        for (int time = 0; time < 2; ++time) {
            Outcome o = RunDay(kLater, folder, {0}, format, true);
            EXPECT_TRUE(o.ok);
            EXPECT_TRUE(o.sink.messages.empty());
            EXPECT_TRUE(o.doc.m_repeatedRaces.empty());
            EXPECT_EQ(ReadFile(file), expected) << time;
        }
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"index.csv"});
    }
}

// Two indexes into one file: what one Execute writes is never replaced by
// the same Execute, and each index's new lines of a race stand where the
// race stood.
TEST_F(RaceFilesTest, TwoIndexesIntoOneFile) {
    const std::string file = dir + "/index.csv";
    ASSERT_TRUE(RunDay(kFirst, dir, {0, 1}, 5, true).ok);
    const auto first = Races(ReadFile(file), false);
    ASSERT_EQ(first.size(), 6u);  // A B C of index 1, then of index 2
    EXPECT_EQ(first[0].first, first[3].first);

    const std::string plain = Sub("plain");
    ASSERT_TRUE(RunDay(kLater, plain, {0, 1}, 5, false).ok);
    const auto later = Races(ReadFile(plain + "/index.csv"), false);  // B D of index 1, then of index 2
    ASSERT_EQ(later.size(), 4u);

    ASSERT_TRUE(RunDay(kLater, dir, {0, 1}, 5, true).ok);
    EXPECT_EQ(ReadFile(file), first[0].second + later[0].second + later[2].second + first[2].second +
                                  first[3].second + first[5].second + later[1].second + later[3].second);
}

// A race doubled by earlier appends stands once afterwards, where it first stood.
TEST(RaceFiles, MergeKeepsOneCopyOfARace) {
    const RaceFileContent old("A,1\r\nB,2\r\nC,3\r\nB,2\r\n");
    std::vector<bool> replaced;
    EXPECT_EQ(MergeRaces(old, {{"B", false, "B,9\n"}, {"D", false, "D,4\n"}}, &replaced),
              "A,1\r\nB,9\r\nC,3\r\nD,4\r\n");
    EXPECT_EQ(replaced, (std::vector<bool>{true, false}));
}

// A line of another program's: kept where it stands when it is text as ours;
// otherwise the file is left as it is and the index refused with a message.
// Without the option such a file is appended to as before.
TEST_F(RaceFilesTest, FilesWithForeignLines) {
    const std::string file = dir + "/index.csv";
    ASSERT_TRUE(RunDay(kFirst, dir, {0}, 5, true).ok);
    const auto races = Races(ReadFile(file), false);
    const std::string a = races[0].second, b = races[1].second, c = races[2].second;
    const struct {
        const char* what;
        std::string bytes;
        bool ours;
    } cases[] = {
        {"a note, CR LF", a + "メモ,手で書いた行\r\n" + b + c, true},
        {"a blank line", a + "\r\n" + b + c, true},
        {"a line ended by LF", a + "note\n" + b + c, false},
        {"a lone CR", a + b + "x\ry\r\n" + c, false},
        {"no line end at the end", a + b + c + "202405260509,1", false},
        {"a byte order mark", "\xEF\xBB\xBF" + a + b + c, false},
        {"a NUL", a + std::string("x\0y\r\n", 5) + b + c, false},
        {"a broken double-byte character", a + "\x82\x20\r\n" + b + c, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        WriteFile(file, k.bytes);
        Outcome o = RunDay(kLater, dir, {0}, 5, true);
        if (k.ours) {
            EXPECT_TRUE(o.ok);
            // B's line is replaced; the foreign line keeps its place and bytes.
            const std::string got = ReadFile(file);
            EXPECT_EQ(got.substr(0, a.size()), a);
            EXPECT_EQ(got.find(b), std::string::npos);
            EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), std::count(k.bytes.begin(), k.bytes.end(), '\n') + 1);
            const std::string between = k.bytes.substr(a.size(), k.bytes.size() - a.size() - b.size() - c.size());
            EXPECT_EQ(got.substr(a.size(), between.size()), between);
        } else {
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(ReadFile(file), k.bytes);
            EXPECT_EQ(o.sink.messages, std::vector<std::string>{Format(kMsgNotOurFileFmt, file.c_str())});
            EXPECT_EQ(o.doc.m_indexResult[0].state, IndexRunResult::State::Failed);
            EXPECT_EQ(o.doc.m_indexResult[0].races, 0);
        }
    }
    // The option off: appended to as today.
    WriteFile(file, cases[2].bytes);
    ASSERT_TRUE(RunDay(kLater, dir, {0}, 5, false).ok);
    EXPECT_EQ(ReadFile(file).substr(0, cases[2].bytes.size()), cases[2].bytes);
}

// A rewrite that never reaches its rename leaves the old file whole and no
// temporary file behind; the index is reported failed.
TEST_F(RaceFilesTest, InterruptedRewriteKeepsTheOldFile) {
    const std::string file = dir + "/index.csv";
    ASSERT_TRUE(RunDay(kFirst, dir, {0, 1}, 6, true).ok);
    const std::string old = ReadFile(file);
    std::string written;
    SetBeforeRenameHookForTests([&](const std::string& tmp) {
        written = ReadFile(tmp);
        return false;
    });
    Outcome o = RunDay(kLater, dir, {0, 1}, 6, true);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_NE(written, old);  // the new file was whole before the rename
    EXPECT_EQ(written.size() > 0 && written.substr(written.size() - 2) == "\r\n", true);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"index.csv"});
    const std::string message = Format(kMsgRewriteFailedFmt, file.c_str());
    EXPECT_EQ(o.sink.messages, std::vector<std::string>{message});
    for (int slot : {0, 1}) {
        EXPECT_EQ(o.doc.m_indexResult[slot].state, IndexRunResult::State::Failed);
        EXPECT_EQ(o.doc.m_indexResult[slot].messages, std::vector<std::string>{message});
    }
}

// Without the option the bytes are today's (the race twice) and the run
// says how many races it appended again; lines the same Execute wrote are
// no repeat.
TEST_F(RaceFilesTest, OptionOffAppendsAndTellsOfRepeats) {
    const std::string file = dir + "/index.csv";
    Outcome first = RunDay(kFirst, dir, {0, 1}, 5, false);
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(first.doc.m_repeatedRaces.empty());
    EXPECT_EQ(ExecuteSummary(first.doc).find("既に出力済み"), std::string::npos);
    const std::string once = ReadFile(file);

    Outcome again = RunDay(kFirst, dir, {0}, 5, false);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.sink.messages.empty());
    const auto races = Races(once, false);  // A B C of index 1, then of index 2
    ASSERT_EQ(races.size(), 6u);
    EXPECT_EQ(ReadFile(file), once + races[0].second + races[1].second + races[2].second);
    ASSERT_EQ(again.doc.m_repeatedRaces.size(), 1u);
    EXPECT_EQ(again.doc.m_repeatedRaces[0].path, file);
    EXPECT_EQ(again.doc.m_repeatedRaces[0].races, 3);
    const std::string summary = ExecuteSummary(again.doc);
    EXPECT_NE(summary.find(" ／ 既に出力済みのレースを再度追加しました（3レース）。置き換えるには"
                           "プロジェクト設定の「同じレースの行を置き換える」をオンにして下さい"),
              std::string::npos)
        << summary;

    // Races new to the file are no repeat.
    Outcome later = RunDay(kLater, dir, {0}, 6, false);
    EXPECT_TRUE(later.doc.m_repeatedRaces.empty());
}

// A run that finds the file locked by another waits; when the other run has
// renamed a new file over the path and let go, it writes into the new file,
// not into the one it waited on. Appending and replacing alike.
TEST_F(RaceFilesTest, AWaitingRunWritesIntoTheFileAnotherRunLeft) {
    const std::string file = dir + "/index.csv";
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        ASSERT_TRUE(RunDay(kFirst, dir, {0}, 5, true).ok);
        const auto races = Races(ReadFile(file), false);
        const std::string left = ReadFile(file) + "# left by the other run\r\n";
        const int held = ::open(file.c_str(), O_RDWR);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        bool ok = false;
        std::thread waiting([&] { ok = RunDay(kLater, dir, {0}, 5, replace).ok; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WriteFile(dir + "/next.csv", left);
        ASSERT_EQ(std::rename((dir + "/next.csv").c_str(), file.c_str()), 0);
        ::close(held);
        waiting.join();
        EXPECT_TRUE(ok);
        const std::string got = ReadFile(file);
        const std::string plain = Sub(replace ? "p1" : "p0");
        ASSERT_TRUE(RunDay(kLater, plain, {0}, 5, false).ok);
        const auto later = Races(ReadFile(plain + "/index.csv"), false);
        if (replace)
            EXPECT_EQ(got, races[0].second + later[0].second + races[2].second + "# left by the other run\r\n" +
                               later[1].second);
        else
            EXPECT_EQ(got, left + later[0].second + later[1].second);
        std::remove(file.c_str());
    }
}

// A day's run in the window adds up the races appended again over its pages.
TEST(RaceFiles, DayRunTellsOfRepeatsOverItsPages) {
    DayRunResult day;
    RunContext page;
    page.m_indexResult[0].state = IndexRunResult::State::Written;
    page.m_repeatedRaces = {{"a.csv", 2}, {"b.csv", 1}};
    AddPageResult(day, page);
    page.m_repeatedRaces = {{"a.csv", 2}};
    AddPageResult(day, page);
    ASSERT_EQ(day.repeated.size(), 2u);
    EXPECT_EQ(day.repeated[0].races, 4);
    EXPECT_NE(DayRunSummary(day).find("既に出力済みのレースを再度追加しました（5レース）"), std::string::npos);
    EXPECT_EQ(DayRunSummary(DayRunResult()).find("既に出力済み"), std::string::npos);
}
