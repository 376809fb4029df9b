// The direct path for axis-aligned quads against SDL's own geometry on random pictures:
// every pixel the same, or the quad left to SDL.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/engine/renderer/quad_blit.h"

namespace torq::test {
namespace {

// Both renderers draw on a canvas of this size, packed without gaps, so pixel (x, y) sits at index
// y * kWidth + x and the row step handed to the blitter is kWidth itself.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// One round's input. The texels are only referenced, so the vector given to MakeQuad must outlive
// the quad; the canvas is its own copy and is later drawn on in place.
struct RandomQuad {
  int textureWidth, textureHeight;
  const std::vector<std::uint32_t>& texels;
  std::vector<std::uint32_t> canvas;
  hgeQuad quad;
  bool textured, additive;
};

std::vector<std::uint32_t> RandomTexels(std::mt19937& random, int width, int height) {
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(width * height));
  for (std::uint32_t& t : texels) {
    t = static_cast<std::uint32_t>(random());
    if (random() % 3 == 0) t |= 0xFF000000;  // opaque and transparent texels take their own branches
    // This runs after the opaque step and wins over it: about a third of the texels end
    // transparent, two ninths opaque, and the rest keep a random alpha.
    if (random() % 3 == 0) t &= 0x00FFFFFF;
  }
  return texels;
}

RandomQuad MakeQuad(std::mt19937& random, const std::vector<std::uint32_t>& texels, int textureWidth,
                    int textureHeight) {
  // Gives 0 to n - 1. n must be at least 1, since a remainder by zero is undefined; the callers
  // below add 1 where a difference can be zero.
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  RandomQuad q{textureWidth, textureHeight, texels, {}, {}, below(5) != 0, below(4) == 0};
  q.canvas.resize(kWidth * kHeight);
  for (std::uint32_t& p : q.canvas) p = static_cast<std::uint32_t>(random());
  // The adjustments below are applied in turn and may stack, so a later one overrides an earlier
  // one: white followed by the last step becomes 0x00FFFFFF.
  std::uint32_t color = static_cast<std::uint32_t>(random());
  if (below(4) == 0) color |= 0xFF000000;
  if (below(4) == 0) color = 0xFFFFFFFF;
  if (below(4) == 0) color |= 0x00FFFFFF;
  if (below(8) == 0) color &= 0x00FFFFFF;  // a transparent colour takes its own branch
  const int sourceWidth = 1 + below(std::min(textureWidth, 100));
  const int sourceHeight = 1 + below(std::min(textureHeight, 100));
  // The source rectangle always fits in the texture: 8 texels wide with a source of 5 leaves 0 to
  // 3 for its left edge.
  const int sourceX = below(textureWidth - sourceWidth + 1);
  const int sourceY = below(textureHeight - sourceHeight + 1);
  const bool scaled = below(2) == 0;
  const int x = below(kWidth), y = below(kHeight);
  // Cut to the canvas, because the test demands that the blitter accept the quad. x is at most
  // 159, so at least one pixel remains. The texture side is not cut: 50 source texels at x = 140
  // are squeezed into 20 pixels.
  const int w = std::min(scaled ? 1 + below(200) : sourceWidth, kWidth - x);
  const int h = std::min(scaled ? 1 + below(150) : sourceHeight, kHeight - y);
  const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    q.quad.v[i].x = static_cast<float>(x + w * corners[i][0]);
    q.quad.v[i].y = static_cast<float>(y + h * corners[i][1]);
    // The texture sides used here are powers of two, so this division is exact, for example 3 / 8
    // = 0.375, and edges fall precisely between texels.
    q.quad.v[i].tx = static_cast<float>(sourceX + sourceWidth * corners[i][0]) / static_cast<float>(textureWidth);
    q.quad.v[i].ty = static_cast<float>(sourceY + sourceHeight * corners[i][1]) / static_cast<float>(textureHeight);
    q.quad.v[i].col = color;
  }
  q.quad.blend = q.additive ? (BLEND_COLORMUL | BLEND_ALPHAADD) : BLEND_DEFAULT;
  return q;
}

// The quad as SDL's software renderer draws it (the engine's geometry path: an untextured
// additive quad is a stretched white texel).
std::vector<std::uint32_t> SdlPicture(const RandomQuad& q) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  // One copy for the whole canvas works because a 32-bit row of 160 pixels takes 640 bytes in the
  // surface too, with no padding.
  std::memcpy(surface->pixels, q.canvas.data(), q.canvas.size() * 4);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* texture = nullptr;
  const bool whiteTexel = !q.textured && q.additive;
  if (q.textured || whiteTexel) {
    const int w = whiteTexel ? 1 : q.textureWidth, h = whiteTexel ? 1 : q.textureHeight;
    const std::uint32_t white = 0xFFFFFFFF;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_UpdateTexture(texture, nullptr, whiteTexel ? &white : q.texels.data(), w * 4);
  }
  const SDL_BlendMode blend = q.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  SDL_Vertex vertices[4];
  const SDL_FPoint whole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    const hgeVertex& v = q.quad.v[i];
    vertices[i].position = SDL_FPoint{v.x, v.y};
    vertices[i].color = SDL_Color{static_cast<Uint8>(v.col >> 16), static_cast<Uint8>(v.col >> 8),
                                  static_cast<Uint8>(v.col), static_cast<Uint8>(v.col >> 24)};
    // The white texel is stretched over the quad by its full 0 to 1 range, whatever coordinates
    // the quad carries.
    vertices[i].tex_coord = whiteTexel ? whole[i] : SDL_FPoint{v.tx, v.ty};
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  // SDL takes the blend mode from the renderer for untextured geometry and from the texture
  // otherwise, so both are set.
  SDL_SetRenderDrawBlendMode(renderer, blend);
  if (texture != nullptr) SDL_SetTextureBlendMode(texture, blend);
  SDL_RenderGeometry(renderer, texture, vertices, 4, indices, 6);
  // SDL may queue draw commands; without the flush the surface could still hold the old canvas
  // when it is copied.
  SDL_RenderFlush(renderer);
  std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(surface->pixels),
                                    static_cast<const std::uint32_t*>(surface->pixels) + kWidth * kHeight);
  if (texture != nullptr) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return pixels;
}

class QuadBlitTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(QuadBlitTest, EveryPixelAsSdlDrawsIt) {
  // The seed comes from the texture size alone, so a failing round comes up again on the next run.
  std::mt19937 random(static_cast<unsigned>(GetParam().first * 31 + GetParam().second));
  const auto [width, height] = GetParam();
  const std::vector<std::uint32_t> picture = RandomTexels(random, width, height);
  for (int round = 0; round < 400; ++round) {
    RandomQuad q = MakeQuad(random, picture, width, height);
    // SDL must draw first: the blitter below overwrites q.canvas, which is SDL's starting picture
    // as well.
    const std::vector<std::uint32_t> expected = SdlPicture(q);
    const TexelSource texels{q.texels.data(), q.textureWidth, q.textureHeight};
    const PixelTarget target{q.canvas.data(), kWidth, kWidth, kHeight};
    ASSERT_TRUE(BlitAxisAlignedQuad(q.quad, q.textured ? &texels : nullptr, target)) << "round " << round;
    ASSERT_EQ(q.canvas, expected) << "round " << round << " colour " << std::hex << q.quad.v[0].col << " textured "
                                  << q.textured << " additive " << q.additive;
  }
}

// The atlas and font pages are powers of two; a 1 x 1 texture is the additive white texel.
INSTANTIATE_TEST_SUITE_P(TextureSizes, QuadBlitTest,
                         ::testing::Values(std::pair{2048, 1024}, std::pair{256, 128}, std::pair{64, 64},
                                           std::pair{8, 4}, std::pair{1, 1}));

TEST(QuadBlit, LeavesToSdlWhatItCannotDrawExactly) {
  std::vector<std::uint32_t> canvas(kWidth * kHeight, 0xFF000000);
  const std::vector<std::uint32_t> texels(37 * 23, 0xFFFFFFFF);
  const TexelSource npot{texels.data(), 37, 23};
  const PixelTarget target{canvas.data(), kWidth, kWidth, kHeight};
  hgeQuad quad;
  const float corners[4][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  for (int i = 0; i < 4; ++i) {
    quad.v[i].x = corners[i][0];
    quad.v[i].y = corners[i][1];
    quad.v[i].col = 0xFFFFFFFF;
  }
  // Takes the quad by value and is true when the blitter refuses it. The target is shared, so a
  // stray write by one of the calls would show in the final canvas check.
  const auto declined = [&](hgeQuad q, const TexelSource* texture) { return !BlitAxisAlignedQuad(q, texture, target); };
  hgeQuad half = quad;
  // Both right-hand corners move together, so the shape stays a rectangle and the half pixel is
  // the only reason to decline.
  half.v[1].x = half.v[2].x = 20.5f;  // not on whole pixels
  hgeQuad tilted = quad;
  tilted.v[1].y = 11;  // not axis-aligned
  hgeQuad outside = quad;
  outside.v[1].x = outside.v[2].x = kWidth + 1;  // would need clipping
  hgeQuad shaded = quad;
  shaded.v[2].col = 0xFF00FF00;  // colours differ per corner
  hgeQuad mirrored = quad;
  // Exchanging x within the top pair and within the bottom pair puts corner 0 at x = 20 and corner
  // 1 at x = 10: still upright, but running right to left.
  std::swap(mirrored.v[0].x, mirrored.v[1].x);
  std::swap(mirrored.v[2].x, mirrored.v[3].x);
  EXPECT_TRUE(declined(half, nullptr));
  EXPECT_TRUE(declined(tilted, nullptr));
  EXPECT_TRUE(declined(outside, nullptr));
  EXPECT_TRUE(declined(shaded, nullptr));
  EXPECT_TRUE(declined(mirrored, nullptr));
  EXPECT_TRUE(declined(quad, &npot));
  // Declining must leave the canvas untouched, because SDL then draws the quad over it.
  EXPECT_EQ(canvas, std::vector<std::uint32_t>(kWidth * kHeight, 0xFF000000));
}

}  // namespace
}  // namespace torq::test
