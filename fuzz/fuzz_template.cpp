// File-name templates: validation, then both expansion passes of a template
// that validates, with race identifier parts taken from the input too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "output/execute.h"
#include "project/message_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // Up to eight parts separated by zero bytes: the template, then the
    // identifier parts year, month, day, two-digit year, course, meeting, day number.
    std::string parts[8];
    for (int i = 0; i < 8; ++i) {
        std::size_t z = in.find('\0');
        parts[i] = std::string(in.substr(0, z));
        if (z == std::string_view::npos) break;
        in.remove_prefix(z + 1);
    }
    tessellan::RunContext doc;
    doc.m_strIdYear = parts[1];
    doc.m_strIdMonth = parts[2];
    doc.m_strIdDay = parts[3];
    doc.m_strIdYear2 = parts[4];
    doc.m_strIdCourse = parts[5];
    doc.m_strIdKai = parts[6];
    doc.m_strIdNichi = parts[7];
    tessellan::RecordingSink sink;
    if (!tessellan::ValidateFileNameTemplate(parts[0], sink)) return 0;
    std::string day = tessellan::ExpandFileName(doc, parts[0], tessellan::ExpandPass::Date);
    tessellan::ExpandFileName(doc, day, tessellan::ExpandPass::Block);
    tessellan::ExpandFileName(doc, parts[0], tessellan::ExpandPass::Block);
    return 0;
}
