/*
 * Both loops handle pixels independently by index, with no notion of rows, so a caller can pass a
 * whole picture or one run of it.
 */
#include "formats/pixel_packing.h"

#include <algorithm>

namespace torq {

void BlendRgba(const std::uint8_t* source, std::uint8_t* destination, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* src = source + i * RGBA_BYTES_PER_PIXEL;
    std::uint8_t* dst = destination + i * RGB_BYTES_PER_PIXEL;
    const unsigned alpha = src[3];
    for (int channel = 0; channel < 3; ++channel) {
      // With destination 200, source 100 and alpha 128, kept is 25400 / 255 = 99 and added is
      // 12800 / 255 = 50, giving 149.
      const unsigned kept = dst[channel] * (255u - alpha) / 255u;
      const unsigned added = src[channel] * alpha / 255u;
      dst[channel] = static_cast<std::uint8_t>(std::min(kept + added, 255u));
    }
  }
}

void PackRgb565(const std::uint8_t* source, std::uint8_t* destination, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* rgb = source + i * RGB_BYTES_PER_PIXEL;
    // Red 255, green 128, blue 64 give 63488 + 1024 + 8 = 64520, stored as 0xFC then 0x08.
    const unsigned value = (rgb[0] & 0xF8u) * 256u + (rgb[1] & 0xFCu) * 8u + rgb[2] / 8u;
    destination[i * RGB565_BYTES_PER_PIXEL] = static_cast<std::uint8_t>(value >> 8);
    destination[i * RGB565_BYTES_PER_PIXEL + 1] = static_cast<std::uint8_t>(value & 0xFF);
  }
}

}  // namespace torq
