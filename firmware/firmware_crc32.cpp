/*
 * Computes a checksum with one table lookup per byte, using a 256-entry table built at compile
 * time.
 */
#include "firmware/firmware_crc32.h"

#include <array>

namespace torq {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) {
      c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

// Nothing is inverted on entry or exit, so a result can be passed straight back in to continue.
// Empty input returns crc unchanged.
std::uint32_t FirmwareCrc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) {
    crc = (crc >> 8) ^ kTable[(crc ^ b) & 0xFFu];
  }
  return crc;
}

std::uint32_t FirmwareCrc32(std::span<const std::uint8_t> bytes) { return FirmwareCrc32Update(0, bytes); }

}  // namespace torq
