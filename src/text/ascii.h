// ASCII letters in markup, charset labels, addresses and header names: their
// case is folded by the ASCII rules only, every other byte stays as it is.
// Header-only, so the fetch module uses it without the core.
#pragma once

#include <string>
#include <string_view>

namespace tessellan {

inline bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// s with its ASCII capitals in lower case.
inline std::string AsciiLowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

// Whether s starts with lowerWord (given in lower case), the case of s's ASCII letters ignored.
inline bool StartsWithNoCase(std::string_view s, std::string_view lowerWord) {
    if (s.size() < lowerWord.size()) return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i)
        if (AsciiLower(s[i]) != lowerWord[i]) return false;
    return true;
}

}  // namespace tessellan
