// Time and peak memory of the reading paths on hostile input: a 50 MB page,
// pages nested 100,000 levels deep, unclosed formatting tags, text broken up
// by tags the parser drops (table rows outside any table, unknown end tags,
// text moved out of many tables), lines broken by BR, rows padded to a far
// wider row, many horse tables for the proposal, a CSV text of 10 million
// empty fields, a project file claiming a 4 GB text and an image saved as a
// page. Each case
// builds its input in memory and runs once. The peak memory counter is the
// process's own, so run one case per process for figures of a single case:
//   build/hostile_input --benchmark_filter=Csv10M
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>

#include "designation/proposal.h"
#include "project/project_file.h"
#include "table/csv_grid.h"
#include "table/extract.h"

using namespace tessellan;

namespace {

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void Report(benchmark::State& state, std::size_t inputBytes, std::size_t outputBytes) {
    state.counters["input_MB"] = static_cast<double>(inputBytes) / (1024.0 * 1024.0);
    state.counters["output_bytes"] = static_cast<double>(outputBytes);
    state.counters["peak_rss_MB"] = PeakRssMb();
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

void BM_Page50MB(benchmark::State& state) {
    const std::string row = u8"<tr><td>1</td><td>アルファ</td><td>52.5</td></tr>\n";
    const std::string page = "<html><head><meta charset=\"utf-8\"></head><body><table>\n" +
                             Repeat(row, 50u * 1024 * 1024 / row.size()) + "</table></body></html>\n";
    std::size_t out = 0;
    for (auto _ : state) out = ExtractCsvFromPageBytes(page, ExtractOptions{}).size();
    Report(state, page.size(), out);
}

void BM_Nesting100kTables(benchmark::State& state) {
    const std::string page = "<html><body>" + Repeat("<table><tr><td>", 100000) + "x</body></html>";
    std::size_t out = 0;
    for (auto _ : state) out = ExtractCsvFromPageBytes(page, ExtractOptions{}).size();
    Report(state, page.size(), out);
}

void BM_Nesting100kDivs(benchmark::State& state) {
    const std::string page = "<html><body>" + Repeat("<div>", 100000) + "<p>x</p></body></html>";
    std::size_t out = 0;
    for (auto _ : state) out = ExtractCsvFromPageBytes(page, ExtractOptions{}).size();
    Report(state, page.size(), out);
}

// Text between tags the tree builder drops: each piece of text goes into
// the same text node.
void PageOf(benchmark::State& state, const std::string& piece, std::size_t bytes) {
    const std::string page = Repeat(piece, bytes / piece.size());
    std::size_t out = 0;
    for (auto _ : state) out = ExtractCsvFromPageBytes(page, ExtractOptions{}).size();
    Report(state, page.size(), out);
}

void BM_RowsOutsideTable8MB(benchmark::State& state) {
    PageOf(state, "<tr><td>1</td><td>2</td></tr>\n", 8u << 20);
}

void BM_RowsOutsideTable50MB(benchmark::State& state) {
    PageOf(state, "<tr><td>1</td><td>2</td></tr>\n", 50u << 20);
}

void BM_UnknownEndTags512KB(benchmark::State& state) { PageOf(state, "1</x>", 512u << 10); }

void BM_UnknownEndTagsInTable8MB(benchmark::State& state) { PageOf(state, "<table>" + Repeat("1</x>", 1000) + "</table>", 8u << 20); }

void BM_UnclosedFormatting1MB(benchmark::State& state) { PageOf(state, "<b>", 1u << 20); }

void BM_UnclosedFormatting4MB(benchmark::State& state) { PageOf(state, "<b>", 4u << 20); }

void BM_TextOutOfTables4MB(benchmark::State& state) {
    PageOf(state, "<table>" + Repeat("1</x>", 1000) + "</table>", 4u << 20);
}

void BM_TextOutOfTables16MB(benchmark::State& state) {
    PageOf(state, "<table>" + Repeat("1</x>", 1000) + "</table>", 16u << 20);
}

void BM_LinesBrokenByBr8MB(benchmark::State& state) { PageOf(state, "1<br>", 8u << 20); }

// A page through the proposal, as inspect reads it: extracted, into the grid,
// proposed.
void Proposed(benchmark::State& state, const std::string& page) {
    std::size_t out = 0;
    for (auto _ : state) {
        bool tooLarge = false;
        const std::string csv = ExtractCsvFromPageBytes(page, ExtractOptions{}, {}, nullptr, &tooLarge);
        Grid grid;
        FillGridFromCsv(grid, csv);
        out = csv.size() + ProposeDesignation(grid, "", "").alternatives.size();
        if (tooLarge) state.SkipWithError("refused: too large");
    }
    Report(state, page.size(), out);
}

// Ten cells spanning 1,000 columns each, then one-cell rows: every row is
// padded to 9,001 fields.
void BM_PaddedRows2k(benchmark::State& state) {
    Proposed(state, "<table><tr>" + Repeat("<td colspan=1000>x</td>", 10) + "</tr>" +
                        Repeat("<tr><td>1</td></tr>", 2000) + "</table>");
}

// 8,000 cells in one row, then 8,000 one-cell rows: 64 million fields, refused.
void BM_PaddedRows8kBy8k(benchmark::State& state) {
    const std::string page = "<table><tr>" + Repeat("<td>1", 8000) + Repeat("<tr><td>2", 8000) + "</table>";
    bool tooLarge = false;
    for (auto _ : state) ExtractCsvFromPageBytes(page, ExtractOptions{}, {}, nullptr, &tooLarge);
    if (!tooLarge) state.SkipWithError("read, not refused");
    Report(state, page.size(), 0);
}

// 16,000 small horse tables, each with a race cell two rows above its header
// (not beside it: one race, every table paired with every race cell).
void BM_HorseTables16k(benchmark::State& state) {
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body>";
    for (int i = 0; i < 16000; ++i)
        page += "<table><tr><td>" + std::to_string(i % 12 + 1) +
                u8"R</td></tr><tr><td></td></tr><tr><th>馬番</th><th>馬名</th></tr><tr><td>1</td><td>アルファ</td></tr>"
                u8"<tr><td>2</td><td>ベータ</td></tr></table>\n";
    Proposed(state, page);
}

// A CSV text into the grid and back.
void CsvRoundTrip(benchmark::State& state, const std::string& csv) {
    std::size_t out = 0;
    for (auto _ : state) {
        Grid grid;
        FillGridFromCsv(grid, csv);
        out = SaveGridToCsvText(grid).size();
    }
    Report(state, csv.size(), out);
}

void BM_Csv10MEmptyFields(benchmark::State& state) {
    CsvRoundTrip(state, std::string(9999999, ','));  // 10 million empty fields in one record
}

void BM_Csv10MEmptyRecords(benchmark::State& state) {
    CsvRoundTrip(state, std::string(10000000, '\n'));  // 10 million records of one empty field
}

void BM_ProjectClaiming4GB(benchmark::State& state) {
    ProjectRecord defaults;
    defaults.m_strDocType = "tsp";
    std::string bytes = SaveProjectBytes(defaults);
    // m_strYear (at byte 72) claims 0xFFFFFFFE bytes; the file has a few hundred.
    bytes = bytes.substr(0, 72) + std::string("\xFF\xFF\xFF\xFE\xFF\xFF\xFF", 7) + bytes.substr(73);
    int loaded = 0;
    for (auto _ : state) {
        ProjectRecord rec;
        loaded = LoadProjectBytes(bytes, rec) == ProjectLoad::Loaded;
    }
    if (loaded) state.SkipWithError("the file loaded");
    Report(state, bytes.size(), 0);
}

void BM_PngSavedAsPage(benchmark::State& state) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    std::uint32_t x = 2463534242u;  // xorshift: the same "image" every run
    for (int i = 0; i < 2 * 1024 * 1024; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        png += static_cast<char>(x & 0xFF);
    }
    std::size_t out = 0;
    for (auto _ : state) out = ExtractCsvFromPageBytes(png, ExtractOptions{}).size();
    Report(state, png.size(), out);
}

}  // namespace

BENCHMARK(BM_Page50MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nesting100kTables)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nesting100kDivs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsOutsideTable8MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsOutsideTable50MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnknownEndTags512KB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnknownEndTagsInTable8MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedFormatting1MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedFormatting4MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOutOfTables4MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOutOfTables16MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesBrokenByBr8MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaddedRows2k)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaddedRows8kBy8k)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HorseTables16k)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv10MEmptyFields)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv10MEmptyRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectClaiming4GB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSavedAsPage)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
