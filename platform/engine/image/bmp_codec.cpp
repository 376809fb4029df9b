// BMP through SDL's reader. SDL allocates the whole surface from the header's size before
// reading any pixel, so the size is checked here first.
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

// Width and height from the file and information headers; false when they are missing.
bool ReadBmpSize(const std::uint8_t* data, std::size_t size, std::int64_t& width, std::int64_t& height) {
  constexpr std::size_t kInfoHeaderOffset = 14;
  if (size < kInfoHeaderOffset + 4) {
    return false;
  }
  const std::int64_t headerSize = ReadLe(data + kInfoHeaderOffset, 4, false);
  if (headerSize == 12) {  // the old OS/2 header: 16-bit sizes
    if (size < kInfoHeaderOffset + 12) {
      return false;
    }
    width = ReadLe(data + 18, 2, false);
    height = ReadLe(data + 20, 2, false);
    return true;
  }
  if (headerSize < 40 || size < kInfoHeaderOffset + 40) {
    return false;
  }
  width = ReadLe(data + 18, 4, true);
  height = std::llabs(ReadLe(data + 22, 4, true));  // negative: rows stored top-down
  return true;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

std::optional<DecodedImage> DecodeBmp(const std::uint8_t* data, std::size_t size, int maxSide) {
  std::int64_t width = 0;
  std::int64_t height = 0;
  if (size > 0x7FFFFFFF || !ReadBmpSize(data, size, width, height) || !AcceptableSize(width, height, maxSide)) {
    return std::nullopt;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (stream == nullptr) {
    return std::nullopt;
  }
  SurfacePtr loaded(SDL_LoadBMP_RW(stream, 1));
  if (!loaded || loaded->w != width || loaded->h != height) {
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
