#include "text/cp932.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/cp932_tables.h"

namespace tessellan {

std::size_t FindText(std::string_view hay, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
    std::size_t pos = from;
    while (pos < hay.size()) {
        std::size_t hit = hay.find(needle, pos);
        if (hit == std::string_view::npos) return hit;
        // Step over whole characters up to the hit; when the hit falls inside a
        // double-byte character, resume from the character after it.
        while (pos < hit) pos += CharLen(hay, pos);
        if (pos == hit) return hit;
    }
    return std::string_view::npos;
}

int CountPieces(std::string_view text, std::string_view delim) {
    if (delim.empty()) return 1;
    int pieces = 1;
    for (std::size_t at = FindText(text, delim); at != std::string_view::npos; at = FindText(text, delim, at + delim.size()))
        ++pieces;
    return pieces;
}

std::size_t FirstDigit(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size(); pos += CharLen(s, pos))
        if (IsDigit(s[pos])) return pos;
    return std::string_view::npos;
}

std::string RemoveDigits(std::string_view s) {
    std::string out;
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t n = CharLen(s, pos);
        if (!(n == 1 && IsDigit(s[pos]))) out.append(s.data() + pos, n);
        pos += n;
    }
    return out;
}

std::string RemoveAll(std::string_view s, std::string_view needle) {
    if (needle.empty()) return std::string(s);
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = FindText(s, needle, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.data() + pos, hit - pos);
        pos = hit + needle.size();
    }
    out.append(s.data() + pos, s.size() - pos);
    return out;
}

std::string ReverseText(std::string_view s) {
    std::string out(s.size(), '\0');
    std::size_t end = s.size();
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t n = CharLen(s, pos);
        end -= n;
        out.replace(end, n, s.substr(pos, n));
        pos += n;
    }
    return out;
}

std::string ReversedDigitRun(std::string_view s) {
    std::string run;
    bool inRun = false;
    for (std::size_t pos = 0; pos < s.size(); pos += CharLen(s, pos)) {
        if (CharLen(s, pos) == 1 && IsDigit(s[pos])) {
            run.push_back(s[pos]);
            inRun = true;
        } else if (inRun) {
            break;
        }
    }
    return std::string(run.rbegin(), run.rend());
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads [blanks][sign]digits from s; returns whether a digit was read.
bool ReadDecimal(std::string_view s, int& out) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size() || !IsDigit(s[i])) return false;
    long long value = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (s[i] - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

int IntValue(std::string_view s) {
    int value = 0;
    return ReadDecimal(s, value) ? value : 0;
}

bool ScanInt(std::string_view s, int& out) { return ReadDecimal(s, out); }

std::string Format(const char* fmt, ...) {
    char buf[64];
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string out;
    if (n < 0) {
        va_end(copy);
        return out;
    }
    if (static_cast<std::size_t>(n) < sizeof buf) {
        out.assign(buf, static_cast<std::size_t>(n));
    } else {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), fmt, copy);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    return out;
}

// ---- conversions -------------------------------------------------------------
//
// Code page 932 <-> UTF-8 by the tables the build reads off iconv's "CP932"
// converter (text/cp932_tables.h): the same characters, and the same
// replacements where a sequence is invalid, cut off or has no code.

namespace {

// Number of ASCII bytes from p on (before end), eight at a time.
std::size_t AsciiRun(const unsigned char* p, const unsigned char* end) {
    const unsigned char* q = p;
    while (end - q >= 8) {
        std::uint64_t word;
        std::memcpy(&word, q, 8);
        if (word & 0x8080808080808080ull) break;
        q += 8;
    }
    while (q < end && *q < 0x80) ++q;
    return static_cast<std::size_t>(q - p);
}

// Writes the BMP code point c as UTF-8 at w; returns the end.
char* PutUtf8(char* w, std::uint32_t c) {
    if (c < 0x80) {
        *w++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *w++ = static_cast<char>(0xC0 | (c >> 6));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *w++ = static_cast<char>(0xE0 | (c >> 12));
        *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return w;
}

// Appends to a string through a buffer on the stack, so that writing a
// character is a store or two rather than a call; long ASCII runs go straight
// to the string. Flush() before the string is used.
class Appender {
public:
    explicit Appender(std::string& out) : out_(out) {}
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    // Where the next character goes: room for at least four bytes.
    char* Next() {
        if (buf_ + sizeof buf_ - w_ < 4) Flush();
        return w_;
    }
    // The next character ends at end (returned by Next, plus what was written).
    void Wrote(char* end) { w_ = end; }

    // Copies the run of ASCII bytes at p; returns where it ends.
    const unsigned char* CopyAscii(const unsigned char* p, const unsigned char* end) {
        const std::size_t n = AsciiRun(p, end);
        if (n <= static_cast<std::size_t>(buf_ + sizeof buf_ - w_)) {
            std::memcpy(w_, p, n);
            w_ += n;
        } else {
            Flush();
            out_.append(reinterpret_cast<const char*>(p), n);
        }
        return p + n;
    }

    void Flush() {
        out_.append(buf_, static_cast<std::size_t>(w_ - buf_));
        w_ = buf_;
    }

private:
    std::string& out_;
    char buf_[4096];
    char* w_ = buf_;
};

// Appends cp932 decoded to UTF-8 to out; returns whether every byte decoded.
// A sequence that decodes to no character (an invalid byte, a pair that is
// none, a lead byte at the end) becomes "?" standing for the whole character
// (both bytes of a pair), or with perByte U+FFFD standing for its first byte
// only, the next byte being read afresh.
bool DecodeCp932(std::string_view cp932, std::string& out, bool perByte) {
    using namespace cp932;
    auto p = reinterpret_cast<const unsigned char*>(cp932.data());
    const auto end = p + cp932.size();
    out.reserve(out.size() + cp932.size() + cp932.size() / 2);
    Appender app(out);
    bool clean = true;
    while (p < end) {
        p = app.CopyAscii(p, end);
        if (p == end) break;
        std::uint32_t c = kDecodeSingle[*p];
        std::size_t len = 1;
        if (c == kLead && end - p >= 2) {
            c = kDecodePair[kDecodeLeadRow[*p] * 256u + p[1]];
            len = 2;
        }
        char* w = app.Next();
        if (c < kLead) {
            app.Wrote(PutUtf8(w, c));
            p += len;
            continue;
        }
        clean = false;
        if (perByte) {
            std::memcpy(w, "\xEF\xBF\xBD", 3);
            app.Wrote(w + 3);
            ++p;
        } else {
            *w = '?';
            app.Wrote(w + 1);
            p += CharLen(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)), 0);
        }
    }
    app.Flush();
    return clean;
}

// Length of the UTF-8 sequence starting at p (at least 1, at most left).
std::size_t Utf8SeqLen(const unsigned char* p, std::size_t left) {
    std::size_t n = 1;
    if (p[0] >= 0xF0) n = 4;
    else if (p[0] >= 0xE0) n = 3;
    else if (p[0] >= 0xC0) n = 2;
    if (n > left) n = left;
    for (std::size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return i;
    return n;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
    using namespace cp932;
    auto p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto end = p + utf8.size();
    std::string out;
    out.reserve(utf8.size());  // no character gives more bytes than it has
    Appender app(out);
    while (p < end) {
        p = app.CopyAscii(p, end);
        if (p == end) break;
        // A well-formed sequence (no overlong form, no surrogate, nothing
        // beyond U+10FFFF) is a character that may have a code; nothing else has.
        const std::size_t left = static_cast<std::size_t>(end - p);
        const unsigned char b = p[0];
        std::uint32_t c = 0;
        std::size_t len = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            if (left >= 2 && IsContinuation(p[1])) {
                c = (b & 0x1Fu) << 6 | (p[1] & 0x3Fu);
                len = 2;
            }
        } else if (b >= 0xE0 && b <= 0xEF) {
            const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
            if (left >= 3 && p[1] >= lo && p[1] <= hi && IsContinuation(p[2])) {
                c = (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
                len = 3;
            }
        } else if (b >= 0xF0 && b <= 0xF4) {
            const unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
            if (left >= 4 && p[1] >= lo && p[1] <= hi && IsContinuation(p[2]) && IsContinuation(p[3])) {
                c = (b & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
                len = 4;
            }
        }
        const std::uint16_t code = len ? kEncode[kEncodePage[c >> 8] * 256u + (c & 0xFF)] : kInvalid;
        if (code == kDropped) {
            p += len;
            continue;
        }
        char* w = app.Next();
        if (code != kInvalid) {
            if (code > 0xFF) *w++ = static_cast<char>(code >> 8);
            *w++ = static_cast<char>(code & 0xFF);
            app.Wrote(w);
            p += len;
            continue;
        }
        // No code, or not UTF-8: one replacement for the sequence.
        *w++ = left >= 2 && p[0] == 0xC2 && p[1] == 0xA0 ? ' ' : '?';
        app.Wrote(w);
        p += Utf8SeqLen(p, left);
    }
    app.Flush();
    return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    DecodeCp932(cp932, out, false);
    return out;
}

bool Cp932PageToUtf8(std::string_view cp932, std::string& out) {
    out.clear();
    return DecodeCp932(cp932, out, true);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // unpaired surrogate
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf16ToCp932(std::u16string_view utf16) { return Utf8ToCp932(Utf16ToUtf8(utf16)); }

std::u16string Cp932ToUtf16(std::string_view cp932) {
    std::string utf8 = Cp932ToUtf8(cp932);
    std::u16string out;
    out.reserve(utf8.size());
    auto p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = Utf8SeqLen(p + i, utf8.size() - i);
        char32_t c = p[i];
        if (n == 2) c = ((p[i] & 0x1F) << 6) | (p[i + 1] & 0x3F);
        else if (n == 3) c = ((p[i] & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
        else if (n == 4)
            c = ((p[i] & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
        i += n;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string ToFullWidth(std::string_view s) {
    // Full-width forms of ASCII 0x20..0x7E in code page 932, as the platform's
    // mapping gives them (U+FF01..U+FF5E, U+3000 for the space).
    static const unsigned short kFull[95] = {
        0x8140, 0x8149, 0xFA57, 0x8194, 0x8190, 0x8193, 0x8195, 0xFA56, 0x8169, 0x816A, 0x8196, 0x817B,
        0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
        0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
        0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
        0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
        0x815F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
        0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
        0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160};
    std::string out;
    out.reserve(s.size() * 2);
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t n = CharLen(s, pos);
        unsigned char c = static_cast<unsigned char>(s[pos]);
        if (n == 1 && c >= 0x20 && c <= 0x7E) {
            unsigned short w = kFull[c - 0x20];
            out.push_back(static_cast<char>(w >> 8));
            out.push_back(static_cast<char>(w & 0xFF));
        } else {
            out.append(s.substr(pos, n));
        }
        pos += n;
    }
    return out;
}

std::string NativePath(std::string_view cp932) { return Cp932ToUtf8(cp932); }

}  // namespace tessellan
