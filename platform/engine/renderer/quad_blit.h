// The quads the program draws most: axis-aligned, unrotated rectangles of one colour, filled
// or textured from a power-of-two texture at whole-pixel positions, fully inside the canvas,
// and the pixel target and texel source every quad is drawn with (software_raster.h draws
// every other quad too). BlitAxisAlignedQuad draws only the quads of that kind, as SDL's
// software renderer does (a test compares it with SDL on random pictures).
#pragma once

#include <cstdint>

#include "platform/engine/engine.h"

namespace torq {

struct PixelTarget {
  std::uint32_t* pixels = nullptr;  // 0xAARRGGBB
  int pitchWords = 0;
  int width = 0;
  int height = 0;
};

struct TexelSource {
  const std::uint32_t* pixels = nullptr;  // 0xAARRGGBB, width words a row
  int width = 0;
  int height = 0;
  // Optional: for each row, width + 1 running counts of the texels that are not opaque
  // (alpha below 255), so that a rectangle of texels can be told opaque quickly.
  const std::uint16_t* notOpaqueCounts = nullptr;
};

// Draws the quad and returns true, or returns false without touching a pixel when the quad
// is not of that kind. `texture` is nullptr for an untextured quad.
[[nodiscard]] bool BlitAxisAlignedQuad(const hgeQuad& quad, const TexelSource* texture, const PixelTarget& target);

}  // namespace torq
