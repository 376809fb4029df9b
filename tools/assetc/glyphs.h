// Rasterising the printable ASCII characters of a TrueType face with FreeType, and packing
// them into one picture, as the program's bitmap fonts and the controller's glyph sets need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetc/image.h"

namespace torq::assetc {

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

// One character's cell: the full line height, with the ink sitting on the common baseline,
// so that drawing cells side by side at one y lines the text up.
struct GlyphCell {
  int code = 0;
  int x = 0, y = 0;                    // cell position in the packed page
  int width = 0, height = 0;           // cell size
  int spaceBefore = 0;                 // pen movement before the cell
  int spaceAfter = 0;                  // pen movement after the cell
  std::vector<std::uint8_t> coverage;  // width * height, 0..255
};

struct GlyphPage {
  std::vector<GlyphCell> cells;  // one per character 32..126, in order
  int lineHeight = 0;
  int pageWidth = 0, pageHeight = 0;
};

// Renders characters 32..126 of `fontPath` at an em size of `pixelSize` pixels and packs the
// cells into a page `pageWidth` wide (height: the next power of two that holds them, or
// exactly `fixedHeight` when that is above 0). `padding` pixels separate the cells.
[[nodiscard]] bool RenderGlyphPage(const std::string& fontPath, int pixelSize, int pageWidth, int fixedHeight,
                                   int padding, GlyphPage& page, std::string& error);

// The advance width in pixels of `text` (printable ASCII) at an em size of `pixelSize`,
// with the same hinting the pages use; the picture templates size their text with it.
[[nodiscard]] bool MeasureText(const std::string& fontPath, int pixelSize, const std::string& text, double& width,
                               std::string& error);

// The page as RGBA: every pixel the given colour, the coverage as its alpha.
[[nodiscard]] Image GlyphPageImage(const GlyphPage& page, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The text descriptor the engine's font loader reads.
[[nodiscard]] std::string FontDescriptor(const GlyphPage& page, const std::string& bitmapName);

// The combo glyph metrics: per character six little-endian signed 32-bit values
// (source x, source y, width, height, space before, space after).
[[nodiscard]] std::vector<std::uint8_t> GlyphMetricsTable(const GlyphPage& page);

}  // namespace torq::assetc
