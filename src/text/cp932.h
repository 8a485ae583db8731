// Code page 932 text: every text of the system is a std::string of these bytes.
// A character is one single-byte character or one double-byte character whose
// lead byte is 0x81-0x9F or 0xE0-0xFC. Scans step character by character, and
// searches never match inside a double-byte character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessellan {

inline bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length in bytes of the character starting at pos (1 or 2). A lone lead byte
// at the end of the text is one character.
inline std::size_t CharLen(std::string_view s, std::size_t pos) {
    return (IsLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size()) ? 2 : 1;
}

// ASCII digits only; full-width digits are ordinary characters.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The character of s that starts at pos.
inline std::string_view CharAt(std::string_view s, std::size_t pos) { return s.substr(pos, CharLen(s, pos)); }

// Whether a character (as CharAt gives it) is an ASCII digit.
inline bool IsDigitChar(std::string_view c) { return c.size() == 1 && IsDigit(c[0]); }

// First occurrence of needle at or after from (a character boundary) that starts
// on a character boundary; npos when none. An empty needle is found at from.
std::size_t FindText(std::string_view hay, std::string_view needle, std::size_t from = 0);
inline bool ContainsText(std::string_view hay, std::string_view needle) {
    return FindText(hay, needle) != std::string_view::npos;
}

// How many pieces the delimiter cuts text into: its occurrences (found as
// FindText finds them, one after the other) plus one; 1 for an empty delimiter.
int CountPieces(std::string_view text, std::string_view delim);

// Position of the first ASCII digit of s; npos when there is none.
std::size_t FirstDigit(std::string_view s);
inline bool HasDigit(std::string_view s) { return FirstDigit(s) != std::string_view::npos; }

// s without its ASCII digits.
std::string RemoveDigits(std::string_view s);

// s with every occurrence of needle removed (occurrences start on character
// boundaries only; an empty needle removes nothing).
std::string RemoveAll(std::string_view s, std::string_view needle);

// The text with its characters in reverse order (double-byte characters stay whole).
std::string ReverseText(std::string_view s);

// The first run of ASCII digits of s, reversed; "" when s has no digit. Applied
// to a reversed text it yields the last run of digits of the original text.
std::string ReversedDigitRun(std::string_view s);

// Decimal string-to-integer reading: leading blanks, an optional sign, digits up
// to the first other character; 0 when no digit comes. Saturates at the int range.
int IntValue(std::string_view s);

// "%d"-style reading: white space skipped, optional sign, digits. Returns false
// (and leaves out unchanged) when no number could be read. Saturates.
bool ScanInt(std::string_view s, int& out);

// printf-style formatting into a std::string ("%02d", "%04d", "%x", "%X", "%d").
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Full-width form as the Windows full-width mapping gives it for ASCII: letters,
// digits and symbols become their double-byte full-width characters, a space the
// ideographic space. Every other character is kept as it is.
std::string ToFullWidth(std::string_view s);

// Conversions at the edges. A character code page 932 lacks becomes "?", except
// U+00A0, which becomes a space. Invalid input sequences become "?".
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf16ToCp932(std::u16string_view utf16);
std::u16string Cp932ToUtf16(std::string_view cp932);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Code page 932 as a page's bytes are read: a byte that starts no character
// becomes U+FFFD and the byte after it is read afresh. out is replaced; returns
// whether every byte decoded.
bool Cp932PageToUtf8(std::string_view cp932, std::string& out);

// A code page 932 file name as a path the operating system accepts (UTF-8 here).
std::string NativePath(std::string_view cp932);

}  // namespace tessellan
