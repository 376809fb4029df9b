// Little-endian loads and stores: the byte order of every multi-byte field the controller
// keeps or exchanges (command payloads, the configuration record, the combo directory, the
// firmware descriptor) and of the stored glyph metrics. Byte by byte, so they work on any
// host and at any alignment.
#pragma once

#include <cstdint>

namespace torq {

[[nodiscard]] constexpr std::uint16_t LoadLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
[[nodiscard]] constexpr std::uint32_t LoadLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr void StoreLE16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value & 0xFF);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
constexpr void StoreLE32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value & 0xFF);
  p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  p[2] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace torq
