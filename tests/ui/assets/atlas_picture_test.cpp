// The packed atlas as the engine loads it: the pictures are there, the looks of a button
// differ visibly, and the pictures the program draws first cover the whole window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/asset_engine_fixture.h"
#include "ui/program_atlas.h"
#include "ui/ui_atlas.h"

namespace torq {
namespace {

class AtlasPictureTest : public test::AssetEngineTest {
 protected:
  void SetUp() override {
    AssetEngineTest::SetUp();
    const auto png = Embedded("atlas.png");
    texture = engine.Texture_Load(png.data(), png.size());
    ASSERT_NE(texture, 0u);
    pixels = engine.Texture_Lock(texture, true);
    ASSERT_NE(pixels, nullptr);
    stride = engine.Texture_GetWidth(texture);
  }
  void TearDown() override {
    engine.Texture_Unlock(texture);
    engine.Texture_Free(texture);
    AssetEngineTest::TearDown();
  }

  [[nodiscard]] std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }

  // Share of the pixels of two equally sized rectangles that differ by more than a faint
  // amount in some channel: how visible the change between two looks is.
  [[nodiscard]] double ChangedShare(int a, int b) const {
    const SpriteRect& ra = assets::AtlasRects()[a];
    const SpriteRect& rb = assets::AtlasRects()[b];
    int changed = 0;
    for (int y = 0; y < ra.height; ++y) {
      for (int x = 0; x < ra.width; ++x) {
        const std::uint32_t pa = At(ra.x + x, ra.y + y);
        const std::uint32_t pb = At(rb.x + x, rb.y + y);
        for (int shift = 0; shift < 32; shift += 8) {
          if (std::abs(static_cast<int>((pa >> shift) & 0xFF) - static_cast<int>((pb >> shift) & 0xFF)) > 24) {
            ++changed;
            break;
          }
        }
      }
    }
    return static_cast<double>(changed) / (ra.width * ra.height);
  }

  HTEXTURE texture = 0;
  const std::uint32_t* pixels = nullptr;
  int stride = 0;
};

TEST_F(AtlasPictureTest, TextureHasTheAtlasSize) {
  EXPECT_EQ(engine.Texture_GetWidth(texture, true), 2048);
  EXPECT_EQ(engine.Texture_GetHeight(texture, true), 1024);
}

TEST_F(AtlasPictureTest, EveryRectangleHoldsAPicture) {
  const auto rects = assets::AtlasRects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    int visible = 0;
    for (int y = 0; y < rects[i].height; ++y) {
      for (int x = 0; x < rects[i].width; ++x) visible += (At(rects[i].x + x, rects[i].y + y) >> 24) > 32;
    }
    EXPECT_GE(visible * 50, rects[i].width * rects[i].height) << "rectangle " << i << " is nearly empty";
  }
}

TEST_F(AtlasPictureTest, BackgroundCoversTheWindowAndDarkensTheDisplay) {
  // Nothing clears the screen before the background is drawn: every pixel must be opaque.
  const SpriteRect& background = assets::AtlasRects()[100];
  for (int y = 0; y < background.height; ++y) {
    for (int x = 0; x < background.width; ++x) {
      ASSERT_EQ(At(background.x + x, background.y + y) >> 24, 0xFFu) << "at " << x << ", " << y;
    }
  }
  // The controller's display sits under the preview rectangle (435, 37, 160, 128): dark,
  // while the body of the controller around it is lighter.
  auto brightness = [&](int x, int y) {
    const std::uint32_t p = At(background.x + x, background.y + y);
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  };
  for (int y = 37; y < 37 + 128; y += 9) {
    for (int x = 435; x < 435 + 160; x += 9) EXPECT_LT(brightness(x, y), 30u) << x << ", " << y;
  }
  EXPECT_GT(brightness(300, 110), 90u);
}

TEST_F(AtlasPictureTest, LooksOfEachControlDifferVisibly) {
  // Each group: the pictures of one control in its looks (normal, hover, pressed, or the
  // check box states); every two of them must differ in a good part of their pixels.
  std::vector<std::vector<int>> groups = {
      {107, 108, 109}, {122, 123, 124}, {125, 126, 127}, {94, 95, 96},    {97, 98, 99},
      {135, 136, 137}, {38, 39, 40},    {111, 112, 113}, {155, 156, 157}, {42, 43, 44, 45},
  };
  for (int button = 158; button < 194; button += 3) groups.push_back({button, button + 1, button + 2});
  for (int frame = 0; frame < 36; frame += 2) groups.push_back({frame, frame + 1});
  for (const auto& group : groups) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      for (std::size_t j = i + 1; j < group.size(); ++j) {
        EXPECT_GT(ChangedShare(group[i], group[j]), 0.05)
            << "rectangles " << group[i] << " and " << group[j] << " look alike";
      }
    }
  }
}

TEST_F(AtlasPictureTest, TheTenFeatureIconsAreDifferent) {
  const std::vector<int> icons = {77, 89, 81, 85, 83, 92, 87, 75, 79, 73};
  for (std::size_t i = 0; i < icons.size(); ++i) {
    for (std::size_t j = i + 1; j < icons.size(); ++j) {
      EXPECT_GT(ChangedShare(icons[i], icons[j]), 0.05) << icons[i] << " and " << icons[j];
    }
  }
}

TEST(AtlasThroughToolkit, CreatesTheAtlasAndItsFourBoxStyles) {
  HeadlessEngine engine;
  ASSERT_TRUE(engine.System_Initiate(false));
  const auto png = assets::Find("atlas.png");
  const auto rects = assets::AtlasRects();
  {
    UIAtlas atlas;
    ASSERT_TRUE(atlas.Create(engine, rects.data(), static_cast<std::int32_t>(rects.size()), PROGRAM_BOX_STYLES,
                             png.data(), png.size()));
    EXPECT_TRUE(DefineProgramBoxStyles(atlas));
    EXPECT_EQ(atlas.RectCount(), 194);
    EXPECT_NE(atlas.Sprite(193), nullptr);
  }
  engine.System_Shutdown();
}

}  // namespace
}  // namespace torq
