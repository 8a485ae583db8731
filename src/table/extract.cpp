#include "table/extract.h"

namespace tessellan {

// Placeholder until the extraction lands.
std::string ExtractCsvFromPageBytes(const std::string&, const ExtractOptions&) { return {}; }
std::string ExtractCsvFromUtf8(std::string_view, const ExtractOptions&) { return {}; }
std::string ExtractCsvFromUtf16(std::u16string_view, const ExtractOptions&) { return {}; }

}  // namespace tessellan
