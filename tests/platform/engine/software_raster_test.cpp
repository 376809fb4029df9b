// The engine's own rasteriser against SDL 2's software renderer, which the engine drew with
// before and whose pictures the program keeps: random quads of every kind (rectangles at
// whole and fractional positions, partly outside the canvas, scaled, mirrored, from textures
// of any size; tilted and shaded quads drawn as triangles), lines and clears, every pixel
// compared. Drawing clipped to a rectangle must change exactly the pixels inside it, exactly
// as the unclipped drawing does. The fast row loops must equal the plain ones.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/engine/renderer/line_raster.h"
#include "platform/engine/renderer/pixel_rows.h"
#include "platform/engine/renderer/software_raster.h"

namespace torq::test {
namespace {

// The canvas is small so that hundreds of rounds can compare it whole. Rows are packed, so pixel
// (x, y) is at y * kWidth + x; the helpers below rely on that.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Texels are stored row by row without gaps, width * height of them, which is why uploads to SDL
// use a pitch of width * 4 bytes.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> texels;
};

std::vector<std::uint32_t> RandomPixels(std::mt19937& random, std::size_t count) {
  std::vector<std::uint32_t> pixels(count);
  for (std::uint32_t& t : pixels) {
    t = static_cast<std::uint32_t>(random());
    if (random() % 3 == 0) t |= 0xFF000000;
    // Applied last, so it overrides the opaque step: about a quarter of the pixels end with zero
    // alpha, a quarter opaque, and half with whatever alpha was drawn.
    if (random() % 4 == 0) t &= 0x00FFFFFF;
  }
  return pixels;
}

// SDL's software renderer over a copy of the canvas, drawing as the engine used to.
class SdlReference {
 public:
  // Works on its own copy, so the caller can start the rasteriser from the same untouched canvas.
  explicit SdlReference(const std::vector<std::uint32_t>& canvas) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    std::memcpy(surface_->pixels, canvas.data(), canvas.size() * 4);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  // The order matters: textures belong to the renderer, and the renderer draws into the surface,
  // so each goes before what it depends on.
  ~SdlReference() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // The class owns raw SDL handles; a copy would destroy them a second time.
  SdlReference(const SdlReference&) = delete;
  SdlReference& operator=(const SdlReference&) = delete;

  // Submits the quad as two triangles sharing the diagonal from corner 0 to corner 2. A null
  // picture means untextured. The result is read through Pixels(), which flushes first.
  void Quad(const hgeQuad& quad, const Picture* picture) {
    // Additive is the absence of the BLEND_ALPHABLEND bit, not a bit of its own.
    const bool additive = (quad.blend & BLEND_ALPHABLEND) == 0;
    const SDL_BlendMode blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // An untextured additive quad goes through a 1 x 1 white texture, so SDL takes its textured
    // path; an untextured blended one has no texture at all.
    const bool whiteTexel = picture == nullptr && additive;
    SDL_Texture* texture = nullptr;
    if (picture != nullptr || whiteTexel) {
      const std::uint32_t white = 0xFFFFFFFF;
      const int w = whiteTexel ? 1 : picture->width, h = whiteTexel ? 1 : picture->height;
      texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      SDL_UpdateTexture(texture, nullptr, whiteTexel ? &white : picture->texels.data(), w * 4);
      SDL_SetTextureBlendMode(texture, blend);
      // Kept until the destructor, since the draw command that uses the texture may still be
      // queued when this method returns.
      textures_.push_back(texture);
    }
    SDL_Vertex vertices[4];
    static constexpr SDL_FPoint kWhole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      const hgeVertex& v = quad.v[i];
      vertices[i].position = SDL_FPoint{v.x, v.y};
      vertices[i].color = SDL_Color{static_cast<Uint8>(v.col >> 16), static_cast<Uint8>(v.col >> 8),
                                    static_cast<Uint8>(v.col), static_cast<Uint8>(v.col >> 24)};
      vertices[i].tex_coord = whiteTexel ? kWhole[i] : SDL_FPoint{v.tx, v.ty};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(renderer_, blend);
    SDL_RenderGeometry(renderer_, texture, vertices, 4, kIndices, 6);
  }

  // The pixels were already chosen by RasterLine, so comparing against this checks how the colour
  // is blended, not which path the line takes.
  void Points(const std::vector<LinePixel>& pixels, std::uint32_t color) {
    std::vector<SDL_Point> points;
    for (const LinePixel& p : pixels) points.push_back(SDL_Point{p.x, p.y});
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                           static_cast<Uint8>(color), static_cast<Uint8>(color >> 24));
    if (!points.empty()) SDL_RenderDrawPoints(renderer_, points.data(), static_cast<int>(points.size()));
  }

  void Clear(std::uint32_t color) {
    // No blending: a clear replaces the old pixels, even when the colour is half transparent.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                           static_cast<Uint8>(color), static_cast<Uint8>(color >> 24));
    SDL_RenderClear(renderer_);
  }

  std::vector<std::uint32_t> Pixels() {
    // Queued commands reach the surface only here for certain, so reading surface_ directly could
    // give an earlier picture.
    SDL_RenderFlush(renderer_);
    const auto* first = static_cast<const std::uint32_t*>(surface_->pixels);
    return std::vector<std::uint32_t>(first, first + kWidth * kHeight);
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;
};

// Half of the results are whole positions from 0 to extent; the other half is split evenly between
// the three special cases. For an extent of 160 these span -80 to 239, -40 to 119.75, and -10 to
// about 155.
float RandomCoordinate(std::mt19937& random, int extent) {
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  switch (below(6)) {
    case 0: return static_cast<float>(below(extent * 2) - extent / 2);       // whole, maybe outside
    case 1: return static_cast<float>(below(extent * 4) - extent) * 0.25f;   // quarters
    case 2: return static_cast<float>(below(extent * 100)) / 97.0f - 10.0f;  // anything
    default: return static_cast<float>(below(extent + 1));                   // whole, inside
  }
}

float RandomTexel(std::mt19937& random, int size) {
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  switch (below(4)) {
    case 0: return static_cast<float>(below(1000)) / 999.0f;
    // One in forty of these lands between 1.00 and 1.09; the rest are the middle of the texture.
    case 1: return below(40) == 0 ? 1.0f + static_cast<float>(below(10)) / 100.0f : 0.5f;  // sometimes outside 0..1
    // A texel boundary, with the far edge included: for size 8 the values run 0, 0.125 and so on
    // up to exactly 1.
    default: return static_cast<float>(below(size + 1)) / static_cast<float>(size);
  }
}

hgeQuad RandomQuad(std::mt19937& random, bool textured, int textureWidth, int textureHeight) {
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  hgeQuad quad;
  std::uint32_t color = static_cast<std::uint32_t>(random());
  if (below(4) == 0) color |= 0xFF000000;
  if (below(4) == 0) color = 0xFFFFFFFF;
  if (below(4) == 0) color |= 0x00FFFFFF;
  if (below(10) == 0) color &= 0x00FFFFFF;
  // Of ten shapes, 0 to 5 are upright in a single colour, 6 is upright with one corner recoloured,
  // and 7 to 9 have free corners.
  const int shape = below(10);
  if (shape < 7) {
    // An upright rectangle (corners maybe in the other order, maybe of no size).
    float x1 = RandomCoordinate(random, kWidth), y1 = RandomCoordinate(random, kHeight);
    // One time in five the rectangle is only 0, 1 or 2 pixels wide, which brings up empty quads
    // and single columns that random corners would rarely give.
    float x2 = below(5) == 0 ? x1 + static_cast<float>(below(3)) : RandomCoordinate(random, kWidth);
    float y2 = below(5) == 0 ? y1 + static_cast<float>(below(3)) : RandomCoordinate(random, kHeight);
    // Five times in six the corners are put in ascending order; otherwise they stay as drawn, so
    // the rectangle may be mirrored in x, y or both.
    if (below(6) != 0) {
      if (x2 < x1) std::swap(x1, x2);
      if (y2 < y1) std::swap(y1, y2);
    }
    float u1 = RandomTexel(random, textureWidth), v1 = RandomTexel(random, textureHeight);
    float u2 = RandomTexel(random, textureWidth), v2 = RandomTexel(random, textureHeight);
    // The texture coordinates are ordered separately from the positions, so the picture can be
    // flipped inside an upright rectangle.
    if (below(4) != 0) {
      if (u2 < u1) std::swap(u1, u2);
      if (v2 < v1) std::swap(v1, v2);
    }
    const float corners[4][4] = {{x1, y1, u1, v1}, {x2, y1, u2, v1}, {x2, y2, u2, v2}, {x1, y2, u1, v2}};
    for (int i = 0; i < 4; ++i) {
      quad.v[i].x = corners[i][0];
      quad.v[i].y = corners[i][1];
      quad.v[i].tx = corners[i][2];
      quad.v[i].ty = corners[i][3];
      quad.v[i].col = color;
    }
    if (shape == 6) quad.v[below(4)].col = static_cast<std::uint32_t>(random());  // shaded: triangles
  } else {
    // Four corners anywhere: two triangles.
    for (hgeVertex& v : quad.v) {
      v.x = RandomCoordinate(random, kWidth);
      v.y = RandomCoordinate(random, kHeight);
      v.tx = RandomTexel(random, textureWidth);
      v.ty = RandomTexel(random, textureHeight);
      v.col = below(2) == 0 ? color : static_cast<std::uint32_t>(random());
    }
  }
  (void)textured;
  quad.blend = below(4) == 0 ? (BLEND_COLORMUL | BLEND_ALPHAADD) : BLEND_DEFAULT;
  return quad;
}

// SDL's triangles read texels past the texture's edge when a triangle's three corners all
// sit on its right (or bottom) edge: the one case the rasteriser (which stays inside the
// texture) cannot match, and one the program never draws.
bool SdlReadsPastTheTexture(const hgeQuad& quad, int width, int height) {
  static constexpr int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& corners : kTriangles) {
    bool allRight = true, allBottom = true;
    for (const int i : corners) {
      // Truncated as a texel index and compared for equality: with a width of 64, a coordinate of
      // 1.0 gives 64 and counts, 0.999 gives 63 and 1.05 gives 67, which do not.
      allRight = allRight && static_cast<int>(quad.v[i].tx * static_cast<float>(width)) == width;
      allBottom = allBottom && static_cast<int>(quad.v[i].ty * static_cast<float>(height)) == height;
    }
    // One such triangle is enough to rule out the whole quad, as both are drawn in the same call.
    if (allRight || allBottom) return true;
  }
  return false;
}

// Only points into the vector, which must hold the full canvas and must not be resized while the
// target is in use.
PixelTarget TargetOf(std::vector<std::uint32_t>& pixels) { return PixelTarget{pixels.data(), kWidth, kWidth, kHeight}; }

PixelRect RandomClip(std::mt19937& random) {
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int x = below(kWidth), y = below(kHeight);
  // At least one pixel and never past the canvas: x = 159 leaves a width of exactly 1.
  return PixelRect{x, y, 1 + below(kWidth - x), 1 + below(kHeight - y)};
}

// Pixels inside the clip as in `drawn`, outside as in `before`.
std::vector<std::uint32_t> Spliced(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& drawn,
                                   const PixelRect& clip) {
  // The clip must lie inside the canvas, as indices are not checked. Right and Bottom are
  // exclusive, so an empty clip returns `before` unchanged.
  std::vector<std::uint32_t> out = before;
  for (int y = clip.y; y < clip.Bottom(); ++y) {
    for (int x = clip.x; x < clip.Right(); ++x)
      out[static_cast<std::size_t>(y * kWidth + x)] = drawn[static_cast<std::size_t>(y * kWidth + x)];
  }
  return out;
}

class SoftwareRasterTest : public ::testing::TestWithParam<std::pair<int, int>> {};

// Each round that is not skipped takes SDL's picture as the truth and holds the rasteriser to it:
// unclipped, then clipped. QuadFootprint and, where it applies, QuadOpaqueCover are then checked
// against the same picture.
TEST_P(SoftwareRasterTest, QuadsAsSdlDrawsThem) {
  const auto [textureWidth, textureHeight] = GetParam();
  std::mt19937 random(static_cast<unsigned>(textureWidth * 7919 + textureHeight));
  const Picture picture{textureWidth, textureHeight,
                        RandomPixels(random, static_cast<std::size_t>(textureWidth) * textureHeight)};
  const TexelSource texels{picture.texels.data(), picture.width, picture.height};
  // The same picture with half its texels made opaque, and its opacity counts.
  Picture opaquer = picture;
  // The first half becomes opaque throughout, the second half at even indices: of 8 texels, 0 to 4
  // and 6. Quads can thus fall on wholly opaque areas as well as on mixed ones.
  for (std::size_t i = 0; i < opaquer.texels.size(); ++i) {
    if (i % 2 == 0 || i < opaquer.texels.size() / 2) opaquer.texels[i] |= 0xFF000000;
  }
  std::vector<std::uint16_t> counts;
  // Must run after the texels have their final alpha, because the counts describe them. `counted`
  // points at both vectors, so neither may change from here on.
  CountNotOpaqueTexels(opaquer.texels.data(), opaquer.width, opaquer.height, counts);
  const TexelSource counted{opaquer.texels.data(), opaquer.width, opaquer.height, counts.data()};
  int covers = 0;
  for (int round = 0; round < 600; ++round) {
    const bool textured = random() % 5 != 0;
    const hgeQuad quad = RandomQuad(random, textured, textureWidth, textureHeight);
    const std::vector<std::uint32_t> canvas = RandomPixels(random, kWidth * kHeight);
    // Skipped rather than compared, since SDL's result here depends on memory outside the texture.
    // Untextured quads read no texels and are kept.
    if (textured && SdlReadsPastTheTexture(quad, textureWidth, textureHeight)) continue;
    // Odd rounds use the picture with counts, even ones the picture without, so the rasteriser is
    // held to SDL's pixels both ways.
    const bool useOpaquer = round % 2 == 1;
    const Picture& drawn = useOpaquer ? opaquer : picture;
    const TexelSource& source = useOpaquer ? counted : texels;
    SdlReference sdl(canvas);
    sdl.Quad(quad, textured ? &drawn : nullptr);
    const std::vector<std::uint32_t> expected = sdl.Pixels();
    std::vector<std::uint32_t> ours = canvas;
    RasterQuad(TargetOf(ours), quad, textured ? &source : nullptr, PixelRect{0, 0, kWidth, kHeight});
    // Printed before the assertion ends the test. %a writes floats in hexadecimal without
    // rounding, so the failing quad can be rebuilt exactly.
    if (ours != expected) {
      for (const hgeVertex& v : quad.v) {
        std::printf("(%a, %a) %08x (%a, %a)\n", v.x, v.y, v.col, v.tx, v.ty);
      }
      // At most ten differing pixels are listed. The index is turned back into a position: 325 is
      // x = 5, y = 2.
      for (int i = 0, shown = 0; i < kWidth * kHeight && shown < 10; ++i) {
        if (ours[i] != expected[i]) {
          std::printf("pixel %d,%d was %08x ours %08x sdl %08x\n", i % kWidth, i / kWidth, canvas[i], ours[i],
                      expected[i]);
          ++shown;
        }
      }
    }
    ASSERT_EQ(ours, expected) << "round " << round << " textured " << textured << " blend " << quad.blend;
    // Clipped: the same pixels inside the clip, none changed outside it.
    const PixelRect clip = RandomClip(random);
    std::vector<std::uint32_t> clipped = canvas;
    RasterQuad(TargetOf(clipped), quad, textured ? &source : nullptr, clip);
    // The expected picture is SDL's unclipped one cut to the clip. This catches a rasteriser that
    // restarts its texture stepping at the clip's edge as well as one that draws outside it.
    ASSERT_EQ(clipped, Spliced(canvas, expected, clip)) << "round " << round << " clipped";
    // Every quad stays inside its footprint.
    const PixelRect footprint = QuadFootprint(quad, kWidth, kHeight);
    // Taking only the footprint from the drawn picture must give that picture back, which holds
    // just when no pixel outside the footprint changed.
    ASSERT_EQ(expected, Spliced(canvas, expected, footprint)) << "round " << round << " footprint";
    // What it covers with pixels of its own does not depend on the pixels before.
    const PixelRect cover =
        useOpaquer || !textured ? QuadOpaqueCover(quad, textured ? &counted : nullptr, kWidth, kHeight) : PixelRect{};
    // Empty for textured quads on even rounds, as their picture has no counts, and whenever
    // QuadOpaqueCover finds nothing to promise.
    if (!cover.Empty()) {
      ++covers;
      // Draws the same quad over an unrelated canvas. Inside the cover both results must agree; a
      // pixel that let the old canvas through would almost surely differ.
      std::vector<std::uint32_t> other = RandomPixels(random, kWidth * kHeight);
      RasterQuad(TargetOf(other), quad, textured ? &counted : nullptr, PixelRect{0, 0, kWidth, kHeight});
      ASSERT_EQ(Spliced(other, expected, cover), other) << "round " << round << " cover";
    }
  }
  // Guards the cover check itself: if QuadOpaqueCover returned empty rectangles throughout, the
  // loop would pass without testing anything.
  EXPECT_GT(covers, 10);
}

// Powers of two stand beside sizes such as 37 x 23, where a texel boundary like 1 / 37 has no
// exact float and rounding decides which texel is read.
INSTANTIATE_TEST_SUITE_P(TextureSizes, SoftwareRasterTest,
                         ::testing::Values(std::pair{256, 128}, std::pair{64, 64}, std::pair{37, 23},
                                           std::pair{640, 480}, std::pair{8, 5}, std::pair{1, 1}));

TEST(SoftwareRaster, LinesAndClearsAsSdlDrawsThem) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const std::vector<std::uint32_t> canvas = RandomPixels(random, kWidth * kHeight);
    const float x1 = RandomCoordinate(random, kWidth), y1 = RandomCoordinate(random, kHeight);
    const float x2 = RandomCoordinate(random, kWidth), y2 = RandomCoordinate(random, kHeight);
    std::uint32_t color = static_cast<std::uint32_t>(random());
    if (round % 3 == 0) color |= 0xFF000000;
    const std::vector<LinePixel> line = RasterLine(x1, y1, x2, y2);
    SdlReference sdl(canvas);
    sdl.Points(line, color);
    std::vector<std::uint32_t> ours = canvas;
    RasterPoints(TargetOf(ours), line, color, PixelRect{0, 0, kWidth, kHeight});
    ASSERT_EQ(ours, sdl.Pixels()) << "line round " << round;
    const PixelRect footprint = LineFootprint(x1, y1, x2, y2, kWidth, kHeight);
    // Here `ours` is compared with itself outside the footprint replaced by the old canvas, so it
    // fails if the line touched a pixel beyond LineFootprint.
    ASSERT_EQ(ours, Spliced(canvas, ours, footprint)) << "line footprint round " << round;

    // A second reference from the original canvas keeps the line just drawn out of the clear's
    // comparison.
    SdlReference cleared(canvas);
    cleared.Clear(color);
    std::vector<std::uint32_t> ourClear = canvas;
    RasterClear(TargetOf(ourClear), color, PixelRect{0, 0, kWidth, kHeight});
    ASSERT_EQ(ourClear, cleared.Pixels()) << "clear round " << round;
  }
}

TEST(PixelRows, FastLoopsEqualThePlainOnes) {
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    // Lengths from 0 to 36 bring up empty rows, very short ones and many different remainders,
    // where a loop working on several pixels at once is easiest to get wrong.
    const int n = static_cast<int>(random() % 37);
    const std::vector<std::uint32_t> source = RandomPixels(random, static_cast<std::size_t>(n));
    const std::vector<std::uint32_t> start = RandomPixels(random, static_cast<std::size_t>(n));
    std::uint32_t color = static_cast<std::uint32_t>(random());
    if (round % 4 == 0) color |= 0xFF000000;
    // Comes after the opaque step and wins where both apply: round 4 is opaque, round 5
    // transparent, and round 20 ends transparent too.
    if (round % 5 == 0) color &= 0x00FFFFFF;
    const bool additive = round % 3 == 0;
    auto fast = start, plain = start;
    pixels::CopyRow256(fast.data(), source.data(), n);
    pixels::scalar::CopyRow256(plain.data(), source.data(), n);
    ASSERT_EQ(fast, plain) << "CopyRow256 round " << round;
    // Both rows go back to the same start before each pair of loops, so a failure points at the
    // loop named in its message and not at an earlier one.
    fast = plain = start;
    pixels::BlendRow(fast.data(), source.data(), n, color, additive);
    pixels::scalar::BlendRow(plain.data(), source.data(), n, color, additive);
    ASSERT_EQ(fast, plain) << "BlendRow round " << round;
    fast = plain = start;
    pixels::FillRowBlend(fast.data(), n, color);
    pixels::scalar::FillRowBlend(plain.data(), n, color);
    ASSERT_EQ(fast, plain) << "FillRowBlend round " << round;
    fast = plain = start;
    // An empty row has no source[0] to read, so a fixed texel stands in; with n = 0 its value does
    // not affect the result.
    const std::uint32_t texel = source.empty() ? 0x80FF8040u : source[0];
    pixels::BlendRowConstant(fast.data(), n, texel, color, additive);
    pixels::scalar::BlendRowConstant(plain.data(), n, texel, color, additive);
    ASSERT_EQ(fast, plain) << "BlendRowConstant round " << round;
    fast = plain = start;
    pixels::FillRowAdd(fast.data(), n, color);
    pixels::scalar::FillRowAdd(plain.data(), n, color);
    ASSERT_EQ(fast, plain) << "FillRowAdd round " << round;
  }
}

}  // namespace
}  // namespace torq::test
