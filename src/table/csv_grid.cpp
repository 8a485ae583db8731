/*
 * Turns CSV text into grid cells and back. FillGridFromCsv walks the text once, field by field,
 * with one Finder for each of the four ways a field can end, and widens or lengthens the grid as
 * fields and records turn up. Row 0 holds generated column titles, so records begin at row 1 and
 * SaveGridToCsvText leaves row 0 out.
 */
#include "table/csv_grid.h"

#include <string_view>

#include "text/cp932.h"

namespace tessellan {

namespace {

// The first occurrence of needle at or after a position, found with the
// multibyte-aware search. The last answer is kept, so reading a long record
// field by field does not search the rest of the text again for every field.
class Finder {
public:
    Finder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

    std::size_t At(std::size_t pos) {
        // The kept answer holds if its search began at or before pos and its hit is not behind
        // pos. With a comma found at 10 from 0, At(4) returns 10 without searching and At(11)
        // searches again. A kept "none" also stays true for later positions.
        bool valid = searched_ && from_ <= pos && (found_ == std::string_view::npos || found_ >= pos);
        if (!valid) {
            from_ = pos;
            found_ = FindText(text_, needle_, pos);
            searched_ = true;
        }
        return found_;
    }

private:
    std::string_view text_;
    std::string_view needle_;
    // Needed because found_ starts as npos, which would otherwise pass for a real "none" before
    // any search.
    bool searched_ = false;
    std::size_t from_ = 0;
    std::size_t found_ = std::string_view::npos;
};

constexpr std::size_t kNone = std::string_view::npos;

}  // namespace

void FillGridFromCsv(Grid& grid, const std::string& csv) {
    const std::string_view s(csv);
    const std::size_t len = s.size();

    grid.SetRowCount(2);
    grid.SetColumnCount(1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetItemText(0, 0, "列 0");
    grid.SetItemFormat(0, 0, kDrawWordBreak);
    grid.SetColumnWidth(0, 100);

    int row = 1;
    int col = 0;
    int top = 0;
    auto store = [&](std::string_view field) {
        // Columns grow one at a time, and top is the highest so far, so a title is written once
        // per column however many records reach it.
        if (col > top) {
            grid.SetColumnCount(col + 1);
            top = col;
            grid.SetColumnWidth(col, 70);
            grid.SetItemText(0, col, Format("列 %d", col));
            grid.SetItemFormat(0, col, kDrawWordBreak);
        }
        grid.SetItemText(row, col, std::string(field));
        grid.SetItemFormat(row, col, kDrawWordBreak);
    };
    auto endRecord = [&] {
        // The next row is added at once, so a text that ends in a line feed leaves an empty last
        // row.
        ++row;
        col = 0;
        grid.SetRowCount(row + 1);
    };

    Finder quoteComma(s, "\",");
    Finder quoteLf(s, "\"\n");
    Finder comma(s, ",");
    Finder lf(s, "\n");

    std::size_t pos = 0;
    while (pos < len) {
        if (s[pos] == '"') {
            // The field ends at the nearer of quote-comma and quote-newline, so commas and line
            // feeds inside it are kept. For "a,b",c the closing quote is at 4, the field is a,b
            // and reading resumes at 6, past both bytes.
            std::size_t qc = quoteComma.At(pos + 1);
            std::size_t qn = quoteLf.At(pos + 1);
            if (qc != kNone && (qn == kNone || qc < qn)) {
                store(s.substr(pos + 1, qc - pos - 1));
                ++col;
                pos = qc + 2;
            } else if (qn != kNone) {
                store(s.substr(pos + 1, qn - pos - 1));
                endRecord();
                pos = qn + 2;
            } else {
                // Unclosed or closed by the text's last byte: the field runs to
                // the byte before the end (a lone quote gives an empty field).
                store(len - 1 > pos ? s.substr(pos + 1, len - 1 - (pos + 1)) : std::string_view());
                pos = len;
            }
        } else {
            std::size_t c = comma.At(pos);
            std::size_t n = lf.At(pos);
            if (c != kNone && (n == kNone || c < n)) {
                store(s.substr(pos, c - pos));
                ++col;
                pos = c + 1;
            } else if (n != kNone) {
                store(s.substr(pos, n - pos));
                endRecord();
                pos = n + 1;
            } else {
                store(s.substr(pos));
                pos = len;
            }
        }
    }
    grid.MarkFilled();
}

std::string SaveGridToCsvText(const GridReader& grid) {
    std::string out;
    const int rows = grid.GetRowCount();
    const int cols = grid.GetColumnCount();
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const std::string& text = grid.GetItemText(r, c);
            // Quotes keep such a cell in one piece when FillGridFromCsv reads it back: a,b is
            // written as "a,b".
            if (ContainsText(text, ",")) {
                out += '"';
                out += text;
                out += '"';
            } else {
                out += text;
            }
            out += (c + 1 < cols) ? "," : "\n";
        }
    }
    return out;
}

}  // namespace tessellan
