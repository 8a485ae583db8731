#include "table/extract.h"

#include <algorithm>
#include <vector>

#include "table/html_document.h"
#include "table/page_charset.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

// A cell gives at most this many lines; the rest of its text is dropped.
constexpr int kMaxCellLines = 20;

// A field as written to the CSV text: a text with a double quote has every
// double quote doubled and is enclosed in double quotes; a text with a comma is
// enclosed; anything else (CR and LF included) is written as it is.
void AppendField(std::string& out, const std::string& text) {
    bool quote = false;
    bool comma = false;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLen(text, pos)) {
        quote = quote || text[pos] == '"';
        comma = comma || text[pos] == ',';
    }
    if (quote) {
        out += '"';
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t n = CharLen(text, pos);
            if (n == 1 && text[pos] == '"') out += '"';
            out.append(text, pos, n);
            pos += n;
        }
        out += '"';
    } else if (comma) {
        out += '"';
        out += text;
        out += '"';
    } else {
        out += text;
    }
}

std::string ReplaceAll(const std::string& text, std::string_view from, const std::string& to) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = FindText(text, from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

class Extractor {
public:
    Extractor(const HtmlDocument& doc, const ExtractOptions& options) : doc_(doc), options_(options) {}

    std::string Run() {
        const bool extended = options_.extended;
        for (int e = 0; e < doc_.ElementCount(); ++e) {
            HtmlKind kind = doc_.Kind(e);
            if (extended && kind != HtmlKind::Cell) {
                // What a hidden element holds is not read, unless it is part of
                // the table being read, whose cells keep their places.
                if (!(tableOpen_ && e < tableEnd_) && doc_.IsHidden(e, true)) {
                    e = doc_.End(e) - 1;
                    continue;
                }
                // A cell's text holds everything inside it.
                if (e < cellEnd_ && kind != HtmlKind::Other) continue;
            }
            switch (kind) {
                case HtmlKind::Table: OnTable(e); break;
                case HtmlKind::Cell:
                    if (tableOpen_) OnCell(e);
                    break;
                case HtmlKind::List:
                    EndPendingRecord();
                    pendingLf_ = true;
                    break;
                case HtmlKind::Term:
                    if (extended) OnListItem(e);
                    break;
                case HtmlKind::ListItem: OnListItem(e); break;
                case HtmlKind::Paragraph:
                    EndPendingRecord();
                    AppendField(out_, Text(e));
                    out_ += '\n';
                    writtenEnd_ = std::max(writtenEnd_, doc_.End(e));
                    break;
                case HtmlKind::TextBlock:
                    // A block of text no other element writes reads like a paragraph.
                    if (extended && e >= writtenEnd_) {
                        std::string text = Text(e);
                        if (text.empty()) break;
                        EndPendingRecord();
                        AppendField(out_, text);
                        out_ += '\n';
                    }
                    break;
                case HtmlKind::Other: break;
            }
        }
        return std::move(out_);
    }

private:
    // In the extended reading images stand for their alt text where the element
    // shows no text of its own; beside text they are decoration (an icon next to
    // a horse number must not change the number).
    std::string Text(int e) const {
        TextOptions text;
        text.markedHidden = options_.extended;
        std::string utf8 = doc_.InnerText(e, text);
        if (utf8.empty() && options_.extended) {
            text.imageAlt = true;
            utf8 = doc_.InnerText(e, text);
        }
        return Utf8ToCp932(utf8);
    }

    void OnListItem(int e) {
        std::string text = Text(e);
        text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return ch == '\r' || ch == '\n'; }),
                   text.end());
        AppendField(out_, text);
        out_ += ',';
        writtenEnd_ = std::max(writtenEnd_, doc_.End(e));
    }

    void EndPendingRecord() {
        if (pendingLf_) out_ += '\n';
        pendingLf_ = false;
    }

    bool Marked(int row, int col) const {
        if (row >= rows_) return false;
        const auto& r = occupied_[static_cast<std::size_t>(row)];
        return static_cast<std::size_t>(col) < r.size() && r[static_cast<std::size_t>(col)];
    }
    void Mark(int row, int col) {
        auto& r = occupied_[static_cast<std::size_t>(row)];
        if (r.size() <= static_cast<std::size_t>(col)) r.resize(static_cast<std::size_t>(col) + 1, 0);
        r[static_cast<std::size_t>(col)] = 1;
    }

    void SetWidth(int w) {
        width_ = w;
        for (auto& line : lines_) line.resize(static_cast<std::size_t>(w));
    }

    // Moves r past rows without cells; the table closes after its last row.
    void SkipEmptyRows() {
        while (row_ < rows_ && cellCounts_[static_cast<std::size_t>(row_)] == 0) ++row_;
        if (row_ >= rows_) tableOpen_ = false;
    }

    void OnTable(int e) {
        EndPendingRecord();
        if (doc_.ContainsTable(e)) return;  // an outer table is not extracted
        tableOpen_ = true;
        tableEnd_ = doc_.End(e);
        std::vector<int> rows = doc_.Rows(e);
        rows_ = static_cast<int>(rows.size());
        cellCounts_.assign(rows.size(), 0);
        int widest = width_;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            cellCounts_[j] = static_cast<int>(doc_.Cells(rows[j]).size());
            widest = std::max(widest, cellCounts_[j]);
        }
        if (widest != width_) SetWidth(widest);
        row_ = 0;
        taken_ = 0;
        lineCount_ = 0;
        occupied_.assign(rows.size(), {});
        if (dirty_) {
            for (auto& line : lines_)
                for (auto& s : line) s.clear();
            dirty_ = false;
        }
        SkipEmptyRows();
    }

    void OnCell(int e) {
        EndPendingRecord();
        if (doc_.ContainsTable(e)) return;
        cellEnd_ = doc_.End(e);
        const int rs = doc_.RowSpan(e);
        const int cs = doc_.ColSpan(e);
        if (rs > 1) {
            // Marks below the last row have nowhere to go and are dropped.
            const int last = std::min(row_ + rs - 1, rows_ - 1);
            for (int later = row_ + 1; later <= last; ++later) {
                int col = col_;
                while (Marked(later, col)) ++col;
                for (int i = 0; i < cs; ++i) Mark(later, col + i);
            }
        }
        std::string text = Text(e);
        if (options_.cellBreakMode == kCellBreakReplace) text = ReplaceAll(text, "\r\n", options_.cellBreakChar);
        if (Marked(row_, col_)) {
            ++col_;
            while (Marked(row_, col_)) ++col_;
        }
        if (col_ >= width_) SetWidth(col_ + 1);
        lineCount_ = std::max(lineCount_, SplitLines(text, col_));
        dirty_ = true;
        ++col_;
        ++taken_;
        if (taken_ == cellCounts_[static_cast<std::size_t>(row_)]) {
            WriteRow();
            ++row_;
            taken_ = 0;
            col_ = 0;
            lineCount_ = 0;
            SkipEmptyRows();
        } else {
            if (Marked(row_, col_)) ++col_;
            col_ += cs - 1;
        }
    }

    // Splits a cell text at each CR (dropping it and the LF after it) into the
    // line buffer's column col; returns the number of lines, at most 20.
    int SplitLines(const std::string& text, int col) {
        int n = 0;
        std::size_t p = 0;
        for (;;) {
            std::size_t d = FindText(text, "\r", std::min(p, text.size()));
            if (d != std::string::npos) {
                lines_[static_cast<std::size_t>(n)][static_cast<std::size_t>(col)] = text.substr(p, d - p);
                p = d + 2;
                if (++n == kMaxCellLines) return n;
            } else {
                if (!text.empty()) lines_[static_cast<std::size_t>(n)][static_cast<std::size_t>(col)] = text.substr(std::min(p, text.size()));
                return n + 1;
            }
        }
    }

    void WriteRow() {
        for (int i = 0; i < lineCount_; ++i) {
            for (auto& field : lines_[static_cast<std::size_t>(i)]) {
                AppendField(out_, field);
                out_ += ',';
                field.clear();
            }
            out_ += '\n';
        }
        dirty_ = false;
    }

    const HtmlDocument& doc_;
    const ExtractOptions& options_;
    std::string out_;
    bool pendingLf_ = false;
    bool tableOpen_ = false;
    int tableEnd_ = 0;    // one past the open table's last element
    int cellEnd_ = 0;     // one past the last element of the cell read last
    int writtenEnd_ = 0;  // one past the last element inside a list item or paragraph written
    int width_ = 0;
    int rows_ = 0;
    std::vector<int> cellCounts_;
    std::vector<std::vector<char>> occupied_;
    std::vector<std::vector<std::string>> lines_ = std::vector<std::vector<std::string>>(kMaxCellLines);
    bool dirty_ = false;
    int row_ = 0;
    int taken_ = 0;
    int col_ = 0;
    int lineCount_ = 0;
};

std::string_view WithoutBom(std::string_view utf8) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    return utf8;
}

std::string ExtractCsvFromDocument(const HtmlDocument& doc, const ExtractOptions& options, std::string* title,
                                   bool* parserFailed, PageLinks* links) {
    if (title) *title = Utf8ToCp932(doc.Title());
    if (parserFailed) *parserFailed = doc.ParserFailed();
    if (links) *links = doc.Links();
    return ExtractTablesToCsv(doc, options);
}

}  // namespace

std::string ExtractTablesToCsv(const HtmlDocument& doc, const ExtractOptions& options) {
    return Extractor(doc, options).Run();
}

std::string ExtractCsvFromUtf8(std::string_view html, const ExtractOptions& options, std::string* title,
                               bool* parserFailed, PageLinks* links) {
    return ExtractCsvFromDocument(HtmlDocument(WithoutBom(html)), options, title, parserFailed, links);
}

std::string ExtractCsvFromUtf16(std::u16string_view html, const ExtractOptions& options, std::string* title,
                                bool* parserFailed, PageLinks* links) {
    return ExtractCsvFromUtf8(Utf16ToUtf8(html), options, title, parserFailed, links);
}

std::string ExtractCsvFromPageBytes(const std::string& bytes, const ExtractOptions& options,
                                    std::string_view transportLabel, std::string* title, bool* parserFailed,
                                    PageLinks* links) {
    return ExtractCsvFromDocument(HtmlDocument(DecodePageToUtf8(bytes, transportLabel)), options, title,
                                  parserFailed, links);
}

}  // namespace tessellan
