// The proposal of a page's designation as the batch makes it: the page read
// with the reading and in-cell break given, and where the race cell or the
// horse run is only found with the extended reading or an in-cell break, with
// that setting (unless the user fixed it).
#pragma once

#include <string>

#include "cli/pages.h"
#include "designation/proposal.h"

namespace tessellan::cli {

// Makes the proposal of the page text (read by source with given.extended).
// readingFixed, breakFixed: the user chose that setting, it is not changed.
// False with a message when the page cannot be read again for another reading.
bool ProposeOnPage(PageSource& source, const std::string& page, const PageText& text, const PageReading& given,
                   bool readingFixed, bool breakFixed, ReadProposal& out, std::string& message);

}  // namespace tessellan::cli
