// Page bytes to the CSV text: charset detection, parsing and extraction, as a
// page read from a file, as the browser's UTF-8 document and as its UTF-16 one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "table/extract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t how = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    tessellan::ExtractOptions options;
    options.cellBreakMode = (how & 1) ? 2 : 1;
    options.cellBreakChar = (how & 2) ? "" : ((how & 4) ? "・" : "-");
    options.extended = (how & 0x80) != 0;
    switch ((how >> 3) % 3) {
        case 0:
            tessellan::ExtractCsvFromPageBytes(bytes, options);
            break;
        case 1:
            tessellan::ExtractCsvFromUtf8(bytes, options);
            break;
        default: {
            std::u16string w(bytes.size() / 2, u'\0');
            for (std::size_t i = 0; i < w.size(); ++i)
                w[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
            tessellan::ExtractCsvFromUtf16(w, options);
        }
    }
    return 0;
}
