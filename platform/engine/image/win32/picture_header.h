// What the Windows decoders read from a picture's header before WIC decodes anything: the
// size, checked against the same limits as on Linux (a side, the pixel count, and whether
// the file is long enough for the size it claims), and a JPEG's Exif orientation. WIC
// allocates the whole picture from the header's size, so a hostile header is refused here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace torq::image {

// A PNG whose IHDR size is acceptable and whose data could inflate to its rows.
[[nodiscard]] bool PngHeaderAcceptable(const std::uint8_t* data, std::size_t size, int maxSide);

struct JpegHeader {
  bool acceptable = false;  // size within the limits, data long enough, the image complete
  int orientation = 1;      // as the first Exif block that records one says
};
[[nodiscard]] JpegHeader ReadJpegHeader(const std::uint8_t* data, std::size_t size, int maxSide);

// A BMP whose size is acceptable and, uncompressed, whose rows are all in the file.
[[nodiscard]] bool BmpHeaderAcceptable(const std::uint8_t* data, std::size_t size, int maxSide);

}  // namespace torq::image
