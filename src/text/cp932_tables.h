// Code page 932 conversion tables, written at build time by
// tools/write_cp932_tables from the system's iconv "CP932" converter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessellan::cp932 {

constexpr std::uint16_t kInvalid = 0xFFFF;  // no character
constexpr std::uint16_t kLead = 0xFFFE;     // first byte of a pair

// Code page 932 -> Unicode. kDecodeSingle[b] is the code point of the byte b
// alone, kInvalid, or kLead; for a lead byte, the code point of the pair b t is
// kDecodePair[kDecodeLeadRow[b] * 256 + t] (kInvalid when the pair is none).
extern const std::uint16_t kDecodeSingle[256];
extern const std::uint16_t kDecodeLeadRow[256];
extern const std::uint16_t kDecodePair[];

// Unicode -> code page 932: the code of c is
// kEncode[kEncodePage[c >> 8] * 256 + (c & 0xFF)]: a byte (<= 0xFF), a pair
// (lead byte << 8 | trail byte), kInvalid when c has none, or kDropped when the
// converter drops c without a trace.
constexpr std::uint16_t kDropped = 0xFFFE;
extern const std::uint16_t kEncodePage[0x1100];
extern const std::uint16_t kEncode[];

}  // namespace tessellan::cp932
