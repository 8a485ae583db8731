// The program's parser against gumbo on any input: both trees go through the
// same extraction and must give the same CSV text. The first byte chooses the
// cell line break mode and whether the rest is page bytes or UTF-8 text.
// MyHTML's tree is also built twice, moving its finished parts out before
// every token and never, and must come out the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "table/extract.h"
#include "table/gumbo/gumbo_tree.h"
#include "table/html_tree.h"
#include "table/page_charset.h"

namespace {

// The same nodes with the same texts and attributes (where each tree keeps
// its attributes and texts may differ).
bool SameTree(const tessellan::HtmlTree& a, const tessellan::HtmlTree& b) {
    if (a.nodes.size() != b.nodes.size()) return false;
    auto chars = [](const tessellan::HtmlTree& t, std::uint32_t at, std::uint32_t size) {
        return std::string_view(t.chars).substr(at, size);
    };
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        const auto &x = a.nodes[i], &y = b.nodes[i];
        if (x.end != y.end || x.type != y.type || x.tag != y.tag || x.count != y.count) return false;
        if (x.type == tessellan::HtmlTree::NodeType::Text) {
            if (a.Text(x) != b.Text(y)) return false;
            continue;
        }
        for (std::uint32_t k = 0; k < x.count; ++k) {
            const auto &p = a.attributes[x.first + k], &q = b.attributes[y.first + k];
            if (chars(a, p.name, p.nameSize) != chars(b, q.name, q.nameSize) ||
                chars(a, p.value, p.valueSize) != chars(b, q.value, q.valueSize))
                return false;
        }
    }
    return true;
}

}  // namespace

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
    const tessellan::HtmlTree everyToken = tessellan::ParseWithMyHtml(input, 1);
    const tessellan::HtmlTree never = tessellan::ParseWithMyHtml(input, 0);
    if (!SameTree(everyToken, never)) {
        std::fprintf(stderr, "MyHTML's tree differs when moved out before every token\n");
        std::abort();
    }
    const std::string gumbo = tessellan::ExtractTablesToCsv(*tessellan::ParseDocumentWithGumbo(utf8), options);
    if (mine != gumbo && !tessellan::ParsersMayDiffer(utf8)) {
        std::fprintf(stderr, "parsers disagree:\n--- MyHTML\n%s\n--- gumbo\n%s\n", mine.c_str(), gumbo.c_str());
        std::abort();
    }
    return 0;
}
