// The program's parser (MyHTML) against gumbo through the same extraction:
// every fixture, every seed of the fuzz corpora and the real pages beside the
// repository must give byte-identical CSV text, in both cell line break modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "table/extract.h"
#include "table/gumbo/gumbo_tree.h"
#include "table/html_document.h"
#include "table/page_charset.h"

using namespace tessellan;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Pages on which the two parsers build different trees because gumbo is at
// fault; the value says why. The test still requires them to differ, so that
// the entry goes when the fault does. (Pages nested past the bound on the
// depth of the program's tree differ too, and are left out of the comparison.)
const std::map<std::string, std::string> kGumboFaults = {};

bool NestingCapped(const std::string& utf8) {
    std::string storage;
    return ParseWithMyHtml(ParserInput(utf8, storage)).nestingCapped;
}

// A page read from a file, through either parser; first the program's own path.
void ExpectSameCsv(const fs::path& path) {
    const std::string bytes = ReadBytes(path);
    const std::string utf8 = DecodePageToUtf8(bytes);
    auto known = kGumboFaults.find(path.filename().string());
    if (NestingCapped(utf8)) return;
    for (int mode : {1, 2}) {
        ExtractOptions options;
        options.cellBreakMode = mode;
        const std::string mine = ExtractCsvFromPageBytes(bytes, options);
        const std::string gumbo = ExtractTablesToCsv(*ParseDocumentWithGumbo(utf8), options);
        if (known == kGumboFaults.end()) {
            EXPECT_TRUE(mine == gumbo) << path << " mode " << mode << ": " << mine.size() << " bytes against gumbo's "
                                       << gumbo.size();
        } else {
            EXPECT_FALSE(mine == gumbo) << path << " now agrees with gumbo; drop it from the known faults ("
                                        << known->second << ")";
        }
    }
}

}  // namespace

TEST(ParserAgreement, EveryFixtureAndFuzzSeed) {
    std::vector<fs::path> files = FilesUnder(TESSELLAN_FIXTURES);
    std::vector<fs::path> seeds = FilesUnder(TESSELLAN_FUZZ_CORPUS);
    ASSERT_FALSE(files.empty());
    ASSERT_FALSE(seeds.empty());
    files.insert(files.end(), seeds.begin(), seeds.end());
    for (const fs::path& file : files) ExpectSameCsv(file);
}

TEST(ParserAgreement, RealPages) {
    std::vector<fs::path> pages;
    for (const fs::path& file : FilesUnder(TESSELLAN_REALPAGES))
        if (file.extension() == ".html" || file.extension() == ".htm") pages.push_back(file);
    if (pages.empty()) GTEST_SKIP() << "no real pages in " << TESSELLAN_REALPAGES;
    for (const fs::path& page : pages) ExpectSameCsv(page);
}
