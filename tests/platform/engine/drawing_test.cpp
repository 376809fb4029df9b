// What the engine draws: pixels of quads, lines and sprites on the headless surface, which
// is the same software renderer the real window uses.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "platform/engine/hge_sprite.h"

namespace torq::test {
namespace {

// Each test clears the canvas to a known colour, draws a few shapes and reads single pixels back,
// including neighbours just outside the shape. Shapes are half-open: a quad leaves out its right
// and bottom edge and a line its end point, so adjoining shapes do not overlap. SolidQuad lists
// its corners clockwise from the top left and sets no texture. The sprite tests encode texels as
// PNG, load them as a texture and compare the result with those same texels.
hgeQuad SolidQuad(float x1, float y1, float x2, float y2, std::uint32_t color, int blend = BLEND_DEFAULT) {
  hgeQuad quad;
  quad.v[0].x = x1, quad.v[0].y = y1;
  quad.v[1].x = x2, quad.v[1].y = y1;
  quad.v[2].x = x2, quad.v[2].y = y2;
  quad.v[3].x = x1, quad.v[3].y = y2;
  for (hgeVertex& v : quad.v) v.col = color;
  quad.blend = blend;
  return quad;
}

using DrawingTest = HeadlessEngineTest;

TEST_F(DrawingTest, QuadCoversItsPixelsExactlyAndBlendsByAlpha) {
  engine.Gfx_Clear(0xFF204080);
  const hgeQuad quad = SolidQuad(10, 20, 30, 25, 0x80FFFFFF);
  engine.Gfx_RenderQuad(&quad);
  engine.Gfx_EndScene();
  // Covered: x 10..29, y 20..24. Alpha 0x80 mixes white into the background.
  const auto mix = [](int dst) { return (0xFF * 0x80 + dst * (255 - 0x80)) / 255; };
  // Integer division gives 143, 159 and 191 for the three channels, so the expected pixel is
  // 0xFF8F9FBF. For red: (255 * 128 + 32 * 127) / 255 = 143.
  const std::uint32_t blended = 0xFF000000u | static_cast<std::uint32_t>(mix(0x20)) << 16 |
                                static_cast<std::uint32_t>(mix(0x40)) << 8 | static_cast<std::uint32_t>(mix(0x80));
  // The scan reaches beyond the quad on all four sides, so a quad drawn one pixel too large is
  // caught as well.
  for (int y = 18; y < 28; ++y) {
    for (int x = 8; x < 32; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
      const std::uint32_t pixel = engine.PixelAt(x, y);
      if (inside) {
        // SDL's blend may round differently from exact arithmetic by one step.
        for (int shift : {0, 8, 16}) {
          EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((blended >> shift) & 0xFF), 1)
              << x << "," << y;
        }
      } else {
        // No tolerance here: pixels outside must not be touched at all.
        EXPECT_EQ(pixel, 0xFF204080u) << x << "," << y;
      }
    }
  }
}

TEST_F(DrawingTest, OpaqueQuadReplacesAndAdditiveQuadAdds) {
  engine.Gfx_Clear(0xFF102030);
  const hgeQuad opaque = SolidQuad(0, 0, 4, 4, 0xFFABCDEF);
  // Additive blending sums the channels: 0x10 + 0x01, 0x20 + 0x02 and 0x30 + 0x03 give 0x112233.
  const hgeQuad additive = SolidQuad(4, 0, 8, 4, 0xFF010203, BLEND_COLORMUL | BLEND_ALPHAADD);
  engine.Gfx_RenderQuad(&opaque);
  engine.Gfx_RenderQuad(&additive);
  // The pixels are read without a Gfx_EndScene first, so PixelAt has to show what has been drawn
  // so far.
  EXPECT_EQ(engine.PixelAt(2, 2), 0xFFABCDEFu);
  EXPECT_EQ(engine.PixelAt(5, 2), 0xFF112233u);
}

// Leaving out the end point lets a following line start there without drawing that pixel twice.
TEST_F(DrawingTest, LineDrawsItsFirstPixelButNotItsLast) {
  engine.Gfx_Clear(0xFF000000);
  engine.Gfx_RenderLine(100, 50, 110, 50, 0xFFFF0000);
  for (int x = 98; x < 113; ++x) {
    EXPECT_EQ(engine.PixelAt(x, 50), (x >= 100 && x < 110) ? 0xFFFF0000u : 0xFF000000u) << x;
  }
  // The rows directly above and below stay black, so the line is one pixel thick.
  EXPECT_EQ(engine.PixelAt(105, 49), 0xFF000000u);
  EXPECT_EQ(engine.PixelAt(105, 51), 0xFF000000u);
}

TEST_F(DrawingTest, OutlineOfFourLinesCoversItsEdgesAndNothingElse) {
  // The four sides of an outline at (10, 10), 5 x 3, the way the toolkit's DrawRect draws
  // them: the outline covers x 10..15 and y 10..13, its inside stays untouched.
  engine.Gfx_Clear(0xFF000000);
  const std::uint32_t colour = 0xFF00C0FF;
  // Each side leaves its far corner to the next one: this line covers x 10 to 14, and (15, 10)
  // comes from the line going down.
  engine.Gfx_RenderLine(10, 10, 15, 10, colour);
  engine.Gfx_RenderLine(15, 10, 15, 13, colour);
  engine.Gfx_RenderLine(15, 13, 10, 13, colour);
  // Runs up to y 9, which is itself left out, so the column covers y 13 to 10. The corner (10, 10)
  // is thereby drawn a second time, which does not show with an opaque colour.
  engine.Gfx_RenderLine(10, 13, 10, 9, colour);
  for (int y = 8; y < 16; ++y) {
    for (int x = 8; x < 18; ++x) {
      const bool onOutline =
          (x >= 10 && x <= 15 && (y == 10 || y == 13)) || ((x == 10 || x == 15) && y >= 10 && y <= 13);
      EXPECT_EQ(engine.PixelAt(x, y), onOutline ? colour : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_F(DrawingTest, HalfTransparentLinesMeetingEndToEndDrawTheJointOnce) {
  engine.Gfx_Clear(0xFF000000);
  engine.Gfx_RenderLine(20, 30, 25, 30, 0x80FFFFFF);
  engine.Gfx_RenderLine(25, 30, 25, 35, 0x80FFFFFF);
  // If both lines drew the joint, white at half alpha would be blended twice there, giving about
  // 191 per channel instead of about 128.
  EXPECT_EQ(engine.PixelAt(25, 30), engine.PixelAt(22, 30));
  EXPECT_EQ(engine.PixelAt(25, 32), engine.PixelAt(22, 30));
  EXPECT_EQ(engine.PixelAt(25, 35), 0xFF000000u);
}

TEST_F(DrawingTest, SpriteAtItsOwnSizeCopiesTexelsExactly) {
  // The sides are not powers of two, so an offset such as 5/37 has no exact float value. The exact
  // comparison below shows that the mapping still lands on the right texel.
  const std::vector<std::uint32_t> texels = Pattern(37, 23);
  const std::vector<std::uint8_t> png = EncodePngArgb(37, 23, texels);
  const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
  ASSERT_NE(texture, 0u);
  engine.Gfx_Clear(0xFF000000);
  // The rectangle (5, 3, 20, 15) of the texture, drawn at (200, 100).
  hgeSprite sprite(&engine, texture, 5, 3, 20, 15);
  EXPECT_EQ(sprite.GetWidth(), 20);
  EXPECT_EQ(sprite.GetHeight(), 15);
  sprite.Render(200, 100);
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 20; ++x) {
      // Texels are stored row by row, 37 to a row. The sprite's top left pixel is therefore texel
      // 3 * 37 + 5 = 116.
      ASSERT_EQ(engine.PixelAt(200 + x, 100 + y), texels[static_cast<std::size_t>((3 + y) * 37 + 5 + x)])
          << x << "," << y;
    }
  }
  // Checks the columns just left and right of the sprite and the row below it: 200 + 20 = 220 and
  // 100 + 15 = 115 are the first positions outside.
  EXPECT_EQ(engine.PixelAt(199, 100), 0xFF000000u);
  EXPECT_EQ(engine.PixelAt(220, 100), 0xFF000000u);
  EXPECT_EQ(engine.PixelAt(200, 115), 0xFF000000u);
}

TEST_F(DrawingTest, StretchedSpriteRepeatsTexelsNearestNeighbour) {
  const std::vector<std::uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const std::vector<std::uint8_t> png = EncodePngArgb(2, 2, texels);
  const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
  ASSERT_NE(texture, 0u);
  hgeSprite sprite(&engine, texture, 0, 0, 2, 2);
  engine.Gfx_Clear(0xFF000000);
  sprite.RenderStretch(50, 60, 58, 68);  // each texel becomes 4 x 4
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Integer division maps each 4 x 4 block to one texel: pixel (5, 2) gives 0 * 2 + 1, the
      // green one. Smoothing between texels would break the exact match at the block edges.
      EXPECT_EQ(engine.PixelAt(50 + x, 60 + y), texels[static_cast<std::size_t>((y / 4) * 2 + x / 4)]) << x << "," << y;
    }
  }
  EXPECT_EQ(engine.PixelAt(58, 60), 0xFF000000u);
  EXPECT_EQ(engine.PixelAt(50, 68), 0xFF000000u);
}

TEST_F(DrawingTest, SpriteColourModulatesAndTextureRectMoves) {
  const std::vector<std::uint32_t> texels = {0xFFFFFFFF, 0xFF808080};
  const std::vector<std::uint8_t> png = EncodePngArgb(2, 1, texels);
  const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
  hgeSprite sprite(&engine, texture, 0, 0, 1, 1);
  engine.Gfx_Clear(0xFF000000);
  sprite.SetColor(0x7FFFFFFF);  // half transparent white over black
  EXPECT_EQ(sprite.GetColor(), 0x7FFFFFFFu);
  sprite.Render(10, 10);
  const std::uint32_t half = engine.PixelAt(10, 10);
  // White at alpha 0x7F over black leaves roughly 0x7F in each channel; one step of rounding is
  // allowed.
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x7F, 1);
  // The colour multiplies the texel, so it must be back at opaque white before the grey texel can
  // be expected unchanged.
  sprite.SetColor(0xFFFFFFFF);
  sprite.SetTextureRect(1, 0, 1, 1);
  sprite.Render(11, 10);
  EXPECT_EQ(engine.PixelAt(11, 10), 0xFF808080u);
}

// With texture handle 0 the sprite's colour alone fills the area. At (5, 5) and 3 x 2 in size it
// covers x 5 to 7 and y 5 to 6.
TEST_F(DrawingTest, SpriteOverNoTextureIsAColouredRectangle) {
  hgeSprite sprite(&engine, 0, 0, 0, 3, 2);
  sprite.SetColor(0xFF00FF00);
  engine.Gfx_Clear(0xFF000000);
  sprite.Render(5, 5);
  EXPECT_EQ(engine.PixelAt(5, 5), 0xFF00FF00u);
  EXPECT_EQ(engine.PixelAt(7, 6), 0xFF00FF00u);
  EXPECT_EQ(engine.PixelAt(8, 6), 0xFF000000u);
}

TEST_F(DrawingTest, FreedTextureDrawsNothing) {
  const std::vector<std::uint8_t> png = EncodePngArgb(1, 1, {0xFFFFFFFF});
  const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
  hgeSprite sprite(&engine, texture, 0, 0, 1, 1);
  // The sprite keeps the handle it was built with. A freed handle must draw nothing, unlike handle
  // 0, which gives a coloured rectangle; the white texel would show up clearly on black.
  engine.Texture_Free(texture);
  engine.Gfx_Clear(0xFF000000);
  sprite.Render(0, 0);
  EXPECT_EQ(engine.PixelAt(0, 0), 0xFF000000u);
}

}  // namespace
}  // namespace torq::test
