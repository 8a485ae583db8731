// A parsed HTML page, offering what the table extraction reads: every element in
// document order, the element kinds it tests, a table's rows and a row's cells,
// cell spans, whether an element holds a table, and rendered inner text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/html_tree.h"

namespace tessellan {

enum class HtmlKind : std::uint8_t {
    Other,
    Table,      // TABLE
    Cell,       // TD, TH
    List,       // UL, OL, DL, DIR, MENU
    ListItem,   // LI, DD
    Paragraph,  // P, H1..H6
    Term,       // DT
    TextBlock,  // a block (DIV, SECTION, ...) holding only text and inline elements
};

// How inner text is rendered beyond the classic rules.
struct TextOptions {
    bool imageAlt = false;      // an image's alt text stands where the image stands
    bool markedHidden = false;  // elements the browser marked hidden are left out
};

// The attribute the browser side puts on elements its style sheets hide.
constexpr char kHiddenMark[] = "data-tessellan-hidden";

// The links of a page as written (UTF-8): the href of every A and AREA element
// in document order, and the href of its first BASE element ("" when none).
struct PageLinks {
    std::string base;
    std::vector<std::string> hrefs;
};

class HtmlDocument {
public:
    // Parses UTF-8 text (invalid sequences read as U+FFFD).
    explicit HtmlDocument(std::string_view utf8);
    // A page some other parser has read (the tests compare parsers through this).
    explicit HtmlDocument(HtmlTree tree);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Elements are numbered 0..ElementCount()-1 in document order: an element
    // before its descendants, siblings in source order.
    int ElementCount() const { return static_cast<int>(elements_.size()); }
    HtmlKind Kind(int e) const { return At(e).kind; }

    // A TABLE's rows as its rows collection orders them: THEAD rows, then the
    // rows directly in the table or in a TBODY, then TFOOT rows; never rows of a
    // nested table.
    std::vector<int> Rows(int table) const;
    // The TD and TH children of a row.
    std::vector<int> Cells(int row) const;
    // Spans of a cell: 1 unless the attribute reads as a positive number;
    // capped at 65534 rows and 1000 columns.
    int RowSpan(int cell) const;
    int ColSpan(int cell) const;

    // Whether a TABLE element lies inside the element.
    bool ContainsTable(int e) const;

    // One past the element's last descendant.
    int End(int e) const { return At(e).end; }

    // Whether the element itself is not rendered: script-like elements, the
    // hidden attribute, an inline display:none; with markedHidden also the
    // browser's mark.
    bool IsHidden(int e, bool markedHidden) const;

    // Rendered text of the element, UTF-8, every line break as CR LF.
    std::string InnerText(int e, const TextOptions& options = {}) const;

    // The text of the page's first TITLE element, white space collapsed, UTF-8.
    std::string Title() const;

    // The page's links (PageLinks).
    PageLinks Links() const;

    // Whether the parser could not read the page (out of memory): the
    // document is then empty.
    bool ParserFailed() const { return tree_.parserFailed; }

private:
    struct Element {
        std::uint32_t node;  // in tree_.nodes
        int end;             // one past the last descendant
        int tablesBefore;    // TABLE elements among the elements before this one
        HtmlKind kind;
        HtmlTag tag;
    };
    const Element& At(int e) const { return elements_[static_cast<std::size_t>(e)]; }
    int TablesBefore(int i) const { return i < ElementCount() ? At(i).tablesBefore : tableCount_; }
    int ReadSpan(int cell, std::string_view name, int cap) const;

    HtmlTree tree_;
    std::vector<Element> elements_;
    int tableCount_ = 0;
};

}  // namespace tessellan
