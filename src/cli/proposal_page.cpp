#include "cli/proposal_page.h"

namespace tessellan::cli {

bool ProposeOnPage(PageSource& source, const std::string& page, const PageText& text, const PageReading& given,
                   bool readingFixed, bool breakFixed, ReadProposal& out, std::string& message) {
    // A page from the browser is read again for the other reading (its hidden
    // elements are marked only for the extended one); a file or a fetched page
    // is the same bytes for both.
    PageText other;
    bool haveOther = false;
    auto extract = [&](const PageReading& reading, std::string& csv, std::string& title) {
        const PageText* from = &text;
        if (text.fromBrowser && reading.extended != given.extended) {
            if (!haveOther) {
                source.SetExtendedReading(reading.extended);
                const bool ok = source.Read(page, other, message);
                source.SetExtendedReading(given.extended);
                if (!ok) return false;
                haveOther = true;
            }
            from = &other;
        }
        return ExtractCsv(*from, ExtractOptionsOfReading(reading), csv, message, &title);
    };
    return ProposeOverReadings(given, readingFixed, breakFixed, extract, out);
}

}  // namespace tessellan::cli
