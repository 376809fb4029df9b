/*
 * Picks a decoder from the leading bytes alone and holds the size check the decoders share.
 * DecodeImage passes the buffer on unchanged and returns the chosen decoder's result as it is.
 */
#include <cstring>

#include "platform/engine/image/image_codec.h"

namespace torq::image {

bool AcceptableSize(std::int64_t width, std::int64_t height, int maxSide) {
  // A caller's maxSide can lower the limit but not raise it. Both sides are bounded before the
  // product is formed, so it cannot overflow.
  const std::int64_t side = maxSide < kMaxSide ? maxSide : kMaxSide;
  return width > 0 && height > 0 && width <= side && height <= side && width * height <= kMaxPixels;
}

std::optional<DecodedImage> DecodeImage(const void* data, std::size_t size, int maxSide) {
  if (data == nullptr || size < 4) {
    return std::nullopt;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0) {
    return DecodePng(bytes, size, maxSide);
  }
  if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return DecodeJpeg(bytes, size, maxSide);
  }
  if (bytes[0] == 'B' && bytes[1] == 'M') {
    return DecodeBmp(bytes, size, maxSide);
  }
  return std::nullopt;
}

}  // namespace torq::image
