// The two small pictures the controller shows for each active combo sequence: the game's
// title over the sequence's name, drawn from two glyph sets into a 156 x 32 picture with an
// overlay laid over it. Image A (the overlay's normal look) and image B (its selected look)
// travel together in one 20480-byte slot image in controller memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "combos/glyph_metrics.h"

namespace torq {

constexpr int COMBO_PICTURE_WIDTH = 156;
constexpr int COMBO_PICTURE_HEIGHT = 32;
constexpr std::size_t COMBO_PICTURE_PIXELS = COMBO_PICTURE_WIDTH * COMBO_PICTURE_HEIGHT;
constexpr std::size_t COMBO_PICTURE_BYTES = COMBO_PICTURE_PIXELS * 2;  // 9984, RGB565
constexpr std::size_t COMBO_SLOT_IMAGE_BYTES = 20480;                  // A, then B, then 512 unused bytes
constexpr int GLYPH_SET_SIDE = 128;

// Where the two lines start, and where the text must end: a character whose advance would
// reach this edge less the width of "..." is replaced by "..." and the text stops there.
constexpr int COMBO_TITLE_X = 18, COMBO_TITLE_Y = 3;
constexpr int COMBO_NAME_X = 7, COMBO_NAME_Y = 16;
constexpr int COMBO_TEXT_RIGHT_EDGE = 154;

// The carried pictures the combo images are made from; empty spans when one is missing.
struct ComboImageArtwork {
  std::span<const std::uint8_t> titleGlyphs;  // 128 x 128 RGBA
  std::span<const std::uint8_t> nameGlyphs;   // 128 x 128 RGBA
  std::span<const std::uint8_t> overlayA;     // 156 x 32 RGBA
  std::span<const std::uint8_t> overlayB;     // 156 x 32 RGBA
  std::optional<GlyphMetricsTable> metrics;   // shared by both glyph sets

  [[nodiscard]] bool Complete() const;
};

// The artwork carried inside the program.
[[nodiscard]] ComboImageArtwork EmbeddedComboImageArtwork();

// A 156 x 32 RGB picture (3 bytes a pixel) the text is drawn into.
using ComboPictureRgb = std::span<std::uint8_t, COMBO_PICTURE_PIXELS * 3>;

// Draws `text` from `glyphs` with its first character's pen at (x, y), blending each glyph
// over the picture; the ellipsis rule above with `ellipsisWidth` the advance of "...".
// Characters outside 32..126 are drawn as spaces. Pixels outside the picture are skipped.
void DrawGlyphText(ComboPictureRgb picture, std::span<const std::uint8_t> glyphs, const GlyphMetricsTable& metrics,
                   int ellipsisWidth, const char* text, int x, int y);

// Renders the slot image of one sequence: image A at offset 0, image B at offset 9984, the
// rest zero. False (the image left all zero) when the artwork is incomplete or a text is
// missing.
[[nodiscard]] bool RenderComboSlotImage(const ComboImageArtwork& artwork, int ellipsisWidth, const char* gameTitle,
                                        const char* sequenceName,
                                        std::span<std::uint8_t, COMBO_SLOT_IMAGE_BYTES> image);

}  // namespace torq
