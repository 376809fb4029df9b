#include "tools/assetc/raw_pixels.h"

namespace torq::assetc {

std::vector<std::uint8_t> Rgb565OverBlack(const Image& picture) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(picture.width) * picture.height * 2);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* pixel = picture.Pixel(x, y);
      const unsigned alpha = pixel[3];
      const unsigned red = pixel[0] * alpha / 255;
      const unsigned green = pixel[1] * alpha / 255;
      const unsigned blue = pixel[2] * alpha / 255;
      const unsigned packed = ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
      bytes.push_back(static_cast<std::uint8_t>(packed >> 8));
      bytes.push_back(static_cast<std::uint8_t>(packed & 0xFF));
    }
  }
  return bytes;
}

}  // namespace torq::assetc
