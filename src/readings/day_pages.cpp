/*
 * Gathers the pages of one race day from the links on pages already read. A link is resolved to a
 * full address or file path, kept when it differs from its page in a single part and there only in
 * digits, and queued in race order up to a bound. A caller takes a page from Next, shows it to
 * Defer, and passes the links of a page of the day to AddLinks. collected_ remembers what was
 * admitted, so no link is queued twice, while waiting_ holds what is still to be given. Pages are
 * compared as text, so links must go through ResolveLink first.
 */
#include "readings/day_pages.h"

#include <algorithm>
#include <utility>

#include "text/ascii.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

bool IsAddressText(std::string_view s) { return StartsWithNoCase(s, "http://") || StartsWithNoCase(s, "https://"); }

// An address in its parts: "scheme://authority" (lower case), the path (from
// its "/", at least "/") and the query (after "?", without it; hasQuery tells
// an empty one from none).
struct Address {
    std::string origin;
    std::string path;
    std::string query;
    bool hasQuery = false;
};

// Callers check IsAddressText first, because the search for "://" is taken to succeed. After the
// host, "/a?x=1#t" gives the path "/a" and the query "x=1".
Address SplitAddress(std::string_view s) {
    Address a;
    // find gives npos, the largest size, when nothing is found, so min then keeps the whole text;
    // the cuts below work the same way.
    s = s.substr(0, std::min(s.find('#'), s.size()));
    const std::size_t scheme = s.find("://");
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(s.find_first_of("/?", start), s.size());
    // Case carries no meaning in a scheme or host but may in a path or query, so only this part is
    // lowered.
    a.origin = AsciiLowerCase(s.substr(0, end));
    std::string_view rest = s.substr(end);
    const std::size_t q = rest.find('?');
    a.path = std::string(rest.substr(0, std::min(q, rest.size())));
    // A host with no path and the same host with "/" are one page, and must compare equal.
    if (a.path.empty()) a.path = "/";
    if (q != std::string_view::npos) {
        a.hasQuery = true;
        a.query = std::string(rest.substr(q + 1));
    }
    return a;
}

// Empty parts are kept, so "a//b" gives "a", "" and "b", and an empty text gives one empty part.
// The parts are views into s, which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find(at, start);
        parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// A path with its "." and ".." segments resolved. An absolute path stays
// under its root; a relative one keeps the ".." it cannot resolve.
std::string RemoveDotSegments(std::string_view path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> out;
    const std::vector<std::string_view> parts = Split(absolute ? path.substr(1) : path, '/');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        const bool last = i + 1 == parts.size();
        if (p == ".") {
            // A closing "." or ".." names a folder; the empty segment makes the result end in "/",
            // so "/a/b/.." becomes "/a/" and not "/a".
            if (last) out.push_back("");
        } else if (p == "..") {
            // A ".." that was kept is not a folder to step out of, so "../.." stays whole in a
            // relative path. In an absolute path a ".." at the root is dropped.
            if (!out.empty() && out.back() != "..") out.pop_back();
            else if (!absolute) out.push_back("..");
            if (last) out.push_back("");
        } else {
            out.push_back(p);
        }
    }
    std::string joined = absolute ? "/" : "";
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i) joined += '/';
        joined += out[i];
    }
    return joined;
}

// The folder part of a path, with its closing "/" ("" for a bare name).
std::string_view FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            const char c = static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            // An escaped NUL or "/" stays as written, since decoding it would end the name early
            // or add a folder level. "%41" becomes 4 * 16 + 1 = 65, "A".
            if (c != '\0' && c != '/') {
                out += c;
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Whether a link starts with a scheme ("mailto:", "javascript:", "http:").
bool HasScheme(std::string_view href) {
    // The colon must come after a letter and scheme characters only, so "a/b:c" has no scheme: the
    // "/" before the colon rules it out.
    const std::size_t colon = href.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAsciiAlpha(href[0])) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = href[i];
        if (!IsAsciiAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// href as written, with the white space a browser strips or ignores taken out.
std::string CleanHref(std::string_view href) {
    std::string out;
    // Tabs and line breaks go wherever they stand, but spaces only at the ends, so a space inside
    // a file name survives.
    for (char c : href)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    const std::size_t first = out.find_first_not_of(" \f");
    if (first == std::string::npos) return std::string();
    const std::size_t last = out.find_last_not_of(" \f");
    return out.substr(first, last - first + 1);
}

// page must be an address. The result is an address without a fragment, or "" when href has a
// scheme other than http or https.
std::string ResolveAgainstAddress(const std::string& page, const std::string& href) {
    if (HasScheme(href)) {
        if (!IsAddressText(href)) return std::string();
        const Address a = SplitAddress(href);
        return a.origin + RemoveDotSegments(a.path) + (a.hasQuery ? "?" + a.query : std::string());
    }
    const Address base = SplitAddress(page);
    std::string_view h = href;
    h = h.substr(0, std::min(h.find('#'), h.size()));
    // A link that starts with "//" brings its own host and takes only the scheme from the page.
    // With the scheme added it is a full address, so the call goes one level deep.
    if (h.substr(0, 2) == "//") {
        const std::string scheme = base.origin.substr(0, base.origin.find("://"));
        return ResolveAgainstAddress(page, scheme + ":" + std::string(h));
    }
    std::string path;
    std::string query;
    bool hasQuery = false;
    const std::size_t q = h.find('?');
    const std::string_view hpath = h.substr(0, std::min(q, h.size()));
    if (q != std::string_view::npos) {
        hasQuery = true;
        query = std::string(h.substr(q + 1));
    }
    if (hpath.empty()) {
        path = base.path;
        // A link with neither path nor query, such as "#top", means the page itself and keeps its
        // query; "?x=2" keeps the path but replaces the query.
        if (!hasQuery) {
            hasQuery = base.hasQuery;
            query = base.query;
        }
    } else if (hpath.front() == '/') {
        path = RemoveDotSegments(hpath);
    } else {
        path = RemoveDotSegments(std::string(FolderOf(base.path)) + std::string(hpath));
    }
    return base.origin + path + (hasQuery ? "?" + query : std::string());
}

std::string ResolveAgainstFile(const std::string& page, const std::string& href) {
    // href must not be empty, as front() is read here; ResolveLink returns before this for an
    // empty one.
    if (HasScheme(href) || href.front() == '/' || href.front() == '?' || href.front() == '#') return std::string();
    std::string_view h = href;
    h = h.substr(0, std::min(h.find('#'), h.size()));
    // A query names no file.
    if (h.find('?') != std::string_view::npos || h.empty()) return std::string();
    // Escapes are decoded only after the cuts at "#" and "?", so an escaped "%23" stays part of
    // the file name instead of starting a fragment.
    const std::string path = std::string(FolderOf(page)) + PercentDecoded(h);
    std::string resolved = RemoveDotSegments(path);
    // A path that climbed out of a relative folder is still that folder's
    // relative path; one that resolved to nothing is no file.
    if (resolved.empty() || resolved.back() == '/') return std::string();
    return resolved;
}

// The text with every run of digits as one "0": two texts with the same
// skeleton differ only in their digits.
std::string Skeleton(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            // One marker byte stands for a whole run whatever its length, so "race5" and "race12"
            // have the same skeleton.
            if (out.empty() || out.back() != '\x01') out += '\x01';
        } else {
            out += s[i];
        }
    }
    return out;
}

// Whether the two lists are the same but for one part differing only in its
// digits; nameOnly compares query parameters, whose names must be the same.
bool OneDiffersInDigits(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                        bool parameters) {
    if (a.size() != b.size()) return false;
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        std::string_view va = a[i], vb = b[i];
        // With parameters set, "race=01" and "race=02" differ in one value, while "race=01" and
        // "day=01" fail on the name.
        if (parameters) {
            const std::size_t ea = va.find('='), eb = vb.find('=');
            if (ea == std::string_view::npos || eb == std::string_view::npos) return false;
            if (va.substr(0, ea) != vb.substr(0, eb)) return false;
            va = va.substr(ea + 1);
            vb = vb.substr(eb + 1);
        }
        if (!HasDigit(va) || Skeleton(va) != Skeleton(vb)) return false;
        ++differing;
    }
    // Equal lists count 0 and are refused, as are lists that differ in two parts.
    return differing == 1;
}

}  // namespace

std::string ResolveLink(const std::string& page, const std::string& base, const std::string& href) {
    const std::string h = CleanHref(href);
    if (h.empty()) return std::string();
    const std::string b = CleanHref(base);
    if (IsAddressText(page)) {
        // BASE may itself be relative, so it is resolved against the page before the link is
        // resolved against it.
        const std::string against = b.empty() ? page : ResolveAgainstAddress(page, b);
        if (against.empty()) return std::string();
        return ResolveAgainstAddress(against, h);
    }
    // A saved page's BASE names its site, not its folder.
    return ResolveAgainstFile(page, h);
}

bool IsSiblingPage(const std::string& page, const std::string& other) {
    if (page == other) return false;
    const bool address = IsAddressText(page);
    if (address != IsAddressText(other)) return false;
    if (!address) return OneDiffersInDigits(Split(page, '/'), Split(other, '/'), false);
    const Address a = SplitAddress(page);
    const Address b = SplitAddress(other);
    if (a.origin != b.origin || a.hasQuery != b.hasQuery) return false;
    // With a query the number must change there and the path must be equal; a change in both is
    // another form of page.
    if (a.hasQuery) return a.path == b.path && OneDiffersInDigits(Split(a.query, '&'), Split(b.query, '&'), true);
    return OneDiffersInDigits(Split(a.path, '/'), Split(b.path, '/'), false);
}

// Numbers are compared as digit texts, so a run of any length cannot overflow. "r2" comes before
// "r10" because one digit is fewer than two, and "r02" equals "r2" until the final text
// comparison.
bool RaceOrderLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (true) {
        while (i < a.size() && !IsDigit(a[i])) ++i;
        while (j < b.size() && !IsDigit(b[j])) ++j;
        if (i == a.size() || j == b.size()) break;
        std::size_t ie = i, je = j;
        while (ie < a.size() && IsDigit(a[ie])) ++ie;
        while (je < b.size() && IsDigit(b[je])) ++je;
        // As numbers: leading zeros aside, the longer is the larger.
        std::size_t ia = i, jb = j;
        while (ia + 1 < ie && a[ia] == '0') ++ia;
        while (jb + 1 < je && b[jb] == '0') ++jb;
        const std::string_view na(a.data() + ia, ie - ia), nb(b.data() + jb, je - jb);
        if (na.size() != nb.size()) return na.size() < nb.size();
        if (na != nb) return na < nb;
        i = ie;
        j = je;
    }
    // All shared numbers are equal here; the text with no number left comes first.
    if ((i == a.size()) != (j == b.size())) return i == a.size();
    // waiting_ is ordered by this function, and a set drops equivalent entries. The text
    // comparison keeps "r02" and "r2" apart as two pages.
    return a < b;
}

RaceDate RaceDateOf(const ProjectRecord& rec) {
    return RaceDate{IntValue(rec.m_strYear), IntValue(rec.m_strMonth), IntValue(rec.m_strDay)};
}

DayPages::DayPages(std::string first, int maxPages) : first_(std::move(first)), maxPages_(std::max(1, maxPages)) {
    // Links to the first page resolve to its normal form: "./a.html" and "a.html" are one page.
    firstResolved_ = IsAddressText(first_) ? ResolveAgainstAddress(first_, first_) : RemoveDotSegments(first_);
    // The resolved form goes into collected_, where links back to this page are looked up, but the
    // page is queued as given, so Next hands the caller its own text.
    collected_.insert(firstResolved_);
    waiting_.insert(first_);
}

bool DayPages::Next(std::string& page) {
    if (waiting_.empty()) return false;
    page = *waiting_.begin();
    waiting_.erase(waiting_.begin());
    // A page that waited was counted when first given, so its second turn adds nothing.
    if (!deferred_.count(page)) ++given_;
    return true;
}

// If the day starts at race 5 and its links bring races 1 to 12, race 5 goes back into the queue;
// Next then gives 1 to 4, 5 again, and 6 onwards.
bool DayPages::Defer(const std::string& page, const PageLinks& links, const std::function<bool(RaceDate&)>& dateOf) {
    // A page waits at most once, which keeps the caller's loop from going round on the same page.
    if (deferred_.count(page)) return false;
    RaceDate date;
    if (page == first_ && !firstSeen_) {
        firstSeen_ = true;
        if (dateOf(date)) SetDay(date);
        AddLinks(page, links);
    } else {
        // Only a page whose links bring earlier pages is dated here.
        const std::string from = page == first_ ? firstResolved_ : page;
        // This is the filter of AddLinks plus the race order, tried without queueing anything, so
        // that the date is read only when it matters.
        bool earlier = false;
        for (const std::string& href : links.hrefs) {
            const std::string link = ResolveLink(from, links.base, href);
            if (!link.empty() && !collected_.count(link) && IsSiblingPage(from, link) && RaceOrderLess(link, from)) {
                earlier = true;
                break;
            }
        }
        // The order of the tests matters: dateOf runs only when an earlier page was found, and
        // IsOfDay sets the day if the first page's date could not be read.
        if (!earlier || !dateOf(date) || !IsOfDay(date)) return false;
        AddLinks(page, links);
    }
    // Checked again after AddLinks, because the bound may have kept the earlier pages out of the
    // queue.
    if (waiting_.empty() || !RaceOrderLess(*waiting_.begin(), page)) return false;
    deferred_.insert(page);
    waiting_.insert(page);
    return true;
}

// Giving the same links again, as after Defer has followed them, changes nothing: collected ones
// are skipped and leftOut_ is a set.
void DayPages::AddLinks(const std::string& page, const PageLinks& links) {
    const std::string from = page == first_ ? firstResolved_ : page;
    for (const std::string& href : links.hrefs) {
        const std::string link = ResolveLink(from, links.base, href);
        if (link.empty() || collected_.count(link) || !IsSiblingPage(from, link)) continue;
        // The bound is tested after the filter, so LeftOut counts only pages of this form. Near
        // the bound, the order of the links on the page decides which get in.
        if (Collected() >= maxPages_) {
            leftOut_.insert(link);
            continue;
        }
        collected_.insert(link);
        waiting_.insert(link);
    }
}

void DayPages::SetDay(const RaceDate& date) {
    haveDay_ = true;
    day_ = date;
}

// This is not a pure test: with no day set yet, the date given becomes the day and the answer is
// true.
bool DayPages::IsOfDay(const RaceDate& date) {
    if (!haveDay_) SetDay(date);
    return date == day_;
}

}  // namespace tessellan
