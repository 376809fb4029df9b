// The firmware image the tool carries. It is produced at build time by
// tools/firmware-image (our own image, or the file named by the TORQ_FIRMWARE_IMAGE build
// option) and linked into the program.
#pragma once

#include <cstdint>
#include <span>

#include "firmware/firmware_layout.h"

namespace torq {

// The 65536 bytes: header first, then the body.
[[nodiscard]] std::span<const std::uint8_t, FIRMWARE_IMAGE_SIZE> FirmwareImage();

}  // namespace torq
