// The controller's CRC-32: reflected polynomial 0xEDB88320, byte-wise table, initial value
// 0 and no final inversion (so "abc" gives 0xCA6598D0, not the common variant's value).
// The firmware update compares the tool's value with the one the controller computes.
#pragma once

#include <cstdint>
#include <span>

namespace torq {

// crc: the value so far, so that a long range can be fed in pieces.
[[nodiscard]] std::uint32_t ControllerCrc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace torq
