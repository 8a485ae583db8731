// Numbers as racing pages write them, read as the ASCII number they mean.
#include "text/number_text.h"

#include <vector>

#include "text/cp932.h"

namespace tessellan {

namespace {

// The digit of a full-width digit character; -1 for any other.
int FullWidthDigit(std::string_view c) {
    static const std::string_view kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int d = 0; d < 10; ++d)
        if (c == kDigits[d]) return d;
    return -1;
}

bool IsDigitOfEitherWidth(std::string_view c) { return IsDigitChar(c) || FullWidthDigit(c) >= 0; }

}  // namespace

std::string AsciiNumberText(std::string_view text) {
    // The characters, so that a sign, point or comma is read by its neighbours:
    // only next to digits is it part of a number ("－" alone is a dash).
    std::vector<std::string_view> chars;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLen(text, pos)) chars.push_back(CharAt(text, pos));
    auto digitAt = [&](std::size_t i) { return i < chars.size() && IsDigitOfEitherWidth(chars[i]); };
    std::string ascii;
    ascii.reserve(text.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string_view c = chars[i];
        const bool before = i > 0 && digitAt(i - 1);
        const bool after = digitAt(i + 1);
        if (const int d = FullWidthDigit(c); d >= 0) ascii += static_cast<char>('0' + d);
        // code page 932 writes the minus sign "−" with this character too
        else if (c == "－" && (after || (i + 1 < chars.size() && chars[i + 1] == "．" && digitAt(i + 2)))) ascii += '-';
        else if (c == "．" && (before || after)) ascii += '.';
        else if (c == "，" && before && after) ascii += ',';
        else ascii.append(c);
    }

    // Runs of digit groups joined by single commas; a run that is a number
    // with thousands separators loses its commas. (No second byte of a
    // double-byte character is a digit or a comma.)
    std::string out;
    out.reserve(ascii.size());
    for (std::size_t i = 0; i < ascii.size();) {
        if (!IsDigit(ascii[i])) {
            const std::size_t n = CharLen(ascii, i);
            out.append(ascii, i, n);
            i += n;
            continue;
        }
        std::vector<std::size_t> groups;
        std::size_t j = i;
        for (;;) {
            std::size_t k = j;
            while (k < ascii.size() && IsDigit(ascii[k])) ++k;
            groups.push_back(k - j);
            j = k;
            if (j + 1 < ascii.size() && ascii[j] == ',' && IsDigit(ascii[j + 1])) {
                ++j;
                continue;
            }
            break;
        }
        // A run right after a decimal point is a fraction, never grouped.
        bool thousands = groups.size() >= 2 && groups[0] <= 3 && !(i > 0 && ascii[i - 1] == '.');
        for (std::size_t g = 1; g < groups.size() && thousands; ++g) thousands = groups[g] == 3;
        for (std::size_t k = i; k < j; ++k)
            if (!thousands || ascii[k] != ',') out += ascii[k];
        i = j;
    }
    return out;
}

}  // namespace tessellan
