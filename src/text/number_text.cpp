// Numbers as racing pages write them, read as the ASCII number they mean.
#include "text/number_text.h"

#include <vector>

#include "text/cp932.h"

namespace tessellan {

namespace {

// The ASCII form of a full-width character of a number; 0 for any other.
char AsciiOf(std::string_view c) {
    static const std::string_view kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int d = 0; d < 10; ++d)
        if (c == kDigits[d]) return static_cast<char>('0' + d);
    if (c == "．") return '.';
    if (c == "－") return '-';  // code page 932 writes the minus sign "−" with the same character
    if (c == "，") return ',';
    return 0;
}

}  // namespace

std::string AsciiNumberText(std::string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string_view c = CharAt(text, pos);
        const char a = c.size() == 2 ? AsciiOf(c) : 0;
        if (a) ascii += a;
        else ascii.append(c);
        pos += c.size();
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
