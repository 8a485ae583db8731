// Batch speed: tessellan-cli run over 100 invented race pages (copies of the
// tests' multi-race page, 36 races each), read as files, as addresses from a web
// server on the loopback address, and in the browser (--render, one browser
// for the whole run). One iteration is one whole run, start-up included.
//
//   bench_batch                      pages per second of each way
//   bench_batch --benchmark_filter=Render
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../tests/cli/http_server.h"

namespace {

// Sets both how many pages the lists name and the numerator of the rate in RunBatch, so the two
// stay in step.
constexpr int kPages = 100;

// Makes one shell word of any text. Inside single quotes the shell treats only the quote itself
// specially, so each one closes the word, adds an escaped quote and reopens: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The pages, the project and the two page lists, made once.
struct Batch {
    std::string dir;
    std::string project;
    std::unique_ptr<TestHttpServer> server;

    Batch() {
        // mkdtemp writes the name it chose over the six X's, so this must be a writable array, not
        // a pointer to a literal.
        char tmpl[] = "/tmp/tessellan-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        std::ifstream in(TESSELLAN_FIXTURES "/multi_race.html", std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Must exist before the loop, which asks it for the address of each page.
        server = std::make_unique<TestHttpServer>(dir);
        std::ofstream files(dir + "/files.txt"), urls(dir + "/urls.txt");
        for (int i = 0; i < kPages; ++i) {
            const std::string name = "page" + std::to_string(i) + ".html";
            // The temporary stream closes at the end of this statement, so page0.html is complete
            // on disk when designate reads it below. The two lists close only when the constructor
            // returns, still ahead of any run.
            std::ofstream(dir + "/" + name, std::ios::binary) << page;
            files << dir << "/" << name << "\n";
            urls << server->Url("/" + name) << "\n";
        }
        project = dir + "/site.tsp";
        const std::string designate =
            Quote(TESSELLAN_CLI) + " designate " + Quote(project) + " " + Quote(dir + "/page0.html") +
            " --races multi --courses multi --kai-nichi on --date 3,0 --course 4,0 --kai 4,0 --nichi 4,0"
            " --race 6,0 --horse 7,1:15,1 --index 1=7,3:15,3 --template 1=%Y3%M1%D1_%P2.csv"
            " --out-folder 1=" + Quote(dir);
        if (std::system(designate.c_str()) != 0) std::fprintf(stderr, "bench_batch: designate failed\n");
    }
    ~Batch() {
        // The server goes first, while the folder it was given still exists.
        server.reset();
        std::system(("rm -rf " + Quote(dir)).c_str());
    }
};

Batch& TheBatch() {
    // Built on the first call and shared by the benchmarks that follow. RunBatch calls this ahead
    // of its loop, so the setup stays out of the measured times.
    static Batch batch;
    return batch;
}

void RunBatch(benchmark::State& state, const char* list, const char* extra) {
    Batch& b = TheBatch();
    const std::string cmd = Quote(TESSELLAN_CLI) + " run " + Quote(b.project) + " --urls " +
                            Quote(b.dir + "/" + list) + " --wait 0 " + extra + " >/dev/null 2>" +
                            Quote(b.dir + "/err.txt");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The work happens in a child process, which this process's own CPU time would not show,
        // so the wall time is handed over by hand. UseManualTime in the registrations relies on
        // it.
        state.SetIterationTime(s);
        seconds += s;
        if (rc != 0) state.SkipWithError("tessellan-cli run failed (see err.txt in the bench folder)");
    }
    // Three runs taking 6 seconds in total give 100 * 3 / 6 = 50 pages per second.
    state.counters["pages_per_second"] = kPages * static_cast<double>(state.iterations()) / seconds;
}

void Files(benchmark::State& state) { RunBatch(state, "files.txt", ""); }
void Addresses(benchmark::State& state) { RunBatch(state, "urls.txt", ""); }
void RenderFiles(benchmark::State& state) { RunBatch(state, "files.txt", "--render"); }
void RenderAddresses(benchmark::State& state) { RunBatch(state, "urls.txt", "--render"); }

BENCHMARK(Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Addresses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RenderFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RenderAddresses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
