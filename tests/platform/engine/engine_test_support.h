// Shared pieces of the engine tests: an initiated headless engine with its log in a
// temporary directory, and encoders that make test pictures in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/headless/headless_engine.h"
#include "tests/support/temp_dir.h"

namespace torq::test {

using TempDir = torq::testing::TempDir;

class HeadlessEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  TempDir dir;
  HeadlessEngine engine;
  std::vector<std::string> logLines;  // what the observer saw
};

struct PngRecipe {
  int width = 0;
  int height = 0;
  int colorType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  std::vector<std::uint8_t> rows;          // packed rows as stored in the file
  std::vector<std::uint8_t> palette;       // RGB triples, for palette pictures
  std::vector<std::uint8_t> paletteAlpha;  // tRNS for palette pictures
  bool interlaced = false;
};

[[nodiscard]] std::vector<std::uint8_t> EncodePng(const PngRecipe& recipe);
// An 8-bit RGBA PNG of 0xAARRGGBB pixels.
[[nodiscard]] std::vector<std::uint8_t> EncodePngArgb(int width, int height, const std::vector<std::uint32_t>& argb);
// A baseline JPEG (quality 95) of the RGB part of the pixels; a greyscale one of their
// green channel when grey is set; progressive (several scans) when progressive is set.
[[nodiscard]] std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& argb,
                                                   bool grey = false, bool progressive = false);
// A CMYK JPEG with Adobe's marker (inks stored inverted, as Adobe's writers do) of 4 bytes
// a pixel.
[[nodiscard]] std::vector<std::uint8_t> EncodeJpegCmyk(int width, int height, const std::vector<std::uint8_t>& cmyk);
// A 24-bit BMP (or a 32-bit one with alpha) through SDL_SaveBMP.
[[nodiscard]] std::vector<std::uint8_t> EncodeBmp(int width, int height, const std::vector<std::uint32_t>& argb,
                                                  int bitsPerPixel = 24);

// Pixels of a w x h test pattern: every pixel different, alpha 255.
[[nodiscard]] std::vector<std::uint32_t> Pattern(int width, int height);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
[[nodiscard]] std::vector<std::string> ReadLines(const std::string& path);

}  // namespace torq::test
