// A test picture in which every pixel tells where it is, and the controller bytes of any
// 160 x 128 window of it worked out from the colour rule on their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controller/update_worker.h"
#include "platform/engine/image/image_codec.h"

namespace torq::testing {

// Red from x, green from both, blue from y.
inline std::uint32_t PatternPixel(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>((x * 5) & 0xFF) << 16 |
         static_cast<std::uint32_t>((x / 51 * 37 + y * 3) & 0xFF) << 8 | static_cast<std::uint32_t>((y * 11) & 0xFF);
}

inline std::vector<std::uint32_t> PatternPicture(int width, int height) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(PatternPixel(x, y));
  }
  return pixels;
}

// Writes the pattern as an 8-bit RGB PNG; false when the file cannot be written.
[[nodiscard]] inline bool WritePatternPng(const std::string& path, int width, int height) {
  const std::vector<std::uint32_t> pixels = PatternPicture(width, height);
  return image::WritePng(path, pixels.data(), width, height, width);
}

// The start of a PNG whose header declares width x height (with a correct checksum) followed
// by 4 KiB of nothing: a picture that would be huge if anyone believed it.
inline std::vector<std::uint8_t> OversizedPngBytes(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const std::uint32_t size : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(size >> shift));
  png.insert(png.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 12; i < png.size(); ++i) {
    crc ^= png[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(crc >> shift));
  png.resize(png.size() + 4096, 0);
  return png;
}

// The controller's bytes for the window at (left, top): 5 bits of red, 6 of green, 5 of
// blue, high byte first.
inline CustomImageBuffer ExpectedWindow(int left, int top) {
  CustomImageBuffer bytes{};
  std::size_t at = 0;
  for (int row = 0; row < CUSTOM_IMAGE_HEIGHT; ++row) {
    for (int column = 0; column < CUSTOM_IMAGE_WIDTH; ++column) {
      const std::uint32_t p = PatternPixel(left + column, top + row);
      const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      bytes[at++] = static_cast<std::uint8_t>((r & 0xF8) | (g >> 5));
      bytes[at++] = static_cast<std::uint8_t>(((g << 3) & 0xE0) | (b >> 3));
    }
  }
  return bytes;
}

}  // namespace torq::testing
