// The direct path for the quads the program draws most: axis-aligned, unrotated rectangles
// of one colour, filled or textured from a power-of-two texture at whole-pixel positions,
// fully inside the canvas. It writes the canvas's pixels itself, with exactly the arithmetic
// of SDL's software renderer (nearest sampling, modulation, source-over or additive blend),
// so a quad looks the same on either path; everything else is left to SDL's geometry.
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
};

// Draws the quad and returns true, or returns false without touching a pixel when the quad
// is not one the direct path draws exactly. `texture` is nullptr for an untextured quad.
[[nodiscard]] bool BlitAxisAlignedQuad(const hgeQuad& quad, const TexelSource* texture, const PixelTarget& target);

}  // namespace torq
