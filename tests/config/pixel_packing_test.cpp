/*
 * Checks a row packer that turns RGB bytes into 5-6-5 pixel words and a blender that mixes an RGBA
 * row into an RGB row in place. Each test passes small arrays and a pixel count, then compares the
 * output bytes with values worked out by hand, so both the rounding and the byte order are pinned.
 */
#include "formats/pixel_packing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace torq {
namespace {

struct PackCase {
  std::array<std::uint8_t, 3> rgb;
  std::array<std::uint8_t, 2> packed;
};

TEST(PackRgb565, PacksHighByteFirstAndDropsLowBits) {
  // For {8, 4, 8} the kept parts are 8>>3 = 1, 4>>2 = 1 and 8>>3 = 1, so the word is 1<<11 | 1<<5
  // | 1 = 0x0821, stored as 0x08, 0x21.
  const PackCase cases[] = {
      {{7, 3, 7}, {0x00, 0x00}},  // every bit below the kept ones is dropped
      {{8, 4, 8}, {0x08, 0x21}},  // the lowest kept bit of each channel
      {{255, 255, 255}, {0xFF, 0xFF}}, {{255, 0, 0}, {0xF8, 0x00}},
      {{0, 255, 0}, {0x07, 0xE0}},     {{0, 0, 255}, {0x00, 0x1F}},
  };
  for (const PackCase& c : cases) {
    // The 0xAA fill makes an output byte that was never written differ from the zeros the first
    // case expects.
    std::array<std::uint8_t, 2> out{0xAA, 0xAA};
    PackRgb565(c.rgb.data(), out.data(), 1);
    EXPECT_EQ(out, c.packed) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
  }
}

TEST(PackRgb565, PacksEveryPixelOfARow) {
  const std::uint8_t rgb[] = {255, 255, 255, 8, 4, 8, 0, 0, 0};
  std::uint8_t out[6] = {};
  PackRgb565(rgb, out, 3);
  const std::uint8_t expected[] = {0xFF, 0xFF, 0x08, 0x21, 0x00, 0x00};
  EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(expected)));
}

TEST(BlendRgba, TruncatesEachQuotientOnItsOwn) {
  const std::uint8_t source[] = {200, 100, 50, 128};
  std::uint8_t destination[] = {10, 20, 30};
  BlendRgba(source, destination, 1);
  // Red is 10*127/255 = 4 plus 200*128/255 = 100; one division of the sum would give 105.
  EXPECT_EQ(destination[0], 104);
  // Green is 20*127/255 = 9 plus 100*128/255 = 50; blue is 14 plus 25.
  EXPECT_EQ(destination[1], 59);
  EXPECT_EQ(destination[2], 39);
}

TEST(BlendRgba, ZeroAlphaKeepsAndFullAlphaCopies) {
  const std::uint8_t source[] = {1, 2, 3, 0, 201, 202, 203, 255};
  std::uint8_t destination[] = {90, 91, 92, 93, 94, 95};
  BlendRgba(source, destination, 2);
  const std::uint8_t expected[] = {90, 91, 92, 201, 202, 203};
  EXPECT_TRUE(std::equal(std::begin(destination), std::end(destination), std::begin(expected)));
}

TEST(BlendRgba, WhiteOverWhiteStaysInRange) {
  // 255*(255-a)/255 + 255*a/255 must never pass 255 whatever the alpha.
  for (int alpha = 0; alpha <= 255; ++alpha) {
    const std::uint8_t source[] = {255, 255, 255, static_cast<std::uint8_t>(alpha)};
    std::uint8_t destination[] = {255, 255, 255};
    BlendRgba(source, destination, 1);
    EXPECT_GE(destination[0], 254) << alpha;  // both quotients truncate: 254 at worst
  }
}

}  // namespace
}  // namespace torq
