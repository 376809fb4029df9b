// The controller's own artwork in 16-bit RGB565 (high byte first), already laid over black,
// which is what the controller's screen shows through.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetc/image.h"

namespace torq::assetc {

// The picture blended over black (each channel colour * alpha / 255, truncated) and packed
// to RGB565: red in bits 15-11, green in 10-5, blue in 4-0, the high byte first.
[[nodiscard]] std::vector<std::uint8_t> Rgb565OverBlack(const Image& picture);

}  // namespace torq::assetc
