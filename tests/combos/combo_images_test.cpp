// The pictures of an active combo: text from the two glyph sets under the overlays, and the
// "..." that ends a text too long for the picture.
#include "combos/combo_images.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/reference_combo_image.h"

namespace torq {
namespace {

int EmbeddedEllipsis() { return EllipsisAdvance(*EmbeddedGlyphMetrics()); }

std::vector<std::uint8_t> Render(const char* title, const char* name) {
  std::vector<std::uint8_t> image(COMBO_SLOT_IMAGE_BYTES, 0xCC);
  const ComboImageArtwork artwork = EmbeddedComboImageArtwork();
  EXPECT_TRUE(artwork.Complete());
  EXPECT_TRUE(RenderComboSlotImage(artwork, EmbeddedEllipsis(), title, name,
                                   std::span<std::uint8_t, COMBO_SLOT_IMAGE_BYTES>(image.data(), image.size())));
  return image;
}

// The rightmost column with ink when `text` is drawn on black; -1 for none.
int RightmostInk(const char* text) {
  std::array<std::uint8_t, COMBO_PICTURE_PIXELS * 3> rgb{};
  const ComboImageArtwork artwork = EmbeddedComboImageArtwork();
  DrawGlyphText(rgb, artwork.titleGlyphs, *artwork.metrics, EmbeddedEllipsis(), text, COMBO_TITLE_X, COMBO_TITLE_Y);
  int rightmost = -1;
  for (int y = 0; y < COMBO_PICTURE_HEIGHT; ++y)
    for (int x = 0; x < COMBO_PICTURE_WIDTH; ++x)
      if (rgb[static_cast<std::size_t>((y * COMBO_PICTURE_WIDTH + x) * 3)] != 0) rightmost = std::max(rightmost, x);
  return rightmost;
}

TEST(ComboImages, MatchAnIndependentDrawingOfTheArtwork) {
  struct Case {
    const char* title;
    const char* name;
  };
  for (const Case c : {Case{"Steel Knuckle Circuit", "Piston Wave"},
                       Case{"A Title Far Too Long For The Little Picture Of The Controller", "Name"},
                       Case{"", "A Sequence Name Long Enough To Need The Dots At The End"}}) {
    EXPECT_EQ(Render(c.title, c.name), testing::ReferenceComboImage::Slot(c.title, c.name)) << c.title;
  }
}

TEST(ComboImages, ALongTitleEndsInDotsBeforeTheEdge) {
  const char* longTitle = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  const int cut = RightmostInk(longTitle);
  EXPECT_LT(cut, 154);
  // The dots are drawn where the text stops: the ink ends with a dot, and a short title
  // is not cut at all.
  EXPECT_GT(cut, 154 - 2 * EmbeddedEllipsis());
  EXPECT_LT(RightmostInk("WW"), 60);
}

TEST(ComboImages, MissingTextDrawsNothing) {
  std::vector<std::uint8_t> image(COMBO_SLOT_IMAGE_BYTES, 0xCC);
  EXPECT_FALSE(RenderComboSlotImage(EmbeddedComboImageArtwork(), 9, nullptr, "Name",
                                    std::span<std::uint8_t, COMBO_SLOT_IMAGE_BYTES>(image.data(), image.size())));
  EXPECT_EQ(image, std::vector<std::uint8_t>(COMBO_SLOT_IMAGE_BYTES, 0));
}

}  // namespace
}  // namespace torq
