/*
 * Composes the two RGB565 pictures of a combo slot from the embedded artwork. RenderComboSlotImage
 * checks the artwork and the texts, then runs the same steps twice with a different overlay: both
 * text lines are blended onto a black RGB picture, the overlay goes over them, and the result is
 * packed into the slot image. One metrics table gives each glyph's place and spacing for both
 * glyph sets.
 */
#include "combos/combo_images.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "assets/embedded_assets.h"
#include "formats/pixel_packing.h"

namespace torq {
namespace {

constexpr std::size_t kGlyphSetBytes = GLYPH_SET_SIDE * GLYPH_SET_SIDE * RGBA_BYTES_PER_PIXEL;
constexpr std::size_t kOverlayBytes = COMBO_PICTURE_PIXELS * RGBA_BYTES_PER_PIXEL;

// A picture of the wrong size becomes an empty span, so Complete turns the artwork down before a
// blend could run past the end of short data.
std::span<const std::uint8_t> Sized(const char* name, std::size_t size) {
  std::span<const std::uint8_t> bytes = assets::Find(name);
  return bytes.size() == size ? bytes : std::span<const std::uint8_t>{};
}

const GlyphMetrics& MetricsOf(const GlyphMetricsTable& metrics, char c) {
  // Going through unsigned char keeps bytes from 128 up positive where char is signed. 'A' gives
  // entry 65 - 32 = 33; a code outside the table gets entry 0, the space.
  const int code = static_cast<unsigned char>(c);
  const int index = (code >= kFirstGlyph && code < kFirstGlyph + kGlyphCount) ? code - kFirstGlyph : 0;
  return metrics[static_cast<std::size_t>(index)];
}

// Blends one glyph's cell from the set onto the picture at (x, y), row by row; the parts of
// the cell outside the set or the picture are left out.
void BlendGlyph(ComboPictureRgb picture, std::span<const std::uint8_t> glyphs, const GlyphMetrics& glyph, int x,
                int y) {
  for (int row = 0; row < glyph.height; ++row) {
    const int sourceY = glyph.sourceY + row;
    const int targetY = y + row;
    if (sourceY < 0 || sourceY >= GLYPH_SET_SIDE || targetY < 0 || targetY >= COMBO_PICTURE_HEIGHT) continue;
    for (int column = 0; column < glyph.width; ++column) {
      const int sourceX = glyph.sourceX + column;
      const int targetX = x + column;
      if (sourceX < 0 || sourceX >= GLYPH_SET_SIDE || targetX < 0 || targetX >= COMBO_PICTURE_WIDTH) continue;
      const std::size_t from = (static_cast<std::size_t>(sourceY) * GLYPH_SET_SIDE + sourceX) * RGBA_BYTES_PER_PIXEL;
      // Picture pixel (10, 2) starts at byte (2 * 156 + 10) * 3 = 966. The glyph set has rows of
      // 128 pixels, so its offset is worked out separately.
      const std::size_t to = (static_cast<std::size_t>(targetY) * COMBO_PICTURE_WIDTH + targetX) * RGB_BYTES_PER_PIXEL;
      BlendRgba(glyphs.data() + from, picture.data() + to, 1);
    }
  }
}

void RenderPicture(const ComboImageArtwork& artwork, int ellipsisWidth, const char* gameTitle, const char* sequenceName,
                   std::span<const std::uint8_t> overlay, std::uint8_t* packed) {
  std::array<std::uint8_t, COMBO_PICTURE_PIXELS * RGB_BYTES_PER_PIXEL> rgb{};
  DrawGlyphText(rgb, artwork.titleGlyphs, *artwork.metrics, ellipsisWidth, gameTitle, COMBO_TITLE_X, COMBO_TITLE_Y);
  DrawGlyphText(rgb, artwork.nameGlyphs, *artwork.metrics, ellipsisWidth, sequenceName, COMBO_NAME_X, COMBO_NAME_Y);
  // Comes after both texts so that the overlay can cover them, and before packing because blending
  // needs three bytes a pixel.
  BlendRgba(overlay.data(), rgb.data(), COMBO_PICTURE_PIXELS);
  PackRgb565(rgb.data(), packed, COMBO_PICTURE_PIXELS);
}

}  // namespace

bool ComboImageArtwork::Complete() const {
  return titleGlyphs.size() == kGlyphSetBytes && nameGlyphs.size() == kGlyphSetBytes &&
         overlayA.size() == kOverlayBytes && overlayB.size() == kOverlayBytes && metrics.has_value();
}

ComboImageArtwork EmbeddedComboImageArtwork() {
  return ComboImageArtwork{Sized("comboTitleGlyphs.rgba", kGlyphSetBytes),
                           Sized("comboNameGlyphs.rgba", kGlyphSetBytes), Sized("comboOverlayA.rgba", kOverlayBytes),
                           Sized("comboOverlayB.rgba", kOverlayBytes), EmbeddedGlyphMetrics()};
}

void DrawGlyphText(ComboPictureRgb picture, std::span<const std::uint8_t> glyphs, const GlyphMetricsTable& metrics,
                   int ellipsisWidth, const char* text, int x, int y) {
  // BlendGlyph limits its reads by the 128 x 128 side and not by the span's length, so a set of
  // any other size must be refused here.
  if (text == nullptr || glyphs.size() != kGlyphSetBytes) return;
  const GlyphMetrics& dot = MetricsOf(metrics, '.');
  for (const char* c = text; *c != 0; ++c) {
    const GlyphMetrics& glyph = MetricsOf(metrics, *c);
    // With an ellipsis width of 9 the limit is 154 - 9 = 145: at x = 130 an advance of 14 is
    // drawn, one of 15 brings the dots. There is no look-ahead, so this holds for the text's last
    // character too.
    if (x + glyph.spaceBefore + glyph.width + glyph.spaceAfter >= COMBO_TEXT_RIGHT_EDGE - ellipsisWidth) {
      for (int i = 0; i < 3; ++i) {
        x += dot.spaceBefore;
        BlendGlyph(picture, glyphs, dot, x, y);
        x += dot.width;
      }
      return;
    }
    x += glyph.spaceBefore;
    BlendGlyph(picture, glyphs, glyph, x, y);
    x += glyph.width + glyph.spaceAfter;
  }
}

bool RenderComboSlotImage(const ComboImageArtwork& artwork, int ellipsisWidth, const char* gameTitle,
                          const char* sequenceName, std::span<std::uint8_t, COMBO_SLOT_IMAGE_BYTES> image) {
  // Cleared before the checks, so a refusal leaves zeros, as does success in the bytes after the
  // two pictures: 20480 - 2 * 9984 = 512.
  std::fill(image.begin(), image.end(), std::uint8_t{0});
  // Complete also establishes that the metrics are present, which RenderPicture dereferences
  // without a test. An empty text is accepted and draws nothing.
  if (!artwork.Complete() || gameTitle == nullptr || sequenceName == nullptr) return false;
  RenderPicture(artwork, ellipsisWidth, gameTitle, sequenceName, artwork.overlayA, image.data());
  RenderPicture(artwork, ellipsisWidth, gameTitle, sequenceName, artwork.overlayB, image.data() + COMBO_PICTURE_BYTES);
  return true;
}

}  // namespace torq
