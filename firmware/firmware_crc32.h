// The checksum the controller's boot code uses to check a received firmware body.
//
// It is the reflected CRC-32 (polynomial 0xEDB88320, byte-wise table), but started at 0
// and without the final inversion. The common variant (start 0xFFFFFFFF, inverted result)
// gives different values and would never match what the controller answers.
#pragma once

#include <cstdint>
#include <span>

namespace torq {

// c = 0; for each byte b: c = (c >> 8) ^ table[(c ^ b) & 0xFF]. "abc" gives 0xCA6598D0.
[[nodiscard]] std::uint32_t FirmwareCrc32(std::span<const std::uint8_t> bytes);

// Continues a running checksum over more bytes (start with 0).
[[nodiscard]] std::uint32_t FirmwareCrc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace torq
