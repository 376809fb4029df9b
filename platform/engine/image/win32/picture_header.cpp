/*
 * Judges from the raw header bytes of a PNG, JPEG or BMP whether the picture it claims is
 * plausible, without decoding a pixel. Each check bounds its reads by size, puts the dimensions
 * through AcceptableSize and, where the coding sets a floor, compares the file's length with the
 * least data such a picture needs. ReadJpegHeader also picks up the orientation on its way to the
 * frame header. No state is kept between calls, and the leading signature is expected to have been
 * matched by the caller.
 */
#include "platform/engine/image/win32/picture_header.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/image/image_codec.h"

namespace torq::image {
namespace {

// One stored byte of deflate data inflates to at most 1032 bytes.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Big-endian, as PNG and JPEG store numbers. The caller guarantees that the bytes exist and that
// there are at most four, since a fifth would shift the first out.
std::uint32_t ReadBe(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

// The 64-bit result keeps an unsigned 32-bit value positive. The sign is applied to four-byte
// fields; a two-byte field comes back unsigned whatever isSigned says.
std::int64_t ReadLe(const std::uint8_t* p, int bytes, bool isSigned) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  if (isSigned && bytes == 4) return static_cast<std::int32_t>(value);
  return value;
}

// The three values left out lie in the same range but introduce tables or are reserved, so their
// payload has no picture size.
bool IsStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Arithmetic-coded frames (SOF9 to SOF15) have no floor of one bit per block.
bool IsArithmetic(std::uint8_t marker) { return marker >= 0xC9; }

}  // namespace

bool PngHeaderAcceptable(const std::uint8_t* data, std::size_t size, int maxSide) {
  // Signature (8), IHDR length and type (8), width, height, depth, colour type ... (13), CRC.
  constexpr std::size_t kAfterHeader = 33;
  if (size < kAfterHeader || ReadBe(data + 12, 4) != 0x49484452u) return false;
  const std::uint32_t width = ReadBe(data + 16, 4);
  const std::uint32_t height = ReadBe(data + 20, 4);
  const int bitDepth = data[24];
  const int colourType = data[25];
  if (!AcceptableSize(width, height, maxSide)) return false;
  int channels = 1;
  if (colourType == 4) channels = 2;
  if (colourType == 2) channels = 3;
  if (colourType == 6) channels = 4;
  // A 1000 x 1000 RGBA picture at 8 bits has 4000 bytes a row plus a filter byte, 4,001,000 in
  // all. Divided by 1032 that is 3876, the fewest bytes that must follow the header.
  const std::uint64_t rowBits = std::uint64_t{width} * static_cast<std::uint64_t>(channels * bitDepth);
  const std::uint64_t inflated = std::uint64_t{height} * (1 + (rowBits + 7) / 8);
  return CanHold(size - kAfterHeader, inflated, kMaxDeflateRatio);
}

// Steps from segment to segment until the first frame header, which settles the answer. Any
// earlier return leaves acceptable false, though orientation may already be set.
JpegHeader ReadJpegHeader(const std::uint8_t* data, std::size_t size, int maxSide) {
  JpegHeader header;
  bool orientationFound = false;
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return header;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The length counts its own two bytes but not the marker, so the payload is length - 2 bytes
    // and the next marker is at + 2 + length.
    const std::size_t length = ReadBe(data + at + 2, 2);
    if (length < 2 || at + 2 + length > size) return header;
    const std::uint8_t* payload = data + at + 4;
    if (marker == 0xE1 && !orientationFound) {
      const int orientation = ExifOrientation(payload, length - 2);
      // A result of 1 may mean that the segment is no Exif block, so the search goes on to later
      // APP1 segments.
      if (orientation != 1) {
        header.orientation = orientation;
        orientationFound = true;
      }
    }
    if (IsStartOfFrame(marker)) {
      // Two length bytes and six fixed ones come before the component list, which takes three
      // bytes a component.
      if (length < 8) return header;
      const std::int64_t height = ReadBe(payload + 1, 2);
      const std::int64_t width = ReadBe(payload + 3, 2);
      const int components = payload[5];
      if (components <= 0 || length < 8 + 3 * static_cast<std::size_t>(components)) return header;
      if (!AcceptableSize(width, height, maxSide)) return header;
      int maxH = 1;
      int maxV = 1;
      for (int c = 0; c < components; ++c) {
        const std::uint8_t sampling = payload[6 + 3 * c + 1];
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 0x0F);
      }
      // Huffman coding spends at least one bit on every 8 x 8 block of each component.
      std::uint64_t fewestBlocks = UINT64_MAX;
      for (int c = 0; c < components; ++c) {
        const std::uint8_t sampling = payload[6 + 3 * c + 1];
        // Each component is scaled by its share of the largest sampling factor, rounding up. At
        // 100 x 50 with factors 2x2 and 1x1, the smaller component is 50 x 25, or 7 x 4 = 28
        // blocks, against 91 for the full one. The lower count is used because a scan need not
        // cover every component.
        const std::int64_t componentWidth = (width * (sampling >> 4) + maxH - 1) / maxH;
        const std::int64_t componentHeight = (height * (sampling & 0x0F) + maxV - 1) / maxV;
        const auto blocks = static_cast<std::uint64_t>(((componentWidth + 7) / 8) * ((componentHeight + 7) / 8));
        fewestBlocks = std::min(fewestBlocks, blocks);
      }
      if (!IsArithmetic(marker) && !CanHold(size, fewestBlocks, 8)) return header;
      // A picture that ends early is damaged: its end-of-image marker must be there.
      std::size_t end = size;
      while (end > at && data[end - 1] == 0) --end;
      // Zero bytes after the marker are tolerated as padding; anything else there makes the
      // picture unacceptable.
      header.acceptable = end >= 2 && data[end - 2] == 0xFF && data[end - 1] == 0xD9;
      return header;
    }
    if (marker == 0xDA) return header;  // scan data before any frame header
    at += 2 + length;
  }
  return header;
}

bool BmpHeaderAcceptable(const std::uint8_t* data, std::size_t size, int maxSide) {
  constexpr std::size_t kInfoHeaderOffset = 14;
  // Eighteen bytes reach the end of the header-size field, which decides the layout of the rest.
  if (size < kInfoHeaderOffset + 4 || size > 0x7FFFFFFF) return false;
  const std::int64_t pixelOffset = ReadLe(data + 10, 4, false);
  const std::int64_t headerSize = ReadLe(data + kInfoHeaderOffset, 4, false);
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t bitsPerPixel = 0;
  bool uncompressed = true;
  if (headerSize == 12) {  // the old OS/2 header: 16-bit sizes
    if (size < kInfoHeaderOffset + 12) return false;
    width = ReadLe(data + 18, 2, false);
    height = ReadLe(data + 20, 2, false);
    bitsPerPixel = ReadLe(data + 24, 2, false);
  } else {
    if (headerSize < 40 || size < kInfoHeaderOffset + 40) return false;
    width = ReadLe(data + 18, 4, true);
    // The value is already 64 bits wide, so even the lowest 32-bit height can be negated;
    // AcceptableSize then refuses it.
    height = std::llabs(ReadLe(data + 22, 4, true));  // negative: rows stored top-down
    bitsPerPixel = ReadLe(data + 28, 2, false);
    const std::int64_t compression = ReadLe(data + 30, 4, false);
    uncompressed = compression == 0 || compression == 3 || compression == 6;
  }
  if (!AcceptableSize(width, height, maxSide)) return false;
  // The length of compressed rows does not follow from the header, so the size limits alone decide
  // here.
  if (!uncompressed) return true;
  // Every row, padded to four bytes, must be in the file.
  if (bitsPerPixel <= 0 || bitsPerPixel > 32 || pixelOffset < 0) return false;
  // Three pixels at 24 bits are 72 bits, which round up to three 32-bit words, or 12 bytes.
  const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
  return pixelOffset + rowBytes * height <= static_cast<std::int64_t>(size);
}

}  // namespace torq::image
