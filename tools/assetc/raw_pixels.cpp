#include "tools/assetc/raw_pixels.h"

#include "formats/pixel_packing.h"

namespace torq::assetc {

// The same blend and packing the tool uses for every picture it sends, so the built-in artwork
// and the player's own pictures come out of one rule.
std::vector<std::uint8_t> Rgb565OverBlack(const Image& picture) {
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  std::vector<std::uint8_t> black(count * RGB_BYTES_PER_PIXEL, 0);
  BlendRgba(picture.rgba.data(), black.data(), count);
  std::vector<std::uint8_t> bytes(count * RGB565_BYTES_PER_PIXEL);
  PackRgb565(black.data(), bytes.data(), count);
  return bytes;
}

}  // namespace torq::assetc
