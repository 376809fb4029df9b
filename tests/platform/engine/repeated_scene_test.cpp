// Scenes that repeat the last one: recorded drawing must leave exactly the pixels that
// drawing straight away leaves, while a repeat that would change nothing is not rasterised.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace torq::test {
namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;

hgeQuad Quad(float x1, float y1, float x2, float y2, std::uint32_t color, HTEXTURE tex = 0) {
  hgeQuad quad;
  const float corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  const float texels[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    quad.v[i].x = corners[i][0];
    quad.v[i].y = corners[i][1];
    quad.v[i].tx = texels[i][0];
    quad.v[i].ty = texels[i][1];
    quad.v[i].col = color;
  }
  quad.tex = tex;
  return quad;
}

// A small engine with a 4 x 4 texture (its texels all 0xFF112233 until a test changes them).
struct SmallEngine {
  TempDir dir;
  HeadlessEngine engine;
  HTEXTURE texture = 0;
  SmallEngine() {
    engine.SetLogDirectory(dir.path().string());
    engine.System_SetState(HGE_SCREENWIDTH, kWidth);
    engine.System_SetState(HGE_SCREENHEIGHT, kHeight);
    EXPECT_TRUE(engine.System_Initiate(false));
    const std::vector<std::uint8_t> png = EncodePngArgb(4, 4, std::vector<std::uint32_t>(16, 0xFF112233));
    texture = engine.Texture_Load(png.data(), png.size());
  }
  std::vector<std::uint32_t> Pixels() {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels.push_back(engine.PixelAt(x, y));
    }
    return pixels;
  }
};

void PaintTexture(Engine& engine, HTEXTURE texture, std::uint32_t color) {
  std::uint32_t* texels = engine.Texture_Lock(texture, false);
  for (int i = 0; i < 16; ++i) texels[i] = color;
  engine.Texture_Unlock(texture);
}

struct SceneCase {
  std::string name;
  // Draws frame `frame` on the engine, with the test texture.
  std::function<void(Engine&, HTEXTURE, int frame)> draw;
  int frames;
  // Scenes rasterised after all the frames; -1 when it does not matter.
  int rasterised;
};

void PrintTo(const SceneCase& scene, std::ostream* out) { *out << scene.name; }

class RepeatedSceneTest : public ::testing::TestWithParam<SceneCase> {};

// Every frame is drawn once as a scene and once straight onto the canvas of a second
// engine; after every frame both pictures must be the same.
TEST_P(RepeatedSceneTest, RecordedScenesLeaveThePixelsOfImmediateDrawing) {
  const SceneCase& scene = GetParam();
  SmallEngine recorded;
  SmallEngine immediate;
  for (int frame = 0; frame < scene.frames; ++frame) {
    ASSERT_TRUE(recorded.engine.Gfx_BeginScene());
    scene.draw(recorded.engine, recorded.texture, frame);
    recorded.engine.Gfx_EndScene();
    scene.draw(immediate.engine, immediate.texture, frame);
    ASSERT_EQ(recorded.Pixels(), immediate.Pixels()) << "frame " << frame;
  }
  if (scene.rasterised >= 0) {
    EXPECT_EQ(recorded.engine.RasterisedScenes(), scene.rasterised);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, RepeatedSceneTest,
                         ::testing::Values(
                             // A cleared picture is settled after one repeat: the third and later frames are skipped.
                             SceneCase{"ClearedSceneSettlesAtOnce",
                                       [](Engine& e, HTEXTURE, int) {
                                         e.Gfx_Clear(0xFF204060);
                                         const hgeQuad q = Quad(4, 4, 20, 12, 0x80FFFFFF);
                                         e.Gfx_RenderQuad(&q);
                                         e.Gfx_RenderLine(0, 20, 30, 25, 0xFFFF0000);
                                       },
                                       10, 2},
                             // Without a clear a half-transparent layer darkens on every frame until the rounding
                             // stops it: each of those frames must still be drawn.
                             SceneCase{"TranslucentLayerWithoutClearDrawsUntilItSettles",
                                       [](Engine& e, HTEXTURE, int) {
                                         const hgeQuad q = Quad(0, 0, kWidth, kHeight, 0x40000000);
                                         e.Gfx_RenderQuad(&q);
                                         const hgeQuad add = Quad(10, 10, 20, 20, 0x10FFFFFF, 0);
                                         e.Gfx_RenderQuad(&add);
                                       },
                                       60, -1},
                             // A scene that changes every other frame is drawn every frame.
                             SceneCase{"AlternatingScenesAreAllDrawn",
                                       [](Engine& e, HTEXTURE, int frame) {
                                         e.Gfx_Clear(0xFF000000);
                                         const hgeQuad q = Quad(static_cast<float>(frame % 2), 0, 10, 10, 0xFFFFFFFF);
                                         e.Gfx_RenderQuad(&q);
                                       },
                                       6, 6},
                             // New texels between two otherwise equal scenes make them differ.
                             SceneCase{"TextureChangedBetweenFramesIsDrawn",
                                       [](Engine& e, HTEXTURE tex, int frame) {
                                         if (frame == 3) PaintTexture(e, tex, 0xFFC08000);
                                         e.Gfx_Clear(0xFF000000);
                                         const hgeQuad q = Quad(2, 2, 6, 6, 0xFFFFFFFF, tex);
                                         e.Gfx_RenderQuad(&q);
                                       },
                                       6, 4},
                             // Texels changed in the middle of a scene: what was drawn before keeps the old ones.
                             SceneCase{"TextureChangedInsideASceneKeepsEarlierQuads",
                                       [](Engine& e, HTEXTURE tex, int frame) {
                                         e.Gfx_Clear(0xFF000000);
                                         const hgeQuad before = Quad(2, 2, 6, 6, 0xFFFFFFFF, tex);
                                         e.Gfx_RenderQuad(&before);
                                         PaintTexture(e, tex, frame % 2 == 0 ? 0xFF00FF00 : 0xFF0000FF);
                                         const hgeQuad after = Quad(10, 2, 14, 6, 0xFFFFFFFF, tex);
                                         e.Gfx_RenderQuad(&after);
                                       },
                                       4, -1},
                             // A freed texture draws nothing from then on, in a scene as straight away.
                             SceneCase{"TextureFreedInsideASceneDrawsWhatCameBefore",
                                       [](Engine& e, HTEXTURE tex, int frame) {
                                         e.Gfx_Clear(0xFF000000);
                                         const hgeQuad q = Quad(2, 2, 6, 6, 0xFFFFFFFF, tex);
                                         e.Gfx_RenderQuad(&q);
                                         if (frame == 1) e.Texture_Free(tex);
                                         const hgeQuad later = Quad(10, 2, 14, 6, 0xFFFFFFFF, tex);
                                         e.Gfx_RenderQuad(&later);
                                       },
                                       3, -1}),
                         [](const ::testing::TestParamInfo<SceneCase>& row) { return row.param.name; });

TEST(RepeatedScene, ReadingInsideASceneSeesTheDrawingSoFar) {
  SmallEngine small;
  ASSERT_TRUE(small.engine.Gfx_BeginScene());
  small.engine.Gfx_Clear(0xFF102030);
  EXPECT_EQ(small.engine.PixelAt(1, 1), 0xFF102030u);
  const hgeQuad q = Quad(0, 0, 4, 4, 0xFFFFFFFF);
  small.engine.Gfx_RenderQuad(&q);
  small.engine.Gfx_EndScene();
  EXPECT_EQ(small.engine.PixelAt(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(small.engine.PixelAt(5, 5), 0xFF102030u);
}

TEST(RepeatedScene, DrawingOutsideASceneMakesTheNextRepeatDrawAgain) {
  SmallEngine small;
  const auto scene = [&] {
    ASSERT_TRUE(small.engine.Gfx_BeginScene());
    small.engine.Gfx_Clear(0xFF000000);
    small.engine.Gfx_EndScene();
  };
  scene();
  scene();
  scene();
  EXPECT_EQ(small.engine.RasterisedScenes(), 2);
  small.engine.Gfx_Clear(0xFFFFFFFF);
  scene();
  EXPECT_EQ(small.engine.RasterisedScenes(), 3);
  EXPECT_EQ(small.engine.PixelAt(0, 0), 0xFF000000u);
}

}  // namespace
}  // namespace torq::test
