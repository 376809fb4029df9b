// BMP through SDL's reader. SDL allocates the whole surface from the header's size before
// reading any pixel, so the size is checked here first.
//
// Read: uncompressed pictures of 1, 4 and 8 bits a pixel (with their palette), 16 bits (5-5-5,
// or the masks of their bit fields), 24 and 32 bits, and the old OS/2 header. Refused:
// run-length coded pictures (a few bytes of runs can claim a picture 128 times their size,
// which the reader would set aside before it finds the data missing) and anything else.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/engine/image/image_codec.h"

namespace torq::image {
namespace {

std::int64_t ReadLe(const std::uint8_t* p, int bytes, bool isSigned) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | p[i];
  }
  if (isSigned && bytes == 4) {
    return static_cast<std::int32_t>(value);
  }
  return value;
}

struct BmpHeader {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t pixelOffset = 0;  // where the rows start in the file
  std::int64_t bitsPerPixel = 0;
  bool uncompressed = true;  // rows stored as they are (not run-length coded, which is refused)
};

// The fields of the file and information headers we check; false when they are missing.
bool ReadBmpHeader(const std::uint8_t* data, std::size_t size, BmpHeader& header) {
  constexpr std::size_t kInfoHeaderOffset = 14;
  if (size < kInfoHeaderOffset + 4) {
    return false;
  }
  header.pixelOffset = ReadLe(data + 10, 4, false);
  const std::int64_t headerSize = ReadLe(data + kInfoHeaderOffset, 4, false);
  if (headerSize == 12) {  // the old OS/2 header: 16-bit sizes
    if (size < kInfoHeaderOffset + 12) {
      return false;
    }
    header.width = ReadLe(data + 18, 2, false);
    header.height = ReadLe(data + 20, 2, false);
    header.bitsPerPixel = ReadLe(data + 24, 2, false);
    return true;
  }
  if (headerSize < 40 || size < kInfoHeaderOffset + 40) {
    return false;
  }
  header.width = ReadLe(data + 18, 4, true);
  header.height = std::llabs(ReadLe(data + 22, 4, true));  // negative: rows stored top-down
  header.bitsPerPixel = ReadLe(data + 28, 2, false);
  const std::int64_t compression = ReadLe(data + 30, 4, false);
  constexpr std::int64_t kRgb = 0;
  constexpr std::int64_t kBitFields = 3;
  constexpr std::int64_t kAlphaBitFields = 6;
  header.uncompressed = compression == kRgb || compression == kBitFields || compression == kAlphaBitFields;
  return header.uncompressed;
}

// An uncompressed picture must hold all its rows, each padded to four bytes; a file that
// stops short is refused before the reader allocates the whole surface for it.
bool RowsFit(const BmpHeader& header, std::size_t size) {
  if (!header.uncompressed) return false;
  const std::int64_t bits = header.bitsPerPixel;
  if ((bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) || header.pixelOffset < 0)
    return false;
  const std::int64_t rowBytes = (header.width * header.bitsPerPixel + 31) / 32 * 4;
  return header.pixelOffset + rowBytes * header.height <= static_cast<std::int64_t>(size);
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

std::optional<DecodedImage> DecodeBmp(const std::uint8_t* data, std::size_t size, int maxSide) {
  BmpHeader header;
  if (size > 0x7FFFFFFF || !ReadBmpHeader(data, size, header) ||
      !AcceptableSize(header.width, header.height, maxSide) || !RowsFit(header, size)) {
    return std::nullopt;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (stream == nullptr) {
    return std::nullopt;
  }
  SurfacePtr loaded(SDL_LoadBMP_RW(stream, 1));
  if (!loaded || loaded->w != header.width || loaded->h != header.height) {
    return std::nullopt;
  }
  SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!converted || SDL_LockSurface(converted.get()) != 0) {
    return std::nullopt;
  }
  DecodedImage image;
  image.width = converted->w;
  image.height = converted->h;
  image.argb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(converted->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * converted->pitch);
    std::copy(row, row + image.width, image.argb.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
  }
  SDL_UnlockSurface(converted.get());
  return image;
}

}  // namespace torq::image
