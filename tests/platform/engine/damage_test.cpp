// Drawing only what changed: random sequences of scenes drawn by an engine that rasterises
// only the damaged tiles and by one that redraws every scene over the whole canvas must
// leave the same picture, alpha included, after every frame; and a small change must cost
// a small part of a frame.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine_test_support.h"
#include "platform/engine/renderer/damage.h"

namespace torq::test {
namespace {

// Compares two engines fed the same commands, one redrawing damaged tiles and one redrawing
// everything, and requires equal pictures after each frame. A seeded generator builds and edits a
// list of commands; DrawingEngine turns these into engine calls and supplies identical textures on
// both sides. Because pictures carry over from frame to frame, both engines must receive the same
// operations in the same order. Two further tests check the cost of a small change through the
// pixel counter, and the tile set's split into rectangles on its own.
constexpr int kWidth = 100;
// Neither side is a multiple of the 16-pixel tile: 100 leaves 4 pixels for the last column and 70
// leaves 6 for the last row, so partly filled edge tiles are exercised too.
constexpr int kHeight = 70;

// One drawing step, independent of any engine. The quad's storage is shared by the kinds: a clear
// reads just the colour of v[0], a line takes its ends from v[0] and v[1] and its colour from
// v[0].
struct Command {
  enum Kind { kClear, kQuad, kLine } kind = kQuad;
  hgeQuad quad;
  int texture = -1;  // index into the engine's textures, -1 for none
};

struct DrawingEngine {
  // Declared before the engine so that it is destroyed after it, and the log folder outlives the
  // engine that was given it.
  TempDir dir;
  HeadlessEngine engine;
  std::vector<HTEXTURE> textures;
  explicit DrawingEngine(bool fullRedraw) {
    engine.SetLogDirectory(dir.path().string());
    engine.System_SetState(HGE_SCREENWIDTH, kWidth);
    engine.System_SetState(HGE_SCREENHEIGHT, kHeight);
    EXPECT_TRUE(engine.System_Initiate(false));
    engine.SetFullRedraw(fullRedraw);
    // The fixed seed gives both engines the same texels; with differing textures the pictures
    // could not be compared.
    std::mt19937 random(3);
    const int sizes[3][2] = {{16, 16}, {37, 23}, {64, 32}};
    for (const auto& size : sizes) {
      std::vector<std::uint32_t> texels(static_cast<std::size_t>(size[0] * size[1]));
      for (std::uint32_t& t : texels) {
        t = static_cast<std::uint32_t>(random());
        // Mixes the alpha cases: about two fifths of the texels end up opaque and one fifth fully
        // transparent, since the second step can undo the first. The rest keep a random alpha.
        if (random() % 2 == 0) t |= 0xFF000000;
        if (random() % 5 == 0) t &= 0x00FFFFFF;
      }
      const std::vector<std::uint8_t> png = EncodePngArgb(size[0], size[1], texels);
      textures.push_back(engine.Texture_Load(png.data(), png.size()));
    }
  }
  void Draw(const Command& c) {
    switch (c.kind) {
      case Command::kClear: engine.Gfx_Clear(c.quad.v[0].col); break;
      case Command::kLine:
        engine.Gfx_RenderLine(c.quad.v[0].x, c.quad.v[0].y, c.quad.v[1].x, c.quad.v[1].y, c.quad.v[0].col);
        break;
      case Command::kQuad: {
        // Works on a copy because texture handles belong to one engine, while the same command is
        // also drawn by the other.
        hgeQuad q = c.quad;
        q.tex = c.texture >= 0 ? textures[static_cast<std::size_t>(c.texture)] : 0;
        engine.Gfx_RenderQuad(&q);
        break;
      }
    }
  }
  // A failed ASSERT leaves just this function, not the calling test, which goes on to its picture
  // comparison.
  void Scene(const std::vector<Command>& scene) {
    ASSERT_TRUE(engine.Gfx_BeginScene());
    for (const Command& c : scene) Draw(c);
    engine.Gfx_EndScene();
  }
  // Changes texels while the commands stay the same, so the damage engine has to notice the
  // texture itself and not merely compare scenes. Every third texel is written, which is 86 of the
  // 256 in the 16 x 16 texture.
  void Repaint(int texture, std::uint32_t color) {
    std::uint32_t* texels = engine.Texture_Lock(textures[static_cast<std::size_t>(texture)], false);
    const int n = engine.Texture_GetWidth(textures[static_cast<std::size_t>(texture)]) *
                  engine.Texture_GetHeight(textures[static_cast<std::size_t>(texture)]);
    for (int i = 0; i < n; i += 3) texels[i] = color;
    engine.Texture_Unlock(textures[static_cast<std::size_t>(texture)]);
  }
};

// Out of 20 draws, on average 1 is a clear, 3 are lines and 16 are quads. All choices come from
// the generator passed in, so a failing seed can be replayed.
Command RandomCommand(std::mt19937& random) {
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Command c;
  std::uint32_t color = static_cast<std::uint32_t>(random());
  if (below(3) == 0) color |= 0xFF000000;
  if (below(3) == 0) color |= 0x00FFFFFF;
  const int kind = below(20);
  if (kind == 0) {
    c.kind = Command::kClear;
    c.quad.v[0].col = color;
    return c;
  }
  // Three quarters of the values are whole and reach slightly past the canvas, -5 to 104 for an
  // extent of 100. The others are in quarter-pixel steps from -50 to 149.75, to test rounding and
  // clipping.
  const auto coordinate = [&](int extent) {
    return below(4) == 0 ? static_cast<float>(below(extent * 8) - extent * 2) / 4.0f
                         : static_cast<float>(below(extent + 10) - 5);
  };
  if (kind < 4) {
    c.kind = Command::kLine;
    c.quad.v[0] = hgeVertex{coordinate(kWidth), coordinate(kHeight), 0, color, 0, 0};
    c.quad.v[1] = hgeVertex{coordinate(kWidth), coordinate(kHeight), 0, color, 0, 0};
    return c;
  }
  c.kind = Command::kQuad;
  c.texture = below(3) == 0 ? -1 : below(3);
  float x1 = coordinate(kWidth), y1 = coordinate(kHeight);
  // The size may be zero, so empty quads are part of the mix.
  float x2 = x1 + static_cast<float>(below(40)), y2 = y1 + static_cast<float>(below(30));
  const float u1 = static_cast<float>(below(5)) / 8.0f, v1 = static_cast<float>(below(5)) / 8.0f;
  // The largest coordinate is 4/8 + 3/8 = 0.875, so texture coordinates stay inside the texture.
  const float u2 = u1 + static_cast<float>(below(4)) / 8.0f, v2 = v1 + static_cast<float>(below(4)) / 8.0f;
  const float corners[4][4] = {{x1, y1, u1, v1}, {x2, y1, u2, v1}, {x2, y2, u2, v2}, {x1, y2, u1, v2}};
  for (int i = 0; i < 4; ++i) {
    c.quad.v[i] = hgeVertex{corners[i][0], corners[i][1], 0, color, corners[i][2], corners[i][3]};
  }
  if (below(10) == 0) c.quad.v[below(4)].x += 3.5f;  // tilted: triangles
  // One corner of another colour makes the quad a gradient instead of a flat fill.
  if (below(10) == 0) c.quad.v[below(4)].col = static_cast<std::uint32_t>(random());
  c.quad.blend = below(4) == 0 ? (BLEND_COLORMUL | BLEND_ALPHAADD) : BLEND_DEFAULT;
  return c;
}

class DamageTest : public ::testing::TestWithParam<int> {};

TEST_P(DamageTest, DamageDrawnScenesLeaveThePixelsOfFullRedraws) {
  std::mt19937 random(static_cast<unsigned>(GetParam()));
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  DrawingEngine damage(false);
  DrawingEngine full(true);
  std::vector<Command> scene;
  // Half the runs start every scene with an opaque background; the others let
  // half-transparent layers pile up over the last picture.
  const bool background = GetParam() % 2 == 0;
  for (int i = 0; i < 12; ++i) scene.push_back(RandomCommand(random));
  for (int frame = 0; frame < 150; ++frame) {
    // At most one edit happens per frame. Unchanged repeats matter as well: without the opaque
    // background, translucent layers blend once more over the last picture, so the same scene can
    // still change pixels.
    switch (below(10)) {
      case 0: scene[static_cast<std::size_t>(below(static_cast<int>(scene.size())))] = RandomCommand(random); break;
      case 1: scene.insert(scene.begin() + below(static_cast<int>(scene.size()) + 1), RandomCommand(random)); break;
      case 2:
        // Keeps at least two commands, so the scene never becomes empty and below() is not asked
        // for a remainder by zero.
        if (scene.size() > 2) scene.erase(scene.begin() + below(static_cast<int>(scene.size())));
        break;
      case 3: {  // a small move, as a hover or a scroll step
        Command& c = scene[static_cast<std::size_t>(below(static_cast<int>(scene.size())))];
        for (hgeVertex& v : c.quad.v) v.y += 1.0f;
        break;
      }
      case 4:
        if (below(3) == 0) {
          const int texture = below(3);
          const std::uint32_t color = static_cast<std::uint32_t>(random());
          damage.Repaint(texture, color);
          full.Repaint(texture, color);
        }
        break;
      case 5:
        if (below(4) == 0) {
          damage.engine.Expose();
          full.engine.Expose();
        }
        break;
      case 6:
        if (below(6) == 0) {  // drawing outside a scene
          // This command is not part of the scene list, so the next scene has to cope with pixels
          // that no recorded scene explains.
          const Command c = RandomCommand(random);
          damage.Draw(c);
          full.Draw(c);
        }
        break;
      default: break;  // the same scene again
    }
    // The background goes into a fresh list, which keeps it first and out of reach of the random
    // edits.
    std::vector<Command> drawn;
    if (background) {
      Command clear;
      clear.kind = Command::kClear;
      clear.quad.v[0].col = 0xFF203040;
      drawn.push_back(clear);
    }
    drawn.insert(drawn.end(), scene.begin(), scene.end());
    damage.Scene(drawn);
    full.Scene(drawn);
    // Stops at the first differing frame, because later pictures build on it and would differ as a
    // consequence.
    ASSERT_EQ(damage.engine.Picture(), full.engine.Picture()) << "frame " << frame;
  }
}

// Range leaves out its end, so the seeds are 1 to 24: twelve even ones with a background and
// twelve odd ones without.
INSTANTIATE_TEST_SUITE_P(Seeds, DamageTest, ::testing::Range(1, 25));

TEST(Damage, AChangeInOneCornerRedrawsOnlyItsTiles) {
  DrawingEngine damage(false);
  Command background;
  background.kind = Command::kQuad;
  for (int i = 0; i < 4; ++i) {
    const float corners[4][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    background.quad.v[i] = hgeVertex{corners[i][0], corners[i][1], 0, 0xFF102030, 0, 0};
  }
  Command button = background;
  // The button spans x 4 to 11 and y 4 to 9, entirely within the first 16 x 16 tile.
  const float corners[4][2] = {{4, 4}, {12, 4}, {12, 10}, {4, 10}};
  for (int i = 0; i < 4; ++i) {
    button.quad.v[i].x = corners[i][0];
    button.quad.v[i].y = corners[i][1];
  }
  damage.Scene({background, button});
  damage.Scene({background, button});  // settles
  const std::int64_t settled = damage.engine.RasterisedPixels();
  damage.Scene({background, button});
  EXPECT_EQ(damage.engine.RasterisedPixels(), settled) << "a settled repeat draws nothing";
  for (hgeVertex& v : button.quad.v) v.col = 0xFFFFFFFF;  // the hover
  damage.Scene({background, button});
  // The whole tile is redrawn, not just the button's 48 pixels, and is counted once although two
  // quads cover it: 256 of the canvas's 7000 pixels.
  EXPECT_EQ(damage.engine.RasterisedPixels() - settled, 16 * 16) << "one tile";
}

TEST(Damage, TileRectanglesAreDisjointAndCoverTheMarkedTiles) {
  std::mt19937 random(9);
  for (int round = 0; round < 200; ++round) {
    TileSet tiles;
    tiles.Reset(100 + static_cast<int>(random() % 60), 50 + static_cast<int>(random() % 60));
    for (int i = 0; i < static_cast<int>(random() % 12); ++i) {
      // Origins from -20 and sizes from 0 produce empty rectangles and ones partly or wholly
      // outside the grid, which Add must clip or ignore.
      tiles.Add(PixelRect{static_cast<int>(random() % 150) - 20, static_cast<int>(random() % 120) - 20,
                          static_cast<int>(random() % 60), static_cast<int>(random() % 60)});
    }
    std::vector<PixelRect> rects;
    tiles.Rects(rects);
    std::vector<int> covered(static_cast<std::size_t>(tiles.Columns() * tiles.Rows()), 0);
    for (const PixelRect& r : rects) {
      ASSERT_FALSE(r.Empty());
      for (int row = 0; row < tiles.Rows(); ++row) {
        for (int column = 0; column < tiles.Columns(); ++column) {
          if (!Intersect(tiles.TileRect(column, row), r).Empty()) {
            // A rectangle that touches a tile must contain all of it; rectangles are made of whole
            // tiles.
            ASSERT_EQ(Intersect(tiles.TileRect(column, row), r), tiles.TileRect(column, row));
            ++covered[static_cast<std::size_t>(row * tiles.Columns() + column)];
          }
        }
      }
    }
    for (int row = 0; row < tiles.Rows(); ++row) {
      for (int column = 0; column < tiles.Columns(); ++column) {
        // A count of 2 would mean overlapping rectangles, where translucent layers would be
        // blended twice; 0 on a marked tile would leave old pixels standing.
        ASSERT_EQ(covered[static_cast<std::size_t>(row * tiles.Columns() + column)], tiles.Test(column, row) ? 1 : 0);
      }
    }
  }
}

}  // namespace
}  // namespace torq::test
