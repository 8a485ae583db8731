// From a web page to the main CSV text.
#pragma once

#include <string>
#include <string_view>

#include "project/project_record.h"

namespace tessellan {

class HtmlDocument;

// How in-cell line breaks of table cells are treated: mode 1 leaves them alone,
// mode 2 replaces each one by breakChar (which may be empty).
struct ExtractOptions {
    int cellBreakMode = 1;
    std::string cellBreakChar = "-";

    static ExtractOptions FromProject(const ProjectRecord& rec) {
        return ExtractOptions{rec.m_nCellBreakMode, rec.m_strCellBreakChar};
    }
};

// Every innermost table, list, paragraph and heading of the document, in
// document order, as CSV text in code page 932.
std::string ExtractTablesToCsv(const HtmlDocument& doc, const ExtractOptions& options);

// Page bytes as read from a file (any charset; detected): the CSV text, code page 932.
std::string ExtractCsvFromPageBytes(const std::string& bytes, const ExtractOptions& options);
// Page bytes fetched from a server, with the charset label of its response ("" for none).
std::string ExtractCsvFromPageBytes(const std::string& bytes, const ExtractOptions& options,
                                    std::string_view transportLabel);

// The browser's serialised current document.
std::string ExtractCsvFromUtf8(std::string_view html, const ExtractOptions& options);
std::string ExtractCsvFromUtf16(std::u16string_view html, const ExtractOptions& options);

}  // namespace tessellan
