// The proposal of a page's designation as the batch makes it: the page read
// with the reading and in-cell break given, and where the race cell or the
// horse run is only found with the extended reading or an in-cell break, with
// that setting (unless the user fixed it).
#pragma once

#include <optional>
#include <string>

#include "cli/pages.h"
#include "settings/proposal.h"
#include "table/grid.h"

namespace tessellan::cli {

// How a page is extracted: the reading and the in-cell break (nullopt: breaks
// left alone; a text, possibly empty: each break replaced by it).
struct PageReading {
    bool extended = false;
    std::optional<std::string> cellBreak;
    bool operator==(const PageReading& o) const { return extended == o.extended && cellBreak == o.cellBreak; }
};

// The in-cell break the proposal offers where a header or a value is broken
// over lines.
inline const char kProposedCellBreak[] = "/";

struct PageProposal {
    PageReading reading;  // the one the proposal was made with
    Grid grid;
    std::string title;
    Proposal proposal;
};

// Makes the proposal of the page text (read by source with given.extended).
// readingFixed, breakFixed: the user chose that setting, it is not changed.
// False with a message when the page cannot be read again for another reading.
bool ProposeOnPage(PageSource& source, const std::string& page, const PageText& text, const PageReading& given,
                   bool readingFixed, bool breakFixed, PageProposal& out, std::string& message);

// The extraction options of a reading.
ExtractOptions ExtractOptionsOfReading(const PageReading& reading);

}  // namespace tessellan::cli
