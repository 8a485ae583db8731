// Replacing races in a season's index file: an Execute of 36 races (one day,
// one racecourse) into a file of 10,000 races that already holds all 36
// ("同じレースの行を置き換える" on: one read and one rewrite of the file),
// against the same Execute appending them (the option off: the file is read
// once for the notice, and the lines appended). The file is put back before
// every iteration, outside the time measured.
//
//   bench_replace                    both, in the per-race and the per-horse layout
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/output/output_fixture.h"
#include "output/execute.h"
#include "project/frame_state.h"
#include "text/cp932.h"

using namespace tessellan;

namespace {

constexpr int kFileRaces = 10000;
constexpr int kDayRaces = 36;
constexpr int kHorses = 14;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// One day at 東京 (code 05): 36 races of 14 horses, the index beside each horse.
struct Day {
    Grid grid;
    ProjectRecord rec;
};

Day MakeDay(const std::string& folder, int format, bool replace) {
    std::vector<std::vector<std::string>> rows = {{"2024年5月26日"}, {"東京"}};
    Day d;
    ProjectRecord& r = d.rec;
    r.m_strYear = "2024";
    r.m_strMonth = "5";
    r.m_strDay = "26";
    r.m_nCourseRow = {2, 1, 1};
    r.m_nHorseDir = kDownColumn;
    r.m_strHorseLabel = "馬番";
    for (int j = 0; j < kDayRaces; ++j) {
        rows.push_back({Format("%dR", j + 1)});
        r.m_nRaceRow[j] = static_cast<int>(rows.size());
        rows.push_back({"馬番", "指数"});
        r.m_nHorseHeadRow[j] = static_cast<int>(rows.size());
        r.m_nIndexHeadRow[0][j] = static_cast<int>(rows.size());
        for (int n = 1; n <= kHorses; ++n) rows.push_back({std::to_string(n), std::to_string(40 + (j * 7 + n) % 50)});
    }
    r.m_nRaceCount = kDayRaces;
    r.m_nHorseRow = r.m_nHorseHeadRow[0] + 1;
    r.m_bIndexEnabled[0] = 1;
    r.m_bIndexDesignated[0] = 1;
    r.m_nIndexCol[0] = 1;
    r.m_nIndexRow[0] = r.m_nHorseRow;
    r.m_strIndexLabel[0] = "指数";
    r.m_nIndexHeadCol[0] = 1;
    r.m_strOutFolder[0] = folder;
    r.m_nOutputMode[0] = kOutputSingle;
    r.m_strOutSingleName[0] = "season.csv";
    r.m_nIdFormat[0] = format;
    r.m_nReplaceRaces = replace ? 1 : 0;
    d.grid = outtest::MakeGrid(rows);
    return d;
}

// A season of 10,000 races over 278 days of 36 races at three racecourses,
// the benchmark's day among them, in layout 5 (a line per race) or 6 (a line
// per horse).
std::string Season(int format) {
    std::string out;
    int race = 0;
    for (int day = 0; race < kFileRaces; ++day) {
        const int month = 1 + day / 28 % 12, date = 1 + day % 28, year = 2023 + day / 336;
        for (int course = 5; course <= 7 && race < kFileRaces; ++course) {
            for (int r = 1; r <= 12 && race < kFileRaces; ++r, ++race) {
                const std::string id = Format("%04d%02d%02d%02d%02d", year, month, date, course, r);
                if (format == 5) {
                    out += id;
                    for (int n = 1; n <= kHorses; ++n) out += "," + std::to_string(30 + (race + n) % 60);
                    out += "\r\n";
                } else {
                    for (int n = 1; n <= kHorses; ++n)
                        out += id + Format("%02d,", n) + std::to_string(30 + (race + n) % 60) + "\r\n";
                }
            }
        }
        // The benchmark's day: all 36 races at 東京, a third of the way in.
        if (day == 90)
            for (int r = 1; r <= kDayRaces; ++r, ++race) {
                const std::string id = Format("2024052605%02d", r);
                if (format == 5) {
                    out += id;
                    for (int n = 1; n <= kHorses; ++n) out += ",0";
                    out += "\r\n";
                } else {
                    for (int n = 1; n <= kHorses; ++n) out += id + Format("%02d,0\r\n", n);
                }
            }
    }
    return out;
}

void Execute(benchmark::State& state, bool replace) {
    const int format = static_cast<int>(state.range(0));
    char tmpl[] = "/tmp/tessellan-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string file = dir + "/season.csv";
    const std::string season = Season(format);
    Day day = MakeDay(dir, format, replace);
    std::array<std::string, kIndexCount> csv;
    std::array<int, kIndexCount> enable{};
    int ready = 0;
    RecordingSink sink;
    RunContext doc;
    for (auto _ : state) {
        state.PauseTiming();
        WriteBytes(file, season);
        state.ResumeTiming();
        ExecuteEnv env{day.rec, day.grid, kModeCsvList, 0, csv, enable, ready, sink};
        if (!RunExecute(doc, env)) state.SkipWithError("Execute failed");
    }
    state.counters["file MB"] = static_cast<double>(season.size()) / (1 << 20);
    std::system(("rm -rf '" + dir + "'").c_str());
}

void Replace36(benchmark::State& state) { Execute(state, true); }
void Append36(benchmark::State& state) { Execute(state, false); }

}  // namespace

BENCHMARK(Replace36)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(Append36)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
