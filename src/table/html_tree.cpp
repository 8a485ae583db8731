/*
 * Turns page text into the flat tree that the rest of the code walks, and compares two such trees.
 * ParserInput first rewrites the text into what the parser can be given; the builder then takes
 * open, attribute, text and close calls and appends to a node list in document order. Nodes refer
 * to their attributes, and attributes and texts to their characters, by offset into shared pools,
 * so the pools may grow while the tree is built. Subtrees can also be recorded apart as fragments
 * and linked in by id; Finish copies them into place, so it has to come last.
 */
#include "table/html_tree.h"

#include <algorithm>
#include <utility>

#include "table/myhtml/myhtml_tree.h"

namespace tessellan {

namespace {

constexpr std::uint32_t kInvalid = 0xFFFFFFFF;

// Reads one character of strict UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF) at p[i]: its code point, or kInvalid for a sequence
// cut short, which then spans the lead byte and the continuation bytes that fit.
std::uint32_t ReadChar(const unsigned char* p, std::size_t n, std::size_t i, std::size_t& len) {
    // For the bytes E2 82 AC, need is 3, the mask 0x7F >> 3 leaves 2 of the lead byte, and the two
    // steps give 0x82 and then 0x20AC. The caller must pass i < n; len is at least 1 on return, so
    // a loop that advances by it always ends.
    unsigned char b = p[i];
    len = 1;
    if (b < 0x80) return b;
    std::size_t need = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (need == 0) return kInvalid;
    // Only the second byte has narrower bounds: after E0 and F0 they shut out overlong forms,
    // after ED the surrogates, after F4 anything above U+10FFFF.
    unsigned char lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    std::uint32_t cp = b & (0x7F >> need);
    while (len < need && i + len < n) {
        unsigned char c = p[i + len];
        // The byte that does not fit is not counted in len, so it is read again as a character of
        // its own: E2 82 41 gives kInvalid with len 2, then "A".
        if (len == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) break;
        cp = (cp << 6) | (c & 0x3F);
        ++len;
    }
    return len == need ? cp : kInvalid;
}

// Control characters other than white space and NUL, and noncharacters: the
// extraction has always read them as U+FFFD.
bool ReadsAsReplacement(std::uint32_t cp) {
    if (cp < 0x20) return cp != 0 && cp != '\t' && cp != '\n' && cp != '\f' && cp != '\r';
    // The last test matches the final two code points of each plane, such as U+FFFE and U+1FFFF,
    // since the mask drops the plane and the lowest bit.
    return (cp >= 0x7F && cp <= 0x9F) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

}  // namespace

HtmlTag TagFromName(std::string_view lowerName) {
    using T = HtmlTag;
    // Sorted by name for the binary search.
    static const std::pair<std::string_view, HtmlTag> kTags[] = {
        {"a", T::A},               {"address", T::Address},     {"area", T::Area},
        {"article", T::Article},   {"aside", T::Aside},         {"base", T::Base},
        {"blockquote", T::Blockquote}, {"body", T::Body},       {"br", T::Br},
        {"caption", T::Caption},   {"center", T::Center},       {"dd", T::Dd},
        {"details", T::Details},   {"dir", T::Dir},             {"div", T::Div},
        {"dl", T::Dl},             {"dt", T::Dt},               {"fieldset", T::Fieldset},
        {"figcaption", T::Figcaption}, {"figure", T::Figure},   {"footer", T::Footer},
        {"form", T::Form},         {"frameset", T::Frameset},   {"h1", T::H1},
        {"h2", T::H2},             {"h3", T::H3},               {"h4", T::H4},
        {"h5", T::H5},             {"h6", T::H6},               {"head", T::Head},
        {"header", T::Header},     {"hgroup", T::Hgroup},       {"hr", T::Hr},
        {"html", T::Html},         {"iframe", T::Iframe},       {"img", T::Img},
        {"legend", T::Legend},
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
    // The search compares bytes, so an entry out of order could be missed, and a name with
    // capitals ends up as Other.
    auto it = std::lower_bound(std::begin(kTags), std::end(kTags), lowerName,
                               [](const auto& entry, std::string_view name) { return entry.first < name; });
    return it != std::end(kTags) && it->first == lowerName ? it->second : T::Other;
}

std::optional<std::string_view> HtmlTree::AttributeValue(const Node& element, std::string_view name) const {
    // In a text node first and count are an offset and a length in chars, so they must not be used
    // as attribute indexes.
    if (element.type != NodeType::Element) return std::nullopt;
    for (std::uint32_t i = element.first; i < element.first + element.count; ++i) {
        const Attribute& a = attributes[i];
        if (std::string_view(chars.data() + a.name, a.nameSize) == name)
            return std::string_view(chars.data() + a.value, a.valueSize);
    }
    return std::nullopt;
}

// Attributes are compared in their stored order, so the same ones in another order make the nodes
// differ. The end positions are left to SameTree.
bool SameNode(const HtmlTree& a, const HtmlTree::Node& x, const HtmlTree& b, const HtmlTree::Node& y) {
    if (x.type != y.type || x.tag != y.tag || x.count != y.count) return false;
    if (x.type == HtmlTree::NodeType::Text) return a.Text(x) == b.Text(y);
    auto chars = [](const HtmlTree& t, std::uint32_t at, std::uint32_t size) {
        return std::string_view(t.chars).substr(at, size);
    };
    for (std::uint32_t k = 0; k < x.count; ++k) {
        const HtmlTree::Attribute &p = a.attributes[x.first + k], &q = b.attributes[y.first + k];
        if (chars(a, p.name, p.nameSize) != chars(b, q.name, q.nameSize) ||
            chars(a, p.value, p.valueSize) != chars(b, q.value, q.valueSize))
            return false;
    }
    return true;
}

// Equal ends at every position of a document-order list mean equal nesting, so one pass without
// recursion settles the shape as well as the contents.
bool SameTree(const HtmlTree& a, const HtmlTree& b) {
    if (a.nodes.size() != b.nodes.size()) return false;
    for (std::size_t i = 0; i < a.nodes.size(); ++i)
        if (a.nodes[i].end != b.nodes[i].end || !SameNode(a, a.nodes[i], b, b.nodes[i])) return false;
    return true;
}

std::uint32_t HtmlTreeBuilder::Store(std::string_view s) {
    auto at = static_cast<std::uint32_t>(tree_.chars.size());
    tree_.chars.append(s);
    return at;
}

// The end stays 0 until Close fills it in. An element's attributes are one run starting at first,
// so they must all be added before a child element adds its own.
bool HtmlTreeBuilder::Open(HtmlTag tag) {
    std::vector<HtmlTree::Node>& nodes = Nodes();
    open_.push_back(static_cast<std::uint32_t>(nodes.size()));
    nodes.push_back({0, static_cast<std::uint32_t>(tree_.attributes.size()), 0, HtmlTree::NodeType::Element, tag});
    if (!names_.empty()) names_.clear();
    return tag != HtmlTag::Template;
}

void HtmlTreeBuilder::Attribute(std::string_view name, std::string_view value) {
    HtmlTree::Node& element = Nodes()[open_.back()];
    constexpr std::uint32_t kLookedThrough = 16;
    // The first value given for a name wins. Up to 16 attributes a plain scan finds repeats; the
    // 17th distinct name fills names_ from the 16 stored ones, and later names are checked there,
    // so an element with thousands of attributes does not take quadratic time. Open empties
    // names_, because it describes one element only.
    if (element.count < kLookedThrough) {
        for (std::uint32_t i = element.first; i < element.first + element.count; ++i) {
            const HtmlTree::Attribute& a = tree_.attributes[i];
            if (std::string_view(tree_.chars.data() + a.name, a.nameSize) == name) return;
        }
    } else {
        if (names_.empty()) {
            for (std::uint32_t i = element.first; i < element.first + element.count; ++i) {
                const HtmlTree::Attribute& a = tree_.attributes[i];
                names_.emplace(tree_.chars.data() + a.name, a.nameSize);
            }
        }
        if (!names_.emplace(name).second) return;
    }
    std::uint32_t nameAt = Store(name);
    std::uint32_t valueAt = Store(value);
    tree_.attributes.push_back({nameAt, static_cast<std::uint32_t>(name.size()), valueAt,
                                static_cast<std::uint32_t>(value.size())});
    ++element.count;
}

void HtmlTreeBuilder::MarkClosedEarly() { Nodes()[open_.back()].closedEarly = true; }

void HtmlTreeBuilder::Text(std::string_view text) {
    if (text.empty()) return;
    std::vector<HtmlTree::Node>& nodes = Nodes();
    auto at = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back({at + 1, Store(text), static_cast<std::uint32_t>(text.size()), HtmlTree::NodeType::Text,
                     HtmlTag::Other});
}

// Whatever was appended since Open lies inside the element, so the list's present size is one past
// its last descendant.
void HtmlTreeBuilder::Close() {
    std::vector<HtmlTree::Node>& nodes = Nodes();
    nodes[open_.back()].end = static_cast<std::uint32_t>(nodes.size());
    open_.pop_back();
}

namespace {
// Stands in a node list for a fragment linked there: first holds the
// fragment's id. Never left in a finished tree.
constexpr auto kLink = static_cast<HtmlTree::NodeType>(2);
}  // namespace

HtmlTreeBuilder::HtmlTreeBuilder(std::size_t pageBytes, std::vector<HtmlTree::Node>& storage)
    : fragmentNodes_(std::move(storage)), storage_(&storage) {
    // A page's texts and attribute values are at most about as long as the
    // page, a node takes at least 3 bytes of it ("<p>", or text between tags)
    // and an attribute at least 2 (" a").
    // Beyond 8 M of either (huge pages), the lists grow as they are filled.
    constexpr std::size_t kMaxReserved = 8u << 20;
    // The caller's list is taken over for its capacity only; Finish hands it back, so storage must
    // live until then. A page of 3000 bytes reserves 1016 nodes, 1516 attributes and 3016
    // characters.
    fragmentNodes_.clear();
    fragmentNodes_.reserve(std::min(pageBytes / 3 + 16, kMaxReserved));
    tree_.attributes.reserve(std::min(pageBytes / 2 + 16, kMaxReserved));
    tree_.chars.reserve(std::min(pageBytes + 16, 16 * kMaxReserved));
    tree_.nodes.reserve(64);
}

// The id is the index in fragments_, and the range stays empty until EndFragment sets its end.
// EndFragment closes the latest fragment, so one must end before the next begins.
std::uint32_t HtmlTreeBuilder::BeginFragment() {
    building_ = true;
    auto at = static_cast<std::uint32_t>(fragmentNodes_.size());
    fragments_.push_back({at, at});
    return static_cast<std::uint32_t>(fragments_.size() - 1);
}

void HtmlTreeBuilder::EndFragment() {
    fragments_.back().second = static_cast<std::uint32_t>(fragmentNodes_.size());
    building_ = false;
}

// Only the id is stored, and the fragment's range is looked up in Expand.
void HtmlTreeBuilder::Link(std::uint32_t fragment) {
    std::vector<HtmlTree::Node>& nodes = Nodes();
    auto at = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back({at + 1, fragment, 0, kLink, HtmlTag::Other});
}

// Ends must be worked out anew, because a link takes one place in its list but stands for a whole
// fragment. An element at 0 with end 2 that holds a link to a three-node fragment is copied to 0,
// the fragment to 1..3, and its end becomes 4. The explicit stack keeps deeply linked fragments
// off the call stack.
std::vector<HtmlTree::Node> HtmlTreeBuilder::Expand() {
    std::vector<HtmlTree::Node> out;
    out.reserve(tree_.nodes.size() + fragmentNodes_.size());
    // The node lists being copied, innermost last: the tree's, then each
    // fragment being linked in. Ends are positions within a node's own list.
    struct Span {
        const std::vector<HtmlTree::Node>* nodes;
        std::uint32_t at, end;
    };
    // Elements copied but not yet ended: where each ends in its own list,
    // which list (depth in spans) and where it went in out.
    struct Pending {
        std::uint32_t end;
        std::size_t depth;
        std::uint32_t out;
    };
    std::vector<Span> spans{{&tree_.nodes, 0, static_cast<std::uint32_t>(tree_.nodes.size())}};
    std::vector<Pending> pending;
    auto endPending = [&](std::size_t depth, std::uint32_t at) {
        // Positions of different lists cannot be compared, so an element waits until the walk is
        // back at the depth it was copied from.
        while (!pending.empty() && pending.back().depth == depth && pending.back().end <= at) {
            out[pending.back().out].end = static_cast<std::uint32_t>(out.size());
            pending.pop_back();
        }
    };
    while (!spans.empty()) {
        Span& span = spans.back();
        const std::size_t depth = spans.size();
        // This comes before the span is popped, so that elements ending exactly at the end of
        // their list are still closed.
        endPending(depth, span.at);
        if (span.at == span.end) {
            spans.pop_back();
            continue;
        }
        // The position moves on before a link is followed, so the walk resumes after it. The push
        // below may move the spans, which makes the span reference unusable from then on.
        HtmlTree::Node node = (*span.nodes)[span.at++];
        if (node.type == kLink) {
            const auto& [begin, end] = fragments_[node.first];
            spans.push_back({&fragmentNodes_, begin, end});
            continue;
        }
        auto at = static_cast<std::uint32_t>(out.size());
        // An element without children needs no entry, as the end set on the next line is already
        // right.
        if (node.type == HtmlTree::NodeType::Element && node.end > span.at) pending.push_back({node.end, depth, at});
        node.end = at + 1;
        out.push_back(node);
    }
    return out;
}

HtmlTree HtmlTreeBuilder::Finish() {
    while (!open_.empty()) Close();
    // Fragments are only made to be linked in.
    if (!fragments_.empty()) tree_.nodes = Expand();
    // Clearing keeps the capacity, which goes back to the caller's list for the next page. The
    // fragments must be expanded by now, and the builder's tree is moved out below.
    fragmentNodes_.clear();
    if (storage_) *storage_ = std::move(fragmentNodes_);
    fragmentNodes_ = {};
    fragments_ = {};
    return std::move(tree_);
}

// The result views either utf8 or storage, so both must outlive its use.
std::string_view ParserInput(std::string_view utf8, std::string& storage) {
    auto p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    // Most pages need no change: find the first character that needs one, if any.
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if ((b >= 0x20 && b < 0x7F) || b == '\n' || b == '\t') {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp = ReadChar(p, n, i, len);
        // A form feed, a NUL or a valid multibyte character leaves the quick path above but needs
        // no change, so the scan goes on past it.
        if (cp == kInvalid || cp == '\r' || ReadsAsReplacement(cp)) break;
        i += len;
    }
    if (i == n) {
        if (!MyHtmlMisreads(utf8)) return utf8;
        storage = MendForMyHtml(utf8);
        return storage;
    }

    // Everything before i was found to need no change and is copied in one piece.
    storage.assign(utf8.data(), i);
    while (i < n) {
        std::size_t len;
        std::uint32_t cp = ReadChar(p, n, i, len);
        if (cp == '\r') {
            storage += '\n';
            // CR LF counts as one line end: "a\r\nb" becomes "a\nb", and a CR alone also becomes
            // LF.
            if (i + 1 < n && p[i + 1] == '\n') ++len;
        } else if (cp == kInvalid || ReadsAsReplacement(cp)) {
            storage += "\xEF\xBF\xBD";  // U+FFFD
        } else {
            storage.append(utf8.data() + i, len);
        }
        i += len;
    }
    // The check runs on the rewritten text, since that is what the parser will read.
    if (MyHtmlMisreads(storage)) storage = MendForMyHtml(storage);
    return storage;
}

}  // namespace tessellan
