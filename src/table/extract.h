// From a web page to the main CSV text.
#pragma once

#include <string>
#include <string_view>

namespace tessellan {

class HtmlDocument;
struct PageLinks;

// In-cell line breaks of table cells: kept, or each one replaced.
constexpr int kCellBreakKeep = 1;
constexpr int kCellBreakReplace = 2;

// How a page is read.
struct ExtractOptions {
    // In-cell line breaks of table cells: kCellBreakKeep leaves them alone,
    // kCellBreakReplace replaces each one by cellBreakChar (which may be empty).
    int cellBreakMode = kCellBreakKeep;
    std::string cellBreakChar = "-";
    // The extended reading: elements inside an extracted table cell write no
    // records of their own, definition terms are list fields, an image's alt
    // text is read where the image stands, a block holding only text writes a
    // record like a paragraph, and elements marked hidden by the browser are
    // left out. Off: the classic reading.
    bool extended = false;
};

// Every innermost table, list, paragraph and heading of the document, in
// document order, as CSV text in code page 932.
std::string ExtractTablesToCsv(const HtmlDocument& doc, const ExtractOptions& options);

// Page bytes as read from a file (any charset; detected): the CSV text, code page 932.
// title, when given, receives the page's title (code page 932). transportLabel
// is the charset label of a server's response ("" for a file or none).
// parserFailed, when given, is set to whether the parser could not read the
// page (HtmlDocument::ParserFailed): the CSV text is then empty, and says
// nothing of the page. links, when given, receives the page's links from the
// same reading (HtmlDocument::Links).
std::string ExtractCsvFromPageBytes(const std::string& bytes, const ExtractOptions& options,
                                    std::string_view transportLabel = {}, std::string* title = nullptr,
                                    bool* parserFailed = nullptr, PageLinks* links = nullptr);

// The browser's serialised current document.
std::string ExtractCsvFromUtf8(std::string_view html, const ExtractOptions& options, std::string* title = nullptr,
                               bool* parserFailed = nullptr, PageLinks* links = nullptr);
std::string ExtractCsvFromUtf16(std::u16string_view html, const ExtractOptions& options,
                                std::string* title = nullptr, bool* parserFailed = nullptr,
                                PageLinks* links = nullptr);

}  // namespace tessellan
