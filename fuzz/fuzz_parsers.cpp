// The program's parser against gumbo on any input: both trees go through the
// same extraction and must give the same CSV text (on a page nested past the
// program's bound on nesting, the same tree above the elements it closed early). The first byte chooses the
// cell line break mode and whether the rest is page bytes or UTF-8 text.
// MyHTML's tree is also built twice, moving its finished parts out before
// every token (every few on a long input) and never, and must come out the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "table/extract.h"
#include "table/html_document.h"
#include "table/gumbo/gumbo_tree.h"
#include "table/html_tree.h"
#include "table/myhtml/myhtml_tree.h"
#include "table/page_charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t how = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    tessellan::ExtractOptions options;
    options.cellBreakMode = (how & 1) ? 2 : 1;
    std::string mine, utf8;
    if (how & 2) {
        utf8 = bytes;
        mine = tessellan::ExtractCsvFromUtf8(bytes, options);
    } else {
        utf8 = tessellan::DecodePageToUtf8(bytes);
        mine = tessellan::ExtractCsvFromPageBytes(bytes, options);
    }
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
    // MyHTML's tree must not depend on when its finished parts are moved out.
    std::string storage;
    const std::string_view input = tessellan::ParserInput(utf8, storage);
    // Before every token on a short input; on a longer one every few tokens:
    // each round looks through every open element, which on a long, deeply
    // nested page costs more than one run of the target may take.
    const std::size_t round = input.size() <= 4096 ? 1 : 7;
    const tessellan::HtmlTree everyToken = tessellan::ParseWithMyHtml(input, round);
    tessellan::MyHtmlTokenNotes notes;
    const tessellan::HtmlTree never = tessellan::ParseWithMyHtml(input, 0, notes);
    if (!tessellan::SameTree(everyToken, never)) {
        std::fprintf(stderr, "MyHTML's tree differs when moved out every %zu tokens\n", round);
        std::abort();
    }
    const std::string forGumbo = tessellan::GumboInput(input, notes);
    if (never.nestingCapped || never.tableSpaceReopened) {
        // Past the bound on nesting the trees rightly differ (and so may the
        // text): what the page put into an element closed early stands beside
        // it. Everything shallower than the shallowest such element is
        // compared, however deep tables nest on past the bound. Where gumbo
        // re-opens no formatting element for spaces in an element moved out
        // of a table (its fault), the texts are compared.
        if (!tessellan::SameTreeAsGumbo(never, tessellan::ParseWithGumbo(forGumbo))) {
            std::fprintf(stderr, "parsers disagree above the bound on nesting (or where gumbo re-opens nothing for spaces)\n");
            std::abort();
        }
        return 0;
    }
    const std::string gumbo =
        tessellan::ExtractTablesToCsv(tessellan::HtmlDocument(tessellan::ParseWithGumbo(forGumbo)), options);
    if (mine != gumbo) {
        std::fprintf(stderr, "parsers disagree:\n--- MyHTML\n%s\n--- gumbo\n%s\n", mine.c_str(), gumbo.c_str());
        std::abort();
    }
    return 0;
}
