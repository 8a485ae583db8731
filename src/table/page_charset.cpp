/*
 * Works out which charset a page's bytes are in and turns them into UTF-8. A byte order mark is
 * looked at first, then the server's label, then a meta tag, then uchardet's guess. Labels are
 * first folded to one converter name each, so later steps can compare charsets as plain strings. A
 * declared charset other than UTF-8 or the server's UTF-16 is tested by decoding the whole page,
 * and a clean result is handed on to the decoding entry point instead of being computed twice.
 * Decoding goes through iconv, except for CP932, which has its own tables.
 */
#include "table/page_charset.h"

#include <uchardet/uchardet.h>

#include <cerrno>
#include <vector>
#include <iconv.h>

#include "text/ascii.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

// Serves both as iconv's target and as the name the detection returns, so comparing a charset with
// it is enough to tell that no conversion is needed.
const char kUtf8[] = "UTF-8";
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The bound on pos comes first because substr throws when pos lies beyond the end; pos equal to
// the size is allowed and gives an empty rest.
bool StartsWithNoCase(std::string_view s, std::size_t pos, std::string_view word) {
    return pos <= s.size() && tessellan::StartsWithNoCase(s.substr(pos), word);
}

bool IsAsciiOnly(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    auto p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        // Bounds for the second byte only; later bytes always take 80 to BF. E0 80 80 would be an
        // overlong form, ED A0 80 the surrogate U+D800, and F4 90 80 80 would be U+110000, so
        // these lead bytes narrow the range.
        unsigned char lo = 0x80, hi = 0xBF;
        // C0 and C1 are left out since they could only spell characters below 0x80 in two bytes.
        if (b >= 0xC2 && b <= 0xDF) len = 2;
        else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input counts as invalid; this check also keeps the
        // reads below within bounds.
        if (i + len > n) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

// Converts bytes in charset to UTF-8; an undecodable byte becomes U+FFFD.
// clean tells whether every byte decoded. False when the converter is unknown.
bool ConvertToUtf8(std::string_view bytes, const std::string& charset, std::string& out, bool& clean) {
    if (charset == "CP932") {
        // The result of this branch is replaced, not appended to, just as the iconv branch clears
        // out before it starts.
        clean = Cp932PageToUtf8(bytes, out);
        return true;
    }
    iconv_t cd = iconv_open(kUtf8, charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    clean = true;
    out.clear();
    out.reserve(bytes.size() + bytes.size() / 2);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buf[16384];
    while (inLeft > 0) {
        char* o = buf;
        std::size_t oLeft = sizeof buf;
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // What was converted is kept before the result is examined: on an error or a full buffer
        // iconv has still written the good characters before the stop and moved in and inLeft past
        // them.
        out.append(buf, static_cast<std::size_t>(o - buf));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or a truncated sequence at the end: one byte is lost.
            clean = false;
            out += kReplacement;
            ++in;
            --inLeft;
            // Returns the converter to its initial state. In a charset with shift states such as
            // ISO-2022-JP, the bytes after a bad one are therefore read as ASCII until the next
            // escape sequence.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* o = buf;
    std::size_t oLeft = sizeof buf;
    // A null input asks the converter for anything it still holds back, so this must come after
    // the loop and before iconv_close.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, static_cast<std::size_t>(o - buf));
    iconv_close(cd);
    return true;
}

// UTF-8 with every invalid sequence as U+FFFD.
std::string RepairUtf8(std::string_view s) {
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    bool clean = true;
    // Converting UTF-8 to UTF-8 makes iconv stop at each bad spot, and one byte is replaced per
    // stop. The bytes E3 81 41 thus give two U+FFFD and then A, because 81 is read afresh and
    // cannot start a character.
    if (ConvertToUtf8(s, kUtf8, out, clean)) return out;
    return std::string(s);
}

std::string DetectWithUchardet(std::string_view bytes) {
    uchardet_t ud = uchardet_new();
    std::string result;
    if (uchardet_handle_data(ud, bytes.data(), bytes.size()) == 0) {
        // The detector settles on an answer only once told that the data has ended, so this
        // precedes asking for the name. The name is copied into result before the detector is
        // deleted.
        uchardet_data_end(ud);
        const char* name = uchardet_get_charset(ud);
        if (name) result = name;
    }
    uchardet_delete(ud);
    // The detector's spelling goes through the same aliases as a page's label, so its SHIFT_JIS
    // becomes CP932 and can be compared with a declared charset. A name the converter does not
    // know becomes empty, as if nothing had been detected.
    return CharsetFromLabel(result);
}

// Reads one attribute of a tag at pos as browsers do before parsing.
// Returns false when the tag ends (at '>') or the bytes run out.
bool GetAttribute(std::string_view s, std::size_t& pos, std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (pos < s.size() && (IsSpace(s[pos]) || s[pos] == '/')) ++pos;
    if (pos >= s.size() || s[pos] == '>') return false;
    for (;; ++pos) {
        if (pos >= s.size()) return false;
        char c = s[pos];
        // An equals sign with no name before it is taken as the first character of the name.
        if (c == '=' && !name.empty()) {
            ++pos;
            break;
        }
        if (IsSpace(c)) {
            while (pos < s.size() && IsSpace(s[pos])) ++pos;
            if (pos >= s.size()) return false;
            // In a tag like <meta foo charset=x>, foo has no value: the byte after the blanks is
            // not an equals sign, so pos stays on the c for the next call.
            if (s[pos] != '=') return true;
            ++pos;
            break;
        }
        // The slash or bracket is left unread; a bracket makes the next call return false.
        if (c == '/' || c == '>') return true;
        name += AsciiLower(c);
    }
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
    if (pos >= s.size()) return false;
    char c = s[pos];
    if (c == '"' || c == '\'') {
        char quote = c;
        for (++pos; pos < s.size(); ++pos) {
            if (s[pos] == quote) {
                ++pos;
                return true;
            }
            value += AsciiLower(s[pos]);
        }
        return false;
    }
    if (c == '>') return true;
    for (; pos < s.size(); ++pos) {
        if (IsSpace(s[pos]) || s[pos] == '>') return true;
        value += AsciiLower(s[pos]);
    }
    return false;
}

// The charset named in a content attribute such as "text/html; charset=EUC-JP".
std::string CharsetFromContent(std::string_view s) {
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = std::string_view::npos;
        for (std::size_t i = pos; i + 7 <= s.size(); ++i)
            if (StartsWithNoCase(s, i, "charset")) {
                hit = i;
                break;
            }
        if (hit == std::string_view::npos) return "";
        pos = hit + 7;
        while (pos < s.size() && IsSpace(s[pos])) ++pos;
        // The word alone is not enough, so the search resumes after it: "charset charset=euc-jp"
        // passes over the first hit and gives euc-jp from the second.
        if (pos >= s.size() || s[pos] != '=') continue;
        ++pos;
        while (pos < s.size() && IsSpace(s[pos])) ++pos;
        if (pos >= s.size()) return "";
        if (s[pos] == '"' || s[pos] == '\'') {
            std::size_t close = s.find(s[pos], pos + 1);
            // An opening quote without its partner voids the value rather than running to the end.
            if (close == std::string_view::npos) return "";
            return std::string(s.substr(pos + 1, close - pos - 1));
        }
        std::size_t stop = pos;
        while (stop < s.size() && !IsSpace(s[stop]) && s[stop] != ';') ++stop;
        return std::string(s.substr(pos, stop - pos));
    }
}

}  // namespace

std::string CharsetFromLabel(std::string_view label) {
    while (!label.empty() && IsSpace(label.front())) label.remove_prefix(1);
    while (!label.empty() && IsSpace(label.back())) label.remove_suffix(1);
    std::string l;
    for (char c : label) l += AsciiLower(c);
    // An empty label must not reach iconv_open, which may take an empty name to mean the locale's
    // charset.
    if (l.empty()) return "";
    struct Alias {
        const char* label;
        const char* name;
    };
    // The names on the right are matched exactly elsewhere: CP932 selects the table decoder in
    // ConvertToUtf8, and CharsetLabel turns CP932, EUC-JP-MS and CP1252 back into labels.
    static const Alias kAliases[] = {
        {"shift_jis", "CP932"}, {"shift-jis", "CP932"}, {"sjis", "CP932"}, {"x-sjis", "CP932"},
        {"windows-31j", "CP932"}, {"cp932", "CP932"}, {"ms932", "CP932"}, {"ms_kanji", "CP932"},
        {"csshiftjis", "CP932"}, {"x-ms-cp932", "CP932"}, {"csWindows31J", "CP932"},
        {"euc-jp", "EUC-JP-MS"}, {"euc-jp-ms", "EUC-JP-MS"}, {"x-euc-jp", "EUC-JP-MS"}, {"eucjp", "EUC-JP-MS"},
        {"cseucpkdfmtjapanese", "EUC-JP-MS"},
        {"iso-2022-jp", "ISO-2022-JP"}, {"csiso2022jp", "ISO-2022-JP"},
        {"utf-8", kUtf8}, {"utf8", kUtf8}, {"unicode-1-1-utf-8", kUtf8}, {"ascii", kUtf8},
        // A page declaring UTF-16 in its own bytes cannot be UTF-16 (browsers read UTF-8).
        {"utf-16", kUtf8}, {"utf-16le", kUtf8}, {"utf-16be", kUtf8},
        {"us-ascii", "CP1252"}, {"iso-8859-1", "CP1252"}, {"latin1", "CP1252"},
        {"x-user-defined", "CP1252"}, {"windows-1252", "CP1252"},
    };
    for (const auto& a : kAliases) {
        std::string al;
        // Table entries are folded too, since one of them is written with capitals and would
        // otherwise never equal the folded label.
        for (const char* p = a.label; *p; ++p) al += AsciiLower(*p);
        if (l == al) return a.name;
    }
    // Any other label the converter knows stands for itself.
    iconv_t cd = iconv_open(kUtf8, l.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    iconv_close(cd);
    return l;
}

std::string PrescanMetaCharset(std::string_view bytes) {
    std::string_view s = bytes.substr(0, 1024);
    std::string name, value;
    // Each branch leaves pos on the last byte it consumed, usually a closing bracket, and the
    // loop's increment steps past it.
    for (std::size_t pos = 0; pos < s.size(); ++pos) {
        if (s.compare(pos, 4, "<!--") == 0) {
            // Ends at the first '>' preceded by "--" (which may overlap "<!--").
            std::size_t end = pos + 2;
            while (end < s.size() && !(s[end] == '>' && s[end - 1] == '-' && s[end - 2] == '-')) ++end;
            pos = end;
            continue;
        }
        // The byte after the word must be a blank or a slash, so <metadata> is not taken for a
        // meta tag and falls to the general tag branch below.
        if (StartsWithNoCase(s, pos, "<meta") && pos + 5 < s.size() && (IsSpace(s[pos + 5]) || s[pos + 5] == '/')) {
            pos += 5;
            bool gotPragma = false;
            // Becomes 1 when the charset came from a content attribute, which counts only beside
            // http-equiv="content-type", and 0 when it came from a charset attribute, which stands
            // alone. The decision waits until the whole tag is read because attributes may come in
            // any order.
            int needPragma = -1;  // unknown
            std::string charset;
            bool charsetFailed = false;
            std::vector<std::string> names;
            while (GetAttribute(s, pos, name, value)) {
                bool dup = false;
                for (const auto& n : names) dup = dup || n == name;
                // The first of several attributes with the same name wins.
                if (dup) continue;
                names.push_back(name);
                if (name == "http-equiv") {
                    if (value == "content-type") gotPragma = true;
                } else if (name == "content") {
                    // A charset attribute already seen takes precedence, even one with an unknown
                    // label: charsetFailed keeps content from filling the gap. In the opposite
                    // order the charset attribute overwrites what content gave.
                    if (charset.empty() && !charsetFailed) {
                        std::string label = CharsetFromContent(value);
                        if (!label.empty()) {
                            charset = CharsetFromLabel(label);
                            charsetFailed = charset.empty();
                            needPragma = 1;
                        }
                    }
                } else if (name == "charset") {
                    charset = CharsetFromLabel(value);
                    charsetFailed = charset.empty();
                    needPragma = 0;
                }
            }
            // A tag that settles nothing does not end the search; a later meta tag may still name
            // the charset.
            if (needPragma == -1 || (needPragma == 1 && !gotPragma) || charset.empty()) continue;
            return charset;
        }
        if (s[pos] == '<' && pos + 1 < s.size() &&
            (IsAsciiAlpha(s[pos + 1]) ||
             (s[pos + 1] == '/' && pos + 2 < s.size() && IsAsciiAlpha(s[pos + 2])))) {
            while (pos < s.size() && !IsSpace(s[pos]) && s[pos] != '>') ++pos;
            // The attributes are read only to be skipped, so that a bracket or the text of a meta
            // tag inside a quoted value is not mistaken for markup.
            while (GetAttribute(s, pos, name, value)) {
            }
            continue;
        }
        if (s.compare(pos, 2, "<!") == 0 || s.compare(pos, 2, "</") == 0 || s.compare(pos, 2, "<?") == 0) {
            std::size_t end = s.find('>', pos + 2);
            if (end == std::string_view::npos) break;
            pos = end;
        }
    }
    return "";
}

std::string CharsetFromContentType(std::string_view contentType) { return CharsetFromContent(contentType); }

namespace {

// "UTF-16LE" or "UTF-16BE" for a label naming UTF-16 (plain "utf-16" is
// little-endian, as browsers read it); "" for any other.
std::string TransportUtf16(std::string_view label) {
    while (!label.empty() && IsSpace(label.front())) label.remove_prefix(1);
    while (!label.empty() && IsSpace(label.back())) label.remove_suffix(1);
    const std::string l = AsciiLowerCase(label);
    for (const char* le : {"utf-16", "utf-16le", "unicode", "unicodefeff", "ucs-2", "csunicode", "iso-10646-ucs-2"})
        if (l == le) return "UTF-16LE";
    if (l == "utf-16be" || l == "unicodefffe") return "UTF-16BE";
    return "";
}

// The charset of a page. When a declaration the bytes bear out was checked by
// decoding them, *decoded receives that text and *haveDecoded is set, so the
// page need not be decoded a second time.
std::string DetectCharset(std::string_view bytes, std::string_view transportLabel, std::string* decoded,
                          bool* haveDecoded) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return kUtf8;
    if (bytes.substr(0, 2) == "\xFE\xFF") return "UTF-16BE";
    if (bytes.substr(0, 2) == "\xFF\xFE") return "UTF-16LE";
    // The charset the server names comes before the page's own declaration;
    // the server may name UTF-16, which the page itself cannot.
    std::string declared = TransportUtf16(transportLabel);
    if (!declared.empty()) {
        // Markup in UTF-16 holds a zero byte beside each ASCII character: bytes
        // without one are not UTF-16, whatever the server says.
        if (bytes.find('\0') != std::string_view::npos) return declared;
        declared.clear();
    }
    // A label that yields a name here keeps the meta tag from being read. A refused "utf-16" label
    // yields UTF-8, which is then checked against the bytes below.
    if (declared.empty()) declared = CharsetFromLabel(transportLabel);
    if (declared.empty()) declared = PrescanMetaCharset(bytes);
    if (!declared.empty()) {
        // A declaration the bytes plainly contradict gives way to what the bytes are.
        bool clean = true;
        std::string text;
        bool converted = false;
        // UTF-8 needs only a validity check, so converted stays false and the caller gets no text.
        // For other charsets the trial decoding is the check, and bytes that fail it but are valid
        // UTF-8 settle the matter without the detector.
        if (declared == kUtf8) clean = IsValidUtf8(bytes);
        else if ((converted = ConvertToUtf8(bytes, declared, text, clean)) && !clean && IsValidUtf8(bytes)) return kUtf8;
        if (clean) {
            if (converted && decoded) {
                *decoded = std::move(text);
                *haveDecoded = true;
            }
            return declared;
        }
        std::string detected = DetectWithUchardet(bytes);
        // The detector's guess replaces the declaration only if it decodes every byte. Otherwise
        // the declared charset stands, and its bad bytes become U+FFFD when the page is decoded.
        if (!detected.empty() && detected != declared && ConvertToUtf8(bytes, detected, text, clean) && clean)
            return detected;
        return declared;
    }
    // Pure ASCII reads the same in every charset we meet, except the escape
    // sequences of ISO-2022-JP.
    if (IsAsciiOnly(bytes) && bytes.find('\x1B') == std::string_view::npos) return kUtf8;
    std::string detected = DetectWithUchardet(bytes);
    if (!detected.empty()) return detected;
    // Nothing recognised the bytes: UTF-8 when they are, else the Japanese code page.
    return IsValidUtf8(bytes) ? kUtf8 : "CP932";
}

}  // namespace

std::string DetectPageCharset(std::string_view bytes) { return DetectPageCharset(bytes, std::string_view()); }

std::string DetectPageCharset(std::string_view bytes, std::string_view transportLabel) {
    return DetectCharset(bytes, transportLabel, nullptr, nullptr);
}

std::string CharsetLabel(std::string_view converterName) {
    if (converterName == "CP932") return "Shift_JIS";
    if (converterName == "EUC-JP-MS") return "EUC-JP";
    if (converterName == "CP1252") return "windows-1252";
    return std::string(converterName);
}

PageCharsetReading ReadPageCharset(std::string_view bytes) {
    // No server label takes part here. The meta tag is read again on its own because the detected
    // charset does not tell whether the page declared one; both fields hold converter names, so
    // they can be compared.
    PageCharsetReading r;
    r.charset = DetectPageCharset(bytes);
    r.declared = PrescanMetaCharset(bytes);
    r.charsetLabel = CharsetLabel(r.charset);
    r.declaredLabel = CharsetLabel(r.declared);
    return r;
}

std::string DecodePageToUtf8(std::string_view bytes) { return DecodePageToUtf8(bytes, std::string_view()); }

std::string DecodePageToUtf8(std::string_view bytes, std::string_view transportLabel) {
    std::string text;
    bool haveDecoded = false;
    std::string charset = DetectCharset(bytes, transportLabel, &text, &haveDecoded);
    // Text handed over this way needs no mark removed, since a byte order mark makes the detection
    // return before any trial decoding.
    if (haveDecoded) return text;
    if (charset == kUtf8) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        return RepairUtf8(bytes);
    }
    // The mark has to go before converting: with the byte order given in the name, iconv treats it
    // as an ordinary character and would leave U+FEFF at the start of the text.
    if ((charset == "UTF-16BE" && bytes.substr(0, 2) == "\xFE\xFF") ||
        (charset == "UTF-16LE" && bytes.substr(0, 2) == "\xFF\xFE"))
        bytes.remove_prefix(2);
    bool clean = true;
    if (ConvertToUtf8(bytes, charset, text, clean)) return text;
    // Reached when iconv cannot open the charset; the bytes are then read as UTF-8.
    return RepairUtf8(bytes);
}

}  // namespace tessellan
