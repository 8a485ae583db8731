// Extraction speed: racing pages of 200 KB, 1 MB and 5 MB, a table of many
// cells and deeply nested tables, extracted as the program does (MyHTML) and
// through the same extraction over gumbo's tree, and each parser's parse alone.
//
//   bench_extract                      all benchmarks (use --benchmark_repetitions=5
//                                      and read the "min" rows on a busy machine)
//   bench_extract --overhead ROUNDS    both parsers side by side: parse alone and the
//                                      whole extraction, fastest of ROUNDS rounds
//   bench_extract --peak-memory BYTES [gumbo]
//                                      peak resident memory of one extraction of a
//                                      racing page of BYTES (run once per process)
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "table/extract.h"
#include "table/gumbo/gumbo_tree.h"
#include "table/gumbo/parse_arena.h"
#include "table/html_document.h"
#include "table/html_tree.h"
#include "table/myhtml/myhtml_tree.h"
#include "table/page_charset.h"
#include "text/cp932.h"

using namespace tessellan;

namespace {

const char* const kHorseNames[] = {u8"サンプルスター", u8"テストウイング", u8"ベンチマーク", u8"アオゾラノカゼ",
                                   u8"ハヤテマル",     u8"ミドリノオカ",   u8"シンキロウ",   u8"ユメノツヅキ"};
const char* const kJockeys[] = {u8"山田 太郎", u8"鈴木 一郎", u8"佐藤 花子", u8"高橋 次郎"};

// One race: a heading, a race information table and an 18-horse table of 20
// columns with gate cells spanning two rows and some two-line cells.
std::string RaceBlock(int race) {
    std::string s;
    s += u8"<h2>" + std::to_string(race % 12 + 1) + u8"R 第" + std::to_string(race) + u8"回テスト特別</h2>\n";
    s += u8"<table class=\"race-info\"><tr><th colspan=\"2\">2026年3月22日（日曜） 2回中山8日</th>"
         u8"<td>芝 1600m</td><td>天気：晴</td><td>馬場：良</td></tr>\n"
         u8"<tr><td>本賞金</td><td>1着 1,000万円</td><td>2着 400万円</td><td>3着 250万円</td><td>発走 15:40</td></tr>"
         u8"</table>\n";
    s += u8"<table class=\"shutuba\"><thead><tr><th>枠</th><th>馬<br>番</th><th>馬名</th><th>性齢</th>"
         u8"<th>負担<br>重量</th><th>騎手</th><th>厩舎</th><th>馬体重</th><th>単勝</th><th>人気</th>";
    for (int k = 1; k <= 10; ++k) s += u8"<th>指数" + std::to_string(k) + u8"</th>";
    s += "</tr></thead><tbody>\n";
    for (int h = 1; h <= 18; ++h) {
        s += "<tr>";
        if (h % 2 == 1) s += u8"<td rowspan=\"2\" class=\"waku\">" + std::to_string((h + 1) / 2) + "</td>";
        s += "<td>" + std::to_string(h) + "</td>";
        s += u8"<td><a href=\"/horse/" + std::to_string(race * 100 + h) + u8"\">" + kHorseNames[(race + h) % 8] +
             u8"</a></td>";
        s += u8"<td>牡" + std::to_string(3 + h % 4) + "</td><td>55.0</td>";
        s += u8"<td>" + std::string(kJockeys[h % 4]) + u8"</td><td>美浦<br>テスト厩舎</td>";
        s += "<td>" + std::to_string(440 + h * 3) + "<span>(+" + std::to_string(h % 7) + ")</span></td>";
        s += "<td>" + std::to_string(h * 3) + "." + std::to_string(h % 10) + "</td><td>" + std::to_string(h) +
             "</td>";
        for (int k = 1; k <= 10; ++k) s += "<td>" + std::to_string((race * 7 + h * 13 + k * 31) % 100) + "</td>";
        s += "</tr>\n";
    }
    s += "</tbody></table>\n";
    return s;
}

std::string RacingPage(std::size_t bytes) {
    std::string s = u8"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>出馬表</title>"
                    u8"<style>td{padding:2px}</style><script>var x = 1;</script></head><body>\n"
                    u8"<ul class=\"nav\"><li>トップ</li><li>出馬表</li><li>オッズ</li></ul>\n";
    for (int race = 1; s.size() < bytes; ++race) s += RaceBlock(race);
    return s + "</body></html>\n";
}

std::string BigTable(int cells) {
    std::string s = "<table>";
    for (int i = 0; i < cells; ++i) {
        if (i % 20 == 0) s += "<tr>";
        s += u8"<td>セル" + std::to_string(i) + "</td>";
        if (i % 20 == 19) s += "</tr>\n";
    }
    return s + "</table>";
}

// chains tables, each holding depth tables nested one inside another; every
// table has a row of text cells and a cell holding the next table.
std::string NestedTables(int chains, int depth) {
    std::string s;
    for (int c = 0; c < chains; ++c) {
        for (int d = 0; d < depth; ++d) s += u8"<table><tr><td>外" + std::to_string(d) + u8"</td><td>説明</td><td>";
        s += u8"<table><tr><td>内</td><td>" + std::to_string(c) + "</td></tr></table>";
        for (int d = 0; d < depth; ++d) s += "</td></tr><tr><td>a</td><td>b</td><td>c</td></tr></table>";
        s += "\n";
    }
    return s;
}

const std::string& Page(std::size_t bytes) {
    static std::string pages[3];
    std::size_t slot = bytes <= 200 * 1024 ? 0 : bytes <= 1024 * 1024 ? 1 : 2;
    if (pages[slot].empty()) pages[slot] = RacingPage(bytes);
    return pages[slot];
}

void SetBytes(benchmark::State& state, const std::string& page) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
    state.counters["page_KB"] = static_cast<double>(page.size()) / 1024.0;
}

// gumbo as it comes: malloc for every node, the tree freed node by node.
void GumboParseOnly(const std::string& page) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* out = gumbo_parse_with_options(&options, page.data(), page.size());
    benchmark::DoNotOptimize(out);
    gumbo_destroy_output(&kGumboDefaultOptions, out);
}

// gumbo with the block allocator the document model gives it.
void GumboParseArena(const std::string& page) {
    tessellan::ParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    arena.Install(options);
    GumboOutput* out = gumbo_parse_with_options(&options, page.data(), page.size());
    benchmark::DoNotOptimize(out);
}

// MyHTML's parse into the document model's tree.
void MyHtmlParse(const std::string& page) {
    HtmlTree tree = ParseWithMyHtml(page);
    benchmark::DoNotOptimize(tree);
}

// The whole extraction over gumbo's tree: what the program did before MyHTML.
std::string ExtractWithGumbo(const std::string& page, const ExtractOptions& options) {
    return ExtractTablesToCsv(*ParseDocumentWithGumbo(page), options);
}

void BM_GumboParse(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) GumboParseOnly(page);
    SetBytes(state, page);
}

void BM_GumboParseArena(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) GumboParseArena(page);
    SetBytes(state, page);
}

void BM_MyHtmlParse(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) MyHtmlParse(page);
    SetBytes(state, page);
}

void BM_ExtractGumbo(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string csv = ExtractWithGumbo(page, {});
        benchmark::DoNotOptimize(csv);
    }
    SetBytes(state, page);
}

void BM_Extract(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    std::size_t csvSize = 0;
    for (auto _ : state) {
        std::string csv = ExtractCsvFromUtf8(page, {});
        csvSize = csv.size();
        benchmark::DoNotOptimize(csv);
    }
    SetBytes(state, page);
    state.counters["csv_KB"] = static_cast<double>(csvSize) / 1024.0;
}

// The same page as Shift_JIS bytes read from a file: charset reading included.
void BM_ExtractPageBytesCp932(benchmark::State& state) {
    std::string utf8 = Page(static_cast<std::size_t>(state.range(0)));
    utf8.replace(utf8.find("utf-8"), 5, "Shift_JIS");
    const std::string bytes = Utf8ToCp932(utf8);
    for (auto _ : state) {
        std::string csv = ExtractCsvFromPageBytes(bytes, {});
        benchmark::DoNotOptimize(csv);
    }
    SetBytes(state, bytes);
}

// The conversions alone, on the same page as code page 932 text: decoding as
// the page is read (charset reading included) and as texts are, and encoding.
void BM_DecodePageCp932(benchmark::State& state) {
    std::string utf8 = Page(static_cast<std::size_t>(state.range(0)));
    utf8.replace(utf8.find("utf-8"), 5, "Shift_JIS");
    const std::string bytes = Utf8ToCp932(utf8);
    for (auto _ : state) {
        std::string text = DecodePageToUtf8(bytes);
        benchmark::DoNotOptimize(text);
    }
    SetBytes(state, bytes);
}

void BM_Cp932ToUtf8(benchmark::State& state) {
    const std::string bytes = Utf8ToCp932(Page(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        std::string text = Cp932ToUtf8(bytes);
        benchmark::DoNotOptimize(text);
    }
    SetBytes(state, bytes);
}

void BM_Utf8ToCp932(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string text = Utf8ToCp932(page);
        benchmark::DoNotOptimize(text);
    }
    SetBytes(state, page);
}

// Only the walk over an already parsed document: what the extraction itself costs.
void BM_ExtractTablesOnly(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    HtmlDocument doc(page);
    for (auto _ : state) {
        std::string csv = ExtractTablesToCsv(doc, {});
        benchmark::DoNotOptimize(csv);
    }
    SetBytes(state, page);
}

void BM_GumboParseBigTable(benchmark::State& state) {
    const std::string page = BigTable(static_cast<int>(state.range(0)));
    for (auto _ : state) GumboParseOnly(page);
    SetBytes(state, page);
}

void BM_ExtractBigTable(benchmark::State& state) {
    const std::string page = BigTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string csv = ExtractCsvFromUtf8(page, {});
        benchmark::DoNotOptimize(csv);
    }
    SetBytes(state, page);
}

void BM_GumboParseNested(benchmark::State& state) {
    const std::string page = NestedTables(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) GumboParseOnly(page);
    SetBytes(state, page);
}

void BM_ExtractNested(benchmark::State& state) {
    const std::string page = NestedTables(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::string csv = ExtractCsvFromUtf8(page, {});
        benchmark::DoNotOptimize(csv);
    }
    SetBytes(state, page);
}

constexpr std::int64_t kKB = 1024;

// The machine is shared: the fastest of several runs is the figure least
// disturbed by other work.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

#define TESSELLAN_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest)
TESSELLAN_BENCH(BM_GumboParse)->Arg(200 * kKB)->Arg(1024 * kKB)->Arg(5 * 1024 * kKB);
TESSELLAN_BENCH(BM_GumboParseArena)->Arg(200 * kKB)->Arg(1024 * kKB)->Arg(5 * 1024 * kKB);
TESSELLAN_BENCH(BM_MyHtmlParse)->Arg(200 * kKB)->Arg(1024 * kKB)->Arg(5 * 1024 * kKB);
TESSELLAN_BENCH(BM_ExtractGumbo)->Arg(200 * kKB)->Arg(1024 * kKB)->Arg(5 * 1024 * kKB);
TESSELLAN_BENCH(BM_Extract)->Arg(200 * kKB)->Arg(1024 * kKB)->Arg(5 * 1024 * kKB);
TESSELLAN_BENCH(BM_ExtractTablesOnly)->Arg(1024 * kKB)->Arg(5 * 1024 * kKB);
TESSELLAN_BENCH(BM_ExtractPageBytesCp932)->Arg(1024 * kKB)->Arg(5 * 1024 * kKB);
TESSELLAN_BENCH(BM_DecodePageCp932)->Arg(1024 * kKB);
TESSELLAN_BENCH(BM_Cp932ToUtf8)->Arg(1024 * kKB);
TESSELLAN_BENCH(BM_Utf8ToCp932)->Arg(1024 * kKB);
TESSELLAN_BENCH(BM_GumboParseBigTable)->Arg(50000)->Arg(100000)->Arg(200000);
TESSELLAN_BENCH(BM_ExtractBigTable)->Arg(50000)->Arg(100000)->Arg(200000);
TESSELLAN_BENCH(BM_GumboParseNested)->Args({1, 200})->Args({200, 100})->Args({200, 200});
TESSELLAN_BENCH(BM_ExtractNested)->Args({1, 200})->Args({200, 100})->Args({200, 200});

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Each parser's parse alone and the whole extraction over each, alternated
// round by round so that all see the same machine; the fastest round of each
// is reported, with the extraction's speed-up over gumbo and its throughput.
void ReportOverhead(int rounds) {
    struct Named {
        std::string name;
        std::string page;
    };
    std::vector<Named> pages;
    for (std::size_t bytes : {200u * 1024u, 1024u * 1024u, 5u * 1024u * 1024u})
        pages.push_back({"race " + std::to_string(bytes / 1024) + "K", Page(bytes)});
    for (int cells : {50000, 100000, 200000})
        pages.push_back({"cells " + std::to_string(cells), BigTable(cells)});
    for (auto [chains, depth] : {std::pair{1, 200}, {200, 100}, {200, 200}})
        pages.push_back({"nest " + std::to_string(chains) + "x" + std::to_string(depth), NestedTables(chains, depth)});

    std::printf("%-14s %7s %10s %10s %10s %10s %8s %9s %9s\n", "page", "KB", "gumbo ms", "g+extr ms", "myhtml ms",
                "m+extr ms", "speedup", "g MB/s", "m MB/s");
    for (const auto& [name, page] : pages) {
        double gumbo = 1e30, gumboExtract = 1e30, myhtml = 1e30, extract = 1e30;
        for (int r = 0; r < rounds; ++r) {
            double t0 = ThreadCpuMs();
            GumboParseArena(page);
            double t1 = ThreadCpuMs();
            std::string viaGumbo = ExtractWithGumbo(page, {});
            double t2 = ThreadCpuMs();
            MyHtmlParse(page);
            double t3 = ThreadCpuMs();
            std::string csv = ExtractCsvFromUtf8(page, {});
            double t4 = ThreadCpuMs();
            benchmark::DoNotOptimize(viaGumbo);
            benchmark::DoNotOptimize(csv);
            gumbo = std::min(gumbo, t1 - t0);
            gumboExtract = std::min(gumboExtract, t2 - t1);
            myhtml = std::min(myhtml, t3 - t2);
            extract = std::min(extract, t4 - t3);
        }
        double mb = static_cast<double>(page.size()) / 1048576.0;
        std::printf("%-14s %7zu %10.1f %10.1f %10.1f %10.1f %7.2fx %9.1f %9.1f\n", name.c_str(), page.size() / 1024,
                    gumbo, gumboExtract, myhtml, extract, gumboExtract / extract, mb / (gumboExtract / 1000.0),
                    mb / (extract / 1000.0));
    }
}

long PeakKB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--peak-memory") == 0) {
        const std::string page = RacingPage(static_cast<std::size_t>(std::atol(argv[2])));
        const bool gumbo = argc == 4 && std::strcmp(argv[3], "gumbo") == 0;
        long before = PeakKB();
        std::string csv = gumbo ? ExtractWithGumbo(page, {}) : ExtractCsvFromUtf8(page, {});
        long after = PeakKB();
        std::printf("%s: page %zu bytes, csv %zu bytes; peak RSS before extraction %ld KB, after %ld KB\n",
                    gumbo ? "gumbo" : "MyHTML", page.size(), csv.size(), before, after);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--overhead") == 0) {
        ReportOverhead(std::atoi(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
