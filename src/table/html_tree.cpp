#include "table/html_tree.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessellan {

namespace {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): the
// length of a sequence by its lead byte (0: no lead byte) and the range of its
// second byte.
std::size_t Utf8Length(unsigned char b) {
    return (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
}
unsigned char Utf8SecondLow(unsigned char b) { return b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80; }
unsigned char Utf8SecondHigh(unsigned char b) { return b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF; }

}  // namespace

HtmlTag TagFromName(std::string_view lowerName) {
    using T = HtmlTag;
    // Sorted by name for the binary search.
    static const std::pair<std::string_view, HtmlTag> kTags[] = {
        {"address", T::Address},   {"article", T::Article},     {"aside", T::Aside},
        {"blockquote", T::Blockquote}, {"body", T::Body},       {"br", T::Br},
        {"caption", T::Caption},   {"center", T::Center},       {"dd", T::Dd},
        {"details", T::Details},   {"dir", T::Dir},             {"div", T::Div},
        {"dl", T::Dl},             {"dt", T::Dt},               {"fieldset", T::Fieldset},
        {"figcaption", T::Figcaption}, {"figure", T::Figure},   {"footer", T::Footer},
        {"form", T::Form},         {"frameset", T::Frameset},   {"h1", T::H1},
        {"h2", T::H2},             {"h3", T::H3},               {"h4", T::H4},
        {"h5", T::H5},             {"h6", T::H6},               {"head", T::Head},
        {"header", T::Header},     {"hgroup", T::Hgroup},       {"hr", T::Hr},
        {"html", T::Html},         {"iframe", T::Iframe},       {"legend", T::Legend},
        {"li", T::Li},             {"listing", T::Listing},     {"main", T::Main},
        {"menu", T::Menu},         {"multicol", T::Multicol},   {"nav", T::Nav},
        {"noembed", T::Noembed},   {"noframes", T::Noframes},   {"noscript", T::Noscript},
        {"ol", T::Ol},             {"optgroup", T::Optgroup},   {"option", T::Option},
        {"p", T::P},               {"plaintext", T::Plaintext}, {"pre", T::Pre},
        {"rp", T::Rp},             {"script", T::Script},       {"section", T::Section},
        {"style", T::Style},       {"summary", T::Summary},     {"table", T::Table},
        {"tbody", T::Tbody},       {"td", T::Td},               {"template", T::Template},
        {"textarea", T::Textarea}, {"tfoot", T::Tfoot},         {"th", T::Th},
        {"thead", T::Thead},       {"title", T::Title},         {"tr", T::Tr},
        {"ul", T::Ul},             {"xmp", T::Xmp},
    };
    auto it = std::lower_bound(std::begin(kTags), std::end(kTags), lowerName,
                               [](const auto& entry, std::string_view name) { return entry.first < name; });
    return it != std::end(kTags) && it->first == lowerName ? it->second : T::Other;
}

std::optional<std::string_view> HtmlTree::AttributeValue(const Node& element, std::string_view name) const {
    if (element.type != NodeType::Element) return std::nullopt;
    for (std::uint32_t i = element.first; i < element.first + element.count; ++i) {
        const Attribute& a = attributes[i];
        if (std::string_view(chars.data() + a.name, a.nameSize) == name)
            return std::string_view(chars.data() + a.value, a.valueSize);
    }
    return std::nullopt;
}

std::uint32_t HtmlTreeBuilder::Store(std::string_view s) {
    auto at = static_cast<std::uint32_t>(tree_.chars.size());
    tree_.chars.append(s);
    return at;
}

bool HtmlTreeBuilder::Open(HtmlTag tag) {
    open_.push_back(static_cast<std::uint32_t>(tree_.nodes.size()));
    tree_.nodes.push_back({0, static_cast<std::uint32_t>(tree_.attributes.size()), 0,
                           HtmlTree::NodeType::Element, tag});
    return tag != HtmlTag::Template;
}

void HtmlTreeBuilder::Attribute(std::string_view name, std::string_view value) {
    HtmlTree::Node& element = tree_.nodes[open_.back()];
    std::uint32_t nameAt = Store(name);
    std::uint32_t valueAt = Store(value);
    tree_.attributes.push_back({nameAt, static_cast<std::uint32_t>(name.size()), valueAt,
                                static_cast<std::uint32_t>(value.size())});
    ++element.count;
}

void HtmlTreeBuilder::Text(std::string_view text) {
    if (text.empty()) return;
    auto at = static_cast<std::uint32_t>(tree_.nodes.size());
    tree_.nodes.push_back({at + 1, Store(text), static_cast<std::uint32_t>(text.size()), HtmlTree::NodeType::Text,
                           HtmlTag::Other});
}

void HtmlTreeBuilder::Close() {
    tree_.nodes[open_.back()].end = static_cast<std::uint32_t>(tree_.nodes.size());
    open_.pop_back();
}

HtmlTree HtmlTreeBuilder::Finish() {
    while (!open_.empty()) Close();
    return std::move(tree_);
}

std::string_view ParserInput(std::string_view utf8, std::string& storage) {
    auto p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    // Most pages need no change: the first byte that needs one, if any.
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            if (b == '\r') break;
            ++i;
            continue;
        }
        std::size_t len = Utf8Length(b);
        bool ok = len > 0 && i + len <= n && p[i + 1] >= Utf8SecondLow(b) && p[i + 1] <= Utf8SecondHigh(b);
        for (std::size_t c = 2; ok && c < len; ++c) ok = p[i + c] >= 0x80 && p[i + c] <= 0xBF;
        if (!ok) break;
        i += len;
    }
    if (i == n) return utf8;

    storage.assign(utf8.data(), i);
    static const char kReplacement[] = "\xEF\xBF\xBD";
    while (i < n) {
        unsigned char b = p[i];
        if (b == '\r') {
            storage += '\n';
            i += (i + 1 < n && p[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (b < 0x80) {
            storage += static_cast<char>(b);
            ++i;
            continue;
        }
        // A lead byte and as many fitting continuation bytes as follow; a
        // sequence cut short is one U+FFFD, as a browser's decoder reads it.
        std::size_t len = Utf8Length(b);
        if (len == 0) {
            storage += kReplacement;
            ++i;
            continue;
        }
        std::size_t got = 1;
        while (got < len && i + got < n) {
            unsigned char c = p[i + got];
            if (got == 1 ? (c < Utf8SecondLow(b) || c > Utf8SecondHigh(b)) : (c < 0x80 || c > 0xBF)) break;
            ++got;
        }
        if (got == len) storage.append(utf8.data() + i, len);
        else storage += kReplacement;
        i += got;
    }
    return storage;
}

}  // namespace tessellan
