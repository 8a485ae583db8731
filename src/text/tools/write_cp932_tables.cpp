// Writes the code page 932 conversion tables as a C++ source file, read off
// this system's iconv "CP932" converter one character at a time, so that the
// table-driven conversions give exactly the bytes that converter gives.
//   write_cp932_tables OUTPUT.cpp
// Run by the build. It stops with a message, and writes nothing, when the
// converter behaves in a way the tables cannot express (a byte that is neither
// a character, nor invalid, nor the first byte of a pair; a character that
// gives more than two bytes; ...).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <string>
#include <vector>

#include "text/cp932_tables.h"

namespace {

using tessellan::cp932::kDropped;
using tessellan::cp932::kInvalid;
using tessellan::cp932::kLead;

[[noreturn]] void Fail(const char* what, unsigned value) {
    std::fprintf(stderr, "write_cp932_tables: %s (0x%X)\n", what, value);
    std::exit(1);
}

struct Result {
    bool ok = false;        // the whole input converted
    int error = 0;          // errno when it did not
    std::size_t used = 0;   // input bytes consumed
    std::string out;
};

Result Convert(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    Result r;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[64];
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    std::size_t n = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    r.ok = n != static_cast<std::size_t>(-1);
    r.error = r.ok ? 0 : errno;
    if (r.ok) iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    r.used = in.size() - srcLeft;
    r.out.assign(buf, static_cast<std::size_t>(dst - buf));
    return r;
}

std::string Utf8(std::uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The one BMP scalar value that UTF-8 text of one character holds (at most
// three bytes); fails on anything else.
std::uint16_t OneBmpScalar(const std::string& utf8, unsigned input) {
    auto p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::uint32_t v = 0;
    if (utf8.size() == 1 && p[0] < 0x80) v = p[0];
    else if (utf8.size() == 2 && (p[0] & 0xE0) == 0xC0) v = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    else if (utf8.size() == 3 && (p[0] & 0xF0) == 0xE0)
        v = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    else Fail("a character decodes to other than one BMP character", input);
    if (v >= kLead || Utf8(v) != utf8) Fail("a character decodes to an unexpected value", input);
    return static_cast<std::uint16_t>(v);
}

void WriteArray(std::FILE* f, const char* decl, const std::vector<std::uint16_t>& v) {
    std::fprintf(f, "%s = {", decl);
    for (std::size_t i = 0; i < v.size(); ++i)
        std::fprintf(f, "%s0x%04X,", i % 12 == 0 ? "\n    " : " ", v[i]);
    std::fprintf(f, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_cp932_tables OUTPUT.cpp\n");
        return 2;
    }
    iconv_t dec = iconv_open("UTF-8", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-8");
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1))
        Fail("iconv has no CP932 converter", 0);

    // Code page 932 -> Unicode: every byte alone, then every pair after a lead byte.
    std::vector<std::uint16_t> single(256);
    std::vector<std::uint16_t> leadRow(256, 0);
    std::vector<std::uint16_t> pairs(256, kInvalid);  // row 0: no lead byte, all invalid
    for (unsigned b = 0; b < 256; ++b) {
        Result r = Convert(dec, std::string(1, static_cast<char>(b)));
        if (r.ok && r.used == 1) single[b] = OneBmpScalar(r.out, b);
        else if (!r.ok && r.used == 0 && r.error == EILSEQ) single[b] = kInvalid;
        else if (!r.ok && r.used == 0 && r.error == EINVAL) single[b] = kLead;
        else Fail("a byte converts in an unexpected way", b);
        if (b < 0x80 && single[b] != b) Fail("an ASCII byte is not itself", b);
        if (single[b] != kLead) continue;
        leadRow[b] = static_cast<std::uint16_t>(pairs.size() / 256);
        for (unsigned t = 0; t < 256; ++t) {
            const unsigned code = b << 8 | t;
            Result p = Convert(dec, std::string{static_cast<char>(b), static_cast<char>(t)});
            if (p.ok && p.used == 2) pairs.push_back(OneBmpScalar(p.out, code));
            else if (!p.ok && p.used == 0 && p.error == EILSEQ) pairs.push_back(kInvalid);
            else Fail("a pair converts in an unexpected way", code);
        }
    }

    // Unicode -> code page 932: every scalar value; pages of 256 code points,
    // page 0 of the table holding none. Some characters the converter drops
    // without a trace (the tag characters U+E0000..U+E007F).
    std::vector<std::uint16_t> pageOf(0x1100, 0);
    std::vector<std::uint16_t> encoded(256, kInvalid);
    for (std::uint32_t hi = 0; hi < 0x1100; ++hi) {
        std::vector<std::uint16_t> page(256, kInvalid);
        bool any = false;
        for (std::uint32_t lo = 0; lo < 256; ++lo) {
            const std::uint32_t c = hi << 8 | lo;
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const std::string in = Utf8(c);
            Result r = Convert(enc, in);
            if (!r.ok && r.error == EILSEQ && r.used == 0) continue;
            if (!r.ok || r.used != in.size() || r.out.size() > 2) Fail("a character converts in an unexpected way", c);
            auto o = reinterpret_cast<const unsigned char*>(r.out.data());
            std::uint16_t v = kDropped;
            if (r.out.size() == 1) v = o[0];
            if (r.out.size() == 2) v = static_cast<std::uint16_t>(o[0] << 8 | o[1]);
            if (r.out.size() == 2 && (single[o[0]] != kLead || v >= kDropped))
                Fail("a code of two bytes starts with no lead byte", c);
            if (c < 0x80 && v != c) Fail("an ASCII character is not itself", c);
            page[lo] = v;
            any = true;
        }
        if (!any) continue;
        pageOf[hi] = static_cast<std::uint16_t>(encoded.size() / 256);
        encoded.insert(encoded.end(), page.begin(), page.end());
    }
    iconv_close(dec);
    iconv_close(enc);

    const std::string path = argv[1];
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) Fail("cannot write the output", 0);
    std::fprintf(f,
                 "// Written by write_cp932_tables from the iconv \"CP932\" converter of the build machine.\n"
                 "#include \"text/cp932_tables.h\"\n\n"
                 "namespace tessellan::cp932 {\n\n");
    WriteArray(f, "const std::uint16_t kDecodeSingle[256]", single);
    WriteArray(f, "const std::uint16_t kDecodeLeadRow[256]", leadRow);
    WriteArray(f, "const std::uint16_t kDecodePair[]", pairs);
    WriteArray(f, "const std::uint16_t kEncodePage[0x1100]", pageOf);
    WriteArray(f, "const std::uint16_t kEncode[]", encoded);
    std::fprintf(f, "}  // namespace tessellan::cp932\n");
    if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) Fail("cannot write the output", 0);
    return 0;
}
