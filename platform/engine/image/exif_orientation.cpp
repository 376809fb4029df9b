// Phone cameras store a photo as the sensor saw it and record in its Exif block how it must
// be turned to stand upright. Pictures are shown upright, so a JPEG's pixels are turned by
// that tag when it is decoded; every size the program sees is the upright one.
#include <utility>

#include "platform/engine/image/image_codec.h"

namespace torq::image {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

struct TiffReader {
  const std::uint8_t* data;
  std::size_t size;
  bool bigEndian;

  [[nodiscard]] bool Has(std::size_t offset, std::size_t length) const {
    return offset <= size && length <= size - offset;
  }
  [[nodiscard]] std::uint16_t U16(std::size_t offset) const {
    return bigEndian ? static_cast<std::uint16_t>(data[offset] << 8 | data[offset + 1])
                     : static_cast<std::uint16_t>(data[offset + 1] << 8 | data[offset]);
  }
  [[nodiscard]] std::uint32_t U32(std::size_t offset) const {
    const std::uint32_t a = U16(offset);
    const std::uint32_t b = U16(offset + 2);
    return bigEndian ? (a << 16 | b) : (b << 16 | a);
  }
};

}  // namespace

int ExifOrientation(const std::uint8_t* segment, std::size_t size) {
  static constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (segment == nullptr || size < sizeof kExifHeader + 8) return 1;
  for (std::size_t i = 0; i < sizeof kExifHeader; ++i) {
    if (segment[i] != kExifHeader[i]) return 1;
  }
  const std::uint8_t* tiff = segment + sizeof kExifHeader;
  const std::size_t tiffSize = size - sizeof kExifHeader;
  if (!((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M'))) return 1;
  const TiffReader reader{tiff, tiffSize, tiff[0] == 'M'};
  if (reader.U16(2) != 42) return 1;
  const std::size_t directory = reader.U32(4);
  if (!reader.Has(directory, 2)) return 1;
  const std::size_t entries = reader.U16(directory);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + i * 12;
    if (!reader.Has(entry, 12)) return 1;
    if (reader.U16(entry) != kOrientationTag) continue;
    if (reader.U16(entry + 2) != kShortType || reader.U32(entry + 4) != 1) return 1;
    const int value = reader.U16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

void OrientUpright(DecodedImage& image, int orientation) {
  if (orientation <= 1 || orientation > 8) return;
  const std::size_t w = static_cast<std::size_t>(image.width);
  const std::size_t h = static_cast<std::size_t>(image.height);
  const bool swapsSides = orientation >= 5;
  const std::size_t outWidth = swapsSides ? h : w;
  const std::size_t outHeight = swapsSides ? w : h;
  std::vector<std::uint32_t> turned(w * h);
  for (std::size_t y = 0; y < outHeight; ++y) {
    for (std::size_t x = 0; x < outWidth; ++x) {
      // (sx, sy): the stored pixel that shows at (x, y) once the picture stands upright.
      std::size_t sx = x;
      std::size_t sy = y;
      switch (orientation) {
        case 2:  // mirrored left to right
          sx = w - 1 - x;
          break;
        case 3:  // upside down
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:  // mirrored top to bottom
          sy = h - 1 - y;
          break;
        case 5:  // mirrored along the diagonal
          sx = y;
          sy = x;
          break;
        case 6:  // turned a quarter anticlockwise
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:  // mirrored along the other diagonal
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:  // turned a quarter clockwise
          sx = w - 1 - y;
          sy = x;
          break;
        default: break;
      }
      turned[y * outWidth + x] = image.argb[sy * w + sx];
    }
  }
  image.argb = std::move(turned);
  image.width = static_cast<int>(outWidth);
  image.height = static_cast<int>(outHeight);
}

}  // namespace torq::image
