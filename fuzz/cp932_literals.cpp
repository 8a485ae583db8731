// Copies a C++ source file, rewriting every non-ASCII character inside a plain
// narrow string or character literal as the octal escapes of its code page 932
// bytes. The fuzz build uses clang, which has no code page 932 execution
// charset; the rewritten sources give clang exactly the bytes g++ produces with
// -fexec-charset=CP932. Comments and u8/u/U/L literals are copied unchanged.
//
// usage: cp932_literals IN OUT
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The cast is needed because isalnum is undefined for negative values, which the bytes of
// non-ASCII text become where char is signed.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier directly before position pos ("" when none).
std::string PrefixBefore(const std::string& s, std::size_t pos) {
    // Walks back from the quote: for u8"x" it yields u8, and for return"x" the word return, which
    // the caller's prefix list treats as plain.
    std::size_t b = pos;
    while (b > 0 && IsIdentChar(s[b - 1])) --b;
    return s.substr(b, pos - b);
}

// Fails when iconv lacks the charset or a character has no code page 932 form, and out is then
// left as it was.
bool ToCp932(const std::string& utf8, std::string& out) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string buf(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* o = &buf[0];
    std::size_t outLeft = buf.size();
    std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return false;
    // iconv counts outLeft down as it writes, so the difference is the number of bytes produced.
    out.assign(buf.data(), buf.size() - outLeft);
    return true;
}

// Exactly three digits, the most an octal escape can take, so a digit following in the literal is
// not drawn into it: 0x83 becomes \203.
std::string Octal(unsigned char c) {
    char b[8];
    std::snprintf(b, sizeof b, "\\%03o", c);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: cp932_literals IN OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    std::string out;
    out.reserve(s.size() * 2);

    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        char c = s[i];
        // Comments are skipped whole so that an apostrophe or quote inside one does not open a
        // literal.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            std::size_t e = s.find('\n', i);
            if (e == std::string::npos) e = n;
            out.append(s, i, e - i);
            i = e;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            e = e == std::string::npos ? n : e + 2;
            out.append(s, i, e - i);
            i = e;
        } else if (c == '"' || c == '\'') {
            std::string prefix = PrefixBefore(s, i);
            bool raw = !prefix.empty() && prefix.back() == 'R';
            bool plain = prefix.empty() || !(prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L" ||
                                              prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR");
            // In 1'000 the text before the apostrophe is 1, so no character literal starts here.
            if (c == '\'' && !prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix[0]))) {
                out += c;  // digit separator
                ++i;
                continue;
            }
            if (raw && c == '"') {
                std::size_t open = s.find('(', i);
                // For R"x(...)x" this builds )x" as the end mark; quotes and backslashes inside
                // the raw text mean nothing.
                std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
                std::size_t e = s.find(close, open);
                e = e == std::string::npos ? n : e + close.size();
                // Escapes are not interpreted in a raw literal, so octal would change the text.
                // The exit comes before OUT is opened.
                if (plain && prefix == "R") {
                    for (std::size_t k = i; k < e; ++k)
                        if (static_cast<unsigned char>(s[k]) >= 0x80) {
                            std::cerr << argv[1] << ": non-ASCII raw literal not supported\n";
                            return 1;
                        }
                }
                out.append(s, i, e - i);
                i = e;
                continue;
            }
            out += c;
            ++i;
            while (i < n && s[i] != c && s[i] != '\n') {
                // The backslash and its next character are copied as a pair, so \" does not end
                // the literal.
                if (s[i] == '\\' && i + 1 < n) {
                    out.append(s, i, 2);
                    i += 2;
                    continue;
                }
                if (plain && static_cast<unsigned char>(s[i]) >= 0x80) {
                    // Takes the whole run of high bytes, so no UTF-8 sequence is split before
                    // conversion.
                    std::size_t e = i;
                    while (e < n && static_cast<unsigned char>(s[e]) >= 0x80) ++e;
                    std::string bytes;
                    if (!ToCp932(s.substr(i, e - i), bytes)) {
                        std::cerr << argv[1] << ": text not convertible to code page 932\n";
                        return 1;
                    }
                    // Trail bytes below 0x80 are escaped too: 表 is 0x95 0x5C and becomes \225\134,
                    // where a bare 0x5C would read as a backslash.
                    for (unsigned char b : bytes) out += Octal(b);
                    i = e;
                    continue;
                }
                out += s[i++];
            }
            if (i < n) out += s[i++];
        } else {
            out += c;
            ++i;
        }
    }

    std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
    o << out;
    // Closing flushes the buffer, so the check after it also catches a write that fails late.
    o.close();
    if (!o) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
