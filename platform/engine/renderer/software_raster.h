// The software rasteriser: every drawing command of the engine turned into pixels of the
// canvas, exactly as SDL 2's software renderer drew them when the engine was built on it
// (SDL_RenderGeometry of a quad as two triangles, SDL_RenderDrawPoints, SDL_RenderClear), so
// that the pictures and the tests' screenshots stay what they were. A test draws random
// commands here and through SDL and compares every pixel.
//
// What SDL does with a quad, and so what this does:
// - A quad whose corners make an upright rectangle of one colour (the quads the program
//   draws) is a rectangle: untextured, a blended fill of the rectangle from the corners
//   truncated to whole pixels (at least one pixel each way); textured, a copy of the texel
//   rectangle (texture coordinates times the size, truncated) to the truncated destination:
//   unscaled, scaled in 16.16 steps from the middle of the first, or, when a scaled copy
//   reaches past the canvas, scaled first and then blended as an unscaled copy. Texture
//   coordinates that run backwards mirror the picture.
// - Any other quad is two triangles (corners 0, 1, 2 and 0, 2, 3) at whole-pixel corners,
//   filled by the top-left rule at pixel middles, colours and texture coordinates
//   interpolated across them.
// - Texture coordinates outside 0..1 draw nothing.
//
// Every call takes a clip rectangle (inside the canvas): it changes only the pixels inside
// it, and those exactly as the unclipped call would, so a picture can be redrawn piece by
// piece.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/renderer/canvas.h"
#include "platform/engine/renderer/line_raster.h"
#include "platform/engine/renderer/quad_blit.h"

namespace torq {

// Every pixel of the clip set to the colour (alpha included, no blending).
void RasterClear(const PixelTarget& target, std::uint32_t color, const PixelRect& clip);
// Each point blended with the colour (source-over, as SDL's blended points).
void RasterPoints(const PixelTarget& target, std::span<const LinePixel> points, std::uint32_t color,
                  const PixelRect& clip);
// The quad; `texture` is nullptr for an untextured quad.
void RasterQuad(const PixelTarget& target, const hgeQuad& quad, const TexelSource* texture, const PixelRect& clip);

// The pixels the quad sets to values of its own, whatever they were before (an opaque fill,
// or a copy of opaque texels under an opaque colour, source-over): a rectangle inside the
// canvas, empty when there is none or it cannot be told (additive quads, triangles, a
// texture without counts of its opaque texels). Drawing the quad makes whatever was drawn
// there before it irrelevant.
[[nodiscard]] PixelRect QuadOpaqueCover(const hgeQuad& quad, const TexelSource* texture, int width, int height);
// The running counts TexelSource::notOpaqueCounts wants, for a picture of at most 65535
// texels a row.
void CountNotOpaqueTexels(const std::uint32_t* pixels, int width, int height, std::vector<std::uint16_t>& counts);

// The pixels a quad can change at most (a rectangle around its corners, inside the
// canvas); the whole canvas for corners that are not finite numbers.
[[nodiscard]] PixelRect QuadFootprint(const hgeQuad& quad, int width, int height);
[[nodiscard]] PixelRect LineFootprint(float x1, float y1, float x2, float y2, int width, int height);

}  // namespace torq
