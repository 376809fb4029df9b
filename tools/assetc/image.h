// An RGBA picture in memory, and reading and writing it as PNG.
//
// The writer is deterministic on purpose: a fixed zlib level, no time or text chunks and
// no gamma, so that building the same sources twice gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torq::assetc {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

  [[nodiscard]] std::uint8_t* Pixel(int x, int y) {
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
  [[nodiscard]] const std::uint8_t* Pixel(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
  // Copies the whole of `source` with its top-left corner at (x, y); no blending.
  void Paste(const Image& source, int x, int y);
};

[[nodiscard]] bool ReadPng(const std::string& path, Image& image, std::string& error);
[[nodiscard]] bool WritePng(const std::string& path, const Image& image, std::string& error);

// Whole-file helpers.
[[nodiscard]] bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);
[[nodiscard]] bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
[[nodiscard]] bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace torq::assetc
