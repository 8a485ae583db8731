// run --day against single runs: a loopback web server serves 48 copies of the
// tests' multi-race page, each with the links of a day (four racecourses of
// twelve races: the racecourse tabs and the race row). Measured on the
// program alone (its CPU time, which leaves out the waits and the server),
// and its peak memory:
//
//   Day36      run --day over 36 pages (--max-pages 36, --wait 0): pages per
//              second, CPU milliseconds per page, peak memory
//   List36     run over the same kind of 36 pages given as a list
//   Single     run of one page, one process a page
//   DayMemory  peak memory of run --day over 1, 12 and 48 pages
//
// One iteration is one whole run, start-up included.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../tests/cli/http_server.h"

extern char** environ;

namespace {

const char* const kCourses[] = {"05", "08", "09", "10"};
constexpr int kRaces = 12;

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string PageName(int course, int race) {
    char name[32];
    std::snprintf(name, sizeof name, "day_%s_%02d.html", kCourses[course], race);
    return name;
}

struct Day {
    std::string dir;
    std::string project;
    std::unique_ptr<TestHttpServer> server;

    Day() {
        char tmpl[] = "/tmp/tessellan-bench-day-XXXXXX";
        dir = mkdtemp(tmpl);
        std::ifstream in(TESSELLAN_FIXTURES "/multi_race.html", std::ios::binary);
        std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        server = std::make_unique<TestHttpServer>(dir);
        std::ofstream list(dir + "/list36.txt");
        for (int c = 0; c < 4; ++c) {
            for (int r = 1; r <= kRaces; ++r) {
                // The day's links after the tables, so that the designated rows stay.
                std::string links = "<p class=\"courses\">";
                for (int t = 0; t < 4; ++t) links += "<a href=\"" + PageName(t, 1) + "\">" + kCourses[t] + "</a> ";
                links += "</p><p class=\"races\">";
                for (int k = 1; k <= kRaces; ++k) links += "<a href=\"" + PageName(c, k) + "\">" + std::to_string(k) + "R</a> ";
                links += "</p><p><a href=\"../index.html\">top</a> <a href=\"list_20240526.html\">5/26</a></p>\n";
                std::string copy = page;
                copy.insert(copy.rfind("</body>"), links);
                std::ofstream(dir + "/" + PageName(c, r), std::ios::binary) << copy;
                if (c < 3) list << server->Url("/" + PageName(c, r)) << "\n";
            }
        }
        project = dir + "/site.tsp";
        const std::string designate =
            Quote(TESSELLAN_CLI) + " designate " + Quote(project) + " " + Quote(dir + "/" + PageName(0, 1)) +
            " --races multi --courses multi --kai-nichi on --date 3,0 --course 4,0 --kai 4,0 --nichi 4,0"
            " --race 6,0 --horse 7,1:15,1 --index 1=7,3:15,3 --template 1=%Y3%M1%D1_%P2.csv"
            " --out-folder 1=" + Quote(dir);
        if (std::system(designate.c_str()) != 0) std::fprintf(stderr, "bench_day: designate failed\n");
    }
    ~Day() {
        server.reset();
        std::system(("rm -rf " + Quote(dir)).c_str());
    }
    std::string Url(int course, int race) const { return server->Url("/" + PageName(course, race)); }
};

Day& TheDay() {
    static Day day;
    return day;
}

struct Measured {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double maxRssMb = 0;
};

// Runs tessellan-cli with args, its output thrown away, and measures it alone.
Measured RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> all = {TESSELLAN_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Measured m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return m;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return m;
    m.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    m.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    m.maxRssMb = usage.ru_maxrss / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

void Report(benchmark::State& state, int pages, const std::vector<std::string>& args) {
    double wall = 0, cpu = 0, rss = 0;
    for (auto _ : state) {
        const Measured m = RunCli(args);
        if (!m.ok) state.SkipWithError("tessellan-cli run failed");
        state.SetIterationTime(m.wallSeconds);
        wall += m.wallSeconds;
        cpu += m.cpuSeconds;
        rss = std::max(rss, m.maxRssMb);
    }
    const double n = static_cast<double>(state.iterations()) * pages;
    state.counters["pages_per_second"] = n / wall;
    state.counters["cpu_ms_per_page"] = 1000 * cpu / n;
    state.counters["peak_MB"] = rss;
}

void Day36(benchmark::State& state) {
    Day& d = TheDay();
    Report(state, 36, {"run", d.project, d.Url(0, 1), "--day", "--max-pages", "36", "--wait", "0", "--out-dir", d.dir});
}

void List36(benchmark::State& state) {
    Day& d = TheDay();
    Report(state, 36, {"run", d.project, "--urls", d.dir + "/list36.txt", "--wait", "0", "--out-dir", d.dir});
}

void Single(benchmark::State& state) {
    Day& d = TheDay();
    Report(state, 1, {"run", d.project, d.Url(1, 5), "--out-dir", d.dir});
}

void DayMemory(benchmark::State& state) {
    Day& d = TheDay();
    const int pages = static_cast<int>(state.range(0));
    Report(state, pages, {"run", d.project, d.Url(0, 1), "--day", "--max-pages", std::to_string(pages), "--wait",
                          "0", "--out-dir", d.dir});
}

BENCHMARK(Day36)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(List36)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Single)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(DayMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(12)->Arg(48);

}  // namespace

BENCHMARK_MAIN();
