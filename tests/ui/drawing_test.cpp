/*
 * Drives the drawing helpers and the atlas through a fixture, checking the result at two levels. A
 * test issues its draw calls inside Render, then inspects the quads or lines the engine recorded,
 * the pixels of the finished picture, or both. Recorded vertices show geometry, colour and texture
 * exactly, while pixels show which piece ends up on top and where an edge stops. The last tests
 * change the atlas itself, by destroying it, defining box styles or loading a bad picture, and
 * check its state and what can still be drawn from it.
 */
#include <gtest/gtest.h>

#include "tests/ui/ui_test_atlas.h"
#include "ui/draw.h"
#include "ui/ui_atlas.h"
#include "ui/ui_sprite.h"

namespace torq {
namespace {

using testing::kBoxColours;
using testing::UiTest;
using namespace testing;  // rectangle names

// Counts the lit pixels of the row and the column through (x, y) from there on, i.e. the
// drawn width and height of something whose top-left corner is (x, y) on a black picture.
struct Extent {
  int width;
  int height;
};

class Drawing : public UiTest {
 protected:
  // Both scans stop only at opaque black and have no bound of their own, so the shape must be
  // followed by background to its right and below it. A black start pixel gives 0 by 0.
  Extent LitExtentFrom(int x, int y) {
    Extent e{0, 0};
    while (Pixel(x + e.width, y) != 0xFF000000) ++e.width;
    while (Pixel(x, y + e.height) != 0xFF000000) ++e.height;
    return e;
  }
};

// The corners are 10 pixels, so a 15 pixel side is too short for two of them. Each axis becomes 10
// + 1 + 10 = 21: the first corner covers 100 to 109, the middle is pixel 110, and the last corner
// covers 111 to 120.
TEST_F(Drawing, BoxSmallerThanItsCornersIsDrawnTwoCornersPlusOnePixel) {
  Render([this] { DrawBox(&atlas, 0, 100, 100, 15, 15, 255); });
  ASSERT_EQ(engine.quads.size(), 9u);
  const Extent drawn = LitExtentFrom(100, 100);
  EXPECT_EQ(drawn.width, 21);
  EXPECT_EQ(drawn.height, 21);
  // The one-pixel middle column and row sit between the corners.
  EXPECT_EQ(Pixel(109, 109), kBoxColours[0]);
  EXPECT_EQ(Pixel(110, 110), kBoxColours[4]);
  EXPECT_EQ(Pixel(111, 111), kBoxColours[8]);
  EXPECT_EQ(Pixel(120, 120), kBoxColours[8]);
}

// With 20 = 10 + 10 nothing is left for the middle, so the far corner begins directly at 110. That
// is why (110, 110) shows piece 8 here but piece 4 in the test above.
TEST_F(Drawing, BoxOfExactlyTwoCornersShowsOnlyTheCorners) {
  Render([this] { DrawBox(&atlas, 0, 100, 100, 20, 20, 255); });
  const Extent drawn = LitExtentFrom(100, 100);
  EXPECT_EQ(drawn.width, 20);
  EXPECT_EQ(drawn.height, 20);
  EXPECT_EQ(Pixel(100, 100), kBoxColours[0]);
  EXPECT_EQ(Pixel(119, 100), kBoxColours[2]);
  EXPECT_EQ(Pixel(100, 119), kBoxColours[6]);
  EXPECT_EQ(Pixel(110, 110), kBoxColours[8]);
  // The edge and middle pieces are stretched over nothing.
  for (int piece : {1, 3, 4, 5, 7}) {
    const hgeQuad& q = engine.quads[static_cast<std::size_t>(piece)];
    // Vertices run clockwise from the top left, so equal x in v[0] and v[1] means no width, and
    // equal y in v[0] and v[3] means no height. Pieces 1 and 7 lose their width, 3 and 5 their
    // height, and 4 both.
    EXPECT_TRUE(q.v[0].x == q.v[1].x || q.v[0].y == q.v[3].y) << "piece " << piece;
  }
}

// Pieces are numbered row by row from the top left. At 50 by 40 the middle is 30 by 20, so columns
// start at 100, 110 and 140 and rows at 100, 110 and 130. Several probes sit on the last pixel of
// a piece, such as (149, 129) for the right edge, to catch a seam that is off by one.
TEST_F(Drawing, LargeBoxStretchesEdgesAndMiddle) {
  Render([this] { DrawBox(&atlas, 0, 100, 100, 50, 40, 255); });
  EXPECT_EQ(LitExtentFrom(100, 100).width, 50);
  EXPECT_EQ(LitExtentFrom(100, 100).height, 40);
  EXPECT_EQ(Pixel(109, 109), kBoxColours[0]);
  EXPECT_EQ(Pixel(125, 100), kBoxColours[1]);
  EXPECT_EQ(Pixel(145, 105), kBoxColours[2]);
  EXPECT_EQ(Pixel(100, 120), kBoxColours[3]);
  EXPECT_EQ(Pixel(125, 120), kBoxColours[4]);
  EXPECT_EQ(Pixel(149, 129), kBoxColours[5]);
  EXPECT_EQ(Pixel(100, 139), kBoxColours[6]);
  EXPECT_EQ(Pixel(139, 135), kBoxColours[7]);
  EXPECT_EQ(Pixel(149, 139), kBoxColours[8]);
}

TEST_F(Drawing, UndefinedBoxStyleDrawsNothing) {
  Render([this] { DrawBox(&atlas, 1, 100, 100, 50, 50, 255); });
  EXPECT_TRUE(engine.quads.empty());
}

TEST_F(Drawing, FillRectTurnsNegativeSizesRound) {
  Render([this] { FillRect(&atlas, 100, 100, -20, -10, 0xFFFFFFFF); });
  ASSERT_EQ(engine.quads.size(), 1u);
  const hgeQuad& q = engine.quads[0];
  EXPECT_EQ(q.tex, 0u);
  EXPECT_EQ(q.blend, BLEND_DEFAULT);
  // The given point becomes the bottom right corner: 100 - 20 = 80 and 100 - 10 = 90.
  const float expected[4][2] = {{80, 90}, {100, 90}, {100, 100}, {80, 100}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.v[i].x, expected[i][0]);
    EXPECT_EQ(q.v[i].y, expected[i][1]);
    EXPECT_EQ(q.v[i].z, 0.0f);
    EXPECT_EQ(q.v[i].col, 0xFFFFFFFFu);
  }
  // The right and bottom edges are exclusive: the fill covers x 80 to 99 and y 90 to 99, and the
  // four black probes lie one pixel outside each side.
  EXPECT_EQ(Pixel(80, 90), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(99, 99), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(100, 99), 0xFF000000u);
  EXPECT_EQ(Pixel(99, 100), 0xFF000000u);
  EXPECT_EQ(Pixel(79, 95), 0xFF000000u);
  EXPECT_EQ(Pixel(90, 89), 0xFF000000u);
}

TEST_F(Drawing, FillRectBlendsByItsAlpha) {
  Render([this] {
    FillRect(&atlas, 0, 0, 10, 10, 0xFFFFFFFF);
    FillRect(&atlas, 0, 0, 10, 10, 0x7F000000);
  });
  const std::uint32_t grey = Pixel(5, 5) & 0xFF;
  // Black at alpha 127 over white leaves 255 x (1 - 127 / 255) = 128; the tolerance absorbs
  // rounding in the blend.
  EXPECT_NEAR(static_cast<int>(grey), 128, 2);
}

TEST_F(Drawing, DrawSpriteTintsWhiteWithTheAlpha) {
  Render([this] { DrawSprite(&atlas, RECT_WHITE, 10, 20, 127); });
  ASSERT_EQ(engine.quads.size(), 1u);
  for (const hgeVertex& v : engine.quads[0].v) EXPECT_EQ(v.col, 0x7FFFFFFFu);
  EXPECT_EQ(engine.quads[0].v[0].x, 10.0f);
  EXPECT_EQ(engine.quads[0].v[0].y, 20.0f);
  // v[2] is the corner opposite v[0], so the unstretched sprite measures 8 by 8, and column 18 is
  // the first one it leaves black.
  EXPECT_EQ(engine.quads[0].v[2].x, 18.0f);
  EXPECT_EQ(engine.quads[0].v[2].y, 28.0f);
  EXPECT_NEAR(static_cast<int>(Pixel(12, 22) & 0xFF), 127, 2);
  EXPECT_EQ(Pixel(18, 22), 0xFF000000u);
}

TEST_F(Drawing, DrawSpriteStretchedCoversTheGivenRectangle) {
  Render([this] { DrawSpriteStretched(&atlas, RECT_RED, 50, 60, 40, 5, 255); });
  EXPECT_EQ(LitExtentFrom(50, 60).width, 40);
  EXPECT_EQ(LitExtentFrom(50, 60).height, 5);
  EXPECT_EQ(Pixel(70, 62), 0xFFFF0000u);
}

TEST_F(Drawing, UnknownRectangleDrawsNothing) {
  Render([this] {
    DrawSprite(&atlas, -1, 0, 0, 255);
    DrawSprite(&atlas, TEST_RECT_COUNT, 0, 0, 255);
    DrawSpriteStretched(&atlas, -1, 0, 0, 10, 10, 255);
  });
  EXPECT_TRUE(engine.quads.empty());
}

TEST_F(Drawing, DrawRectSendsFourLinesClosingPastTheTop) {
  Render([this] { DrawRect(&atlas, 10, 20, 30, 40, 0xFF00FF00); });
  ASSERT_EQ(engine.lines.size(), 4u);
  // The right and bottom lines lie at 10 + 30 = 40 and 20 + 40 = 60, one pixel further than a
  // FillRect of the same size would reach. The closing line runs up to y = 19, one above the top.
  const float expected[4][4] = {{10, 20, 40, 20}, {40, 20, 40, 60}, {40, 60, 10, 60}, {10, 60, 10, 19}};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& line = engine.lines[i];
    EXPECT_EQ(line.x1, expected[i][0]);
    EXPECT_EQ(line.y1, expected[i][1]);
    EXPECT_EQ(line.x2, expected[i][2]);
    EXPECT_EQ(line.y2, expected[i][3]);
    EXPECT_EQ(line.z, 0.5f);
    EXPECT_EQ(line.colour, 0xFF00FF00u);
  }
  EXPECT_EQ(Pixel(10, 20), 0xFF00FF00u);
  EXPECT_EQ(Pixel(25, 20), 0xFF00FF00u);
  EXPECT_EQ(Pixel(40, 40), 0xFF00FF00u);
  EXPECT_EQ(Pixel(25, 60), 0xFF00FF00u);
  EXPECT_EQ(Pixel(10, 40), 0xFF00FF00u);
  EXPECT_EQ(Pixel(25, 40), 0xFF000000u);
}

TEST_F(Drawing, DrawLineIsOneLineAtHalfDepth) {
  Render([this] { DrawLine(&atlas, 5, 6, 7, 50, 0xFFFFFFFF); });
  ASSERT_EQ(engine.lines.size(), 1u);
  EXPECT_EQ(engine.lines[0].z, 0.5f);
  // The last two coordinates are an end point, not a size; a height would have given 6 + 50 = 56.
  EXPECT_EQ(engine.lines[0].y2, 50.0f);
}

using DrawingWithoutAtlas = UiTest;

TEST_F(DrawingWithoutAtlas, HelpersDoNothing) {
  Render([] {
    FillRect(nullptr, 0, 0, 10, 10, 0xFFFFFFFF);
    DrawRect(nullptr, 0, 0, 10, 10, 0xFFFFFFFF);
    DrawLine(nullptr, 0, 0, 10, 10, 0xFFFFFFFF);
    DrawBox(nullptr, 0, 0, 0, 10, 10, 255);
    DrawSprite(nullptr, 0, 0, 0, 255);
    DrawSpriteStretched(nullptr, 0, 0, 0, 10, 10, 255);
  });
  EXPECT_TRUE(engine.quads.empty());
  EXPECT_TRUE(engine.lines.empty());
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
}

// Out of range values must saturate. Keeping just the low byte would turn 300 into 0x2C and -4
// into 0xFC.
TEST(WhiteWithAlpha, ClampsToTheByte) {
  EXPECT_EQ(WhiteWithAlpha(127), 0x7FFFFFFFu);
  EXPECT_EQ(WhiteWithAlpha(255), 0xFFFFFFFFu);
  EXPECT_EQ(WhiteWithAlpha(0), 0x00FFFFFFu);
  EXPECT_EQ(WhiteWithAlpha(300), 0xFFFFFFFFu);
  EXPECT_EQ(WhiteWithAlpha(-4), 0x00FFFFFFu);
}

using Atlas = UiTest;

TEST_F(Atlas, DestroyFreesTheTextureAndEmptiesTheAtlas) {
  EXPECT_NE(atlas.Texture(), 0u);
  const std::size_t before = engine.TextureCount();
  atlas.Destroy();
  EXPECT_EQ(engine.TextureCount(), before - 1);
  EXPECT_EQ(atlas.Texture(), 0u);
  EXPECT_EQ(atlas.GetEngine(), nullptr);
  EXPECT_EQ(atlas.RectCount(), 0);
  EXPECT_EQ(atlas.Sprite(0), nullptr);
  // Nothing is drawn from it any more.
  Render([this] {
    DrawSprite(&atlas, RECT_RED, 0, 0, 255);
    DrawBox(&atlas, 0, 0, 0, 30, 30, 255);
    // FillRect uses no atlas picture, yet it must stay silent too, because the destroyed atlas no
    // longer has an engine.
    FillRect(&atlas, 0, 0, 10, 10, 0xFFFFFFFF);
  });
  EXPECT_TRUE(engine.quads.empty());
  atlas.Destroy();  // twice is harmless
}

TEST_F(Atlas, DefineBoxRejectsWhatTheAtlasDoesNotHave) {
  EXPECT_FALSE(atlas.DefineBox(2, RECT_BOX, 10));  // only two styles
  EXPECT_FALSE(atlas.DefineBox(-1, RECT_BOX, 10));
  EXPECT_FALSE(atlas.DefineBox(1, TEST_RECT_COUNT, 10));
  EXPECT_FALSE(atlas.DefineBox(1, RECT_BOX, 0));
  // Still 0 after the refusals, so a rejected definition leaves the style untouched.
  EXPECT_EQ(atlas.BoxCorner(1), 0);
  EXPECT_TRUE(atlas.DefineBox(1, RECT_BOX, 5));
  EXPECT_EQ(atlas.BoxCorner(1), 5);
}

TEST_F(Atlas, PictureThatDoesNotLoadStillGivesSprites) {
  UIAtlas broken;
  const std::uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(broken.Create(engine, kTestRects.data(), TEST_RECT_COUNT, 0, junk, sizeof junk));
  EXPECT_NE(broken.Sprite(RECT_RED), nullptr);
  // Its sprites draw over texture 0; the other atlas still draws from its own texture.
  Render([&] {
    DrawSprite(&broken, RECT_RED, 0, 0, 255);
    DrawSprite(&atlas, RECT_RED, 100, 100, 255);
  });
  ASSERT_EQ(engine.quads.size(), 2u);
  // Quads are recorded in call order, so index 0 belongs to the broken atlas.
  EXPECT_EQ(engine.quads[0].tex, 0u);
  EXPECT_EQ(engine.quads[1].tex, atlas.Texture());
  EXPECT_EQ(Pixel(110, 110), 0xFFFF0000u);
}

}  // namespace
}  // namespace torq
