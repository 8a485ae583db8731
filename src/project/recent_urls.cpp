/*
 * Keeps recent addresses in a vector the caller owns: loading fills it from stored slots, and
 * adding puts new text in front unless the prefix test finds an entry covering it.
 */
#include "project/recent_urls.h"

#include "text/ascii.h"
#include "text/cp932.h"

namespace tessellan {

const char* const kRecentUrlNone = "（なし）";

namespace {

// One character as a comparable code: double-byte characters as lead*256+trail,
// letters folded to one case.
unsigned FoldedChar(std::string_view s, std::size_t pos, std::size_t len) {
    if (len == 1) return static_cast<unsigned char>(AsciiLower(s[pos]));
    const unsigned char b0 = static_cast<unsigned char>(s[pos]);
    unsigned code = b0 * 256u + static_cast<unsigned char>(s[pos + 1]);
    // 0x8281 less 0x21 is 0x8260, so ａ and Ａ compare equal.
    if (code >= 0x8281 && code <= 0x829A) code -= 0x21;  // ａ..ｚ to Ａ..Ｚ
    return code;
}

}  // namespace

bool BeginsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    std::size_t t = 0, p = 0;
    while (p < prefix.size()) {
        if (t >= text.size()) return false;
        const std::size_t pl = CharLen(prefix, p);
        const std::size_t tl = CharLen(text, t);
        // Lengths must agree first, so a full-width letter never matches its ASCII form.
        if (pl != tl || FoldedChar(prefix, p, pl) != FoldedChar(text, t, tl)) return false;
        p += pl;
        t += tl;
    }
    return true;
}

std::vector<std::string> LoadRecentUrls(const std::vector<std::optional<std::string>>& stored) {
    std::vector<std::string> list;
    // The limit counts slots read, not entries kept: a skipped slot is not made up from a sixth.
    for (std::size_t i = 0; i < stored.size() && i < static_cast<std::size_t>(kRecentUrlMax); ++i)
        if (stored[i] && *stored[i] != kRecentUrlNone) list.push_back(*stored[i]);
    return list;
}

bool AddTypedUrl(std::vector<std::string>& list, const std::string& typed) {
    // Typed is the prefix here, so an address extending a listed one is still added.
    for (const auto& entry : list)
        if (BeginsWithIgnoringCase(entry, typed)) return false;
    list.insert(list.begin(), typed);
    if (list.size() > static_cast<std::size_t>(kRecentUrlMax)) list.resize(kRecentUrlMax);
    return true;
}

}  // namespace tessellan
