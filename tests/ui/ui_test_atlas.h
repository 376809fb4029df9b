// A small atlas of solid-colour rectangles over the headless engine, for the toolkit tests.
// The engine records every quad and line on its way to the real renderer, so a test can
// check both the geometry handed to the engine and the pixels that came out.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/sprite_rect.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/engine/image/image_codec.h"
#include "tests/support/file_bytes.h"
#include "ui/draw.h"
#include "ui/ui_atlas.h"

namespace torq::testing {

class RecordingEngine : public HeadlessEngine {
 public:
  struct Line {
    float x1, y1, x2, y2;
    std::uint32_t colour;
    float z;
  };

  void Gfx_RenderQuad(const hgeQuad* quad) override {
    quads.push_back(*quad);
    HeadlessEngine::Gfx_RenderQuad(quad);
  }
  void Gfx_RenderLine(float x1, float y1, float x2, float y2, std::uint32_t colour, float z) override {
    lines.push_back(Line{x1, y1, x2, y2, colour, z});
    HeadlessEngine::Gfx_RenderLine(x1, y1, x2, y2, colour, z);
  }
  void ClearRecord() {
    quads.clear();
    lines.clear();
  }

  std::vector<hgeQuad> quads;
  std::vector<Line> lines;
};

// Rectangle numbers of the test atlas.
enum TestRect : std::int32_t {
  RECT_RED = 0,        // 27 x 30
  RECT_GREEN = 1,      // 27 x 30
  RECT_BLUE = 2,       // 27 x 30
  RECT_BOX = 3,        // 30 x 30, nine 10 x 10 blocks of their own colours
  RECT_TRACK = 4,      // 220 x 16
  RECT_THUMB = 5,      // 16 x 16
  RECT_CHECK_OFF = 6,  // 22 x 22 each
  RECT_CHECK_ON = 7,
  RECT_CHECK_OFF_HOVER = 8,
  RECT_CHECK_ON_HOVER = 9,
  RECT_WHITE = 10,    // 8 x 8
  RECT_CYAN = 11,     // 27 x 30
  RECT_MAGENTA = 12,  // 27 x 30
  RECT_ORANGE = 13,   // 27 x 30
  TEST_RECT_COUNT = 14,
};

inline constexpr std::array<SpriteRect, TEST_RECT_COUNT> kTestRects = {{
    {0, 0, 27, 30},
    {32, 0, 27, 30},
    {64, 0, 27, 30},
    {96, 0, 30, 30},
    {0, 32, 220, 16},
    {224, 32, 16, 16},
    {128, 0, 22, 22},
    {160, 0, 22, 22},
    {192, 0, 22, 22},
    {224, 0, 22, 22},
    {0, 48, 8, 8},
    {0, 64, 27, 30},
    {32, 64, 27, 30},
    {64, 64, 27, 30},
}};

inline constexpr std::array<std::uint32_t, TEST_RECT_COUNT> kTestColours = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0,          0xFF808080, 0xFFFFFF00, 0xFF400000,
    0xFF004000, 0xFF000040, 0xFF404040, 0xFFFFFFFF, 0xFF00FFFF, 0xFFFF00FF, 0xFFFF8000,
};

// The nine blocks of RECT_BOX, row by row.
inline constexpr std::array<std::uint32_t, 9> kBoxColours = {
    0xFF100000, 0xFF200000, 0xFF300000, 0xFF001000, 0xFF002000, 0xFF003000, 0xFF000010, 0xFF000020, 0xFF000030,
};

constexpr int kTestAtlasWidth = 256;
constexpr int kTestAtlasHeight = 128;

inline std::vector<std::uint8_t> TestAtlasPng() {
  std::vector<std::uint32_t> pixels(kTestAtlasWidth * kTestAtlasHeight, 0x00000000);
  for (int i = 0; i < TEST_RECT_COUNT; ++i) {
    const SpriteRect& r = kTestRects[static_cast<std::size_t>(i)];
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        std::uint32_t colour = kTestColours[static_cast<std::size_t>(i)];
        if (i == RECT_BOX) colour = kBoxColours[static_cast<std::size_t>((y / 10) * 3 + x / 10)];
        pixels[static_cast<std::size_t>((r.y + y) * kTestAtlasWidth + r.x + x)] = colour;
      }
    }
  }
  const std::string path =
      (std::filesystem::temp_directory_path() / ("torq_ui_test_atlas_" + std::to_string(::getpid()) + ".png")).string();
  if (!image::WritePng(path, pixels.data(), kTestAtlasWidth, kTestAtlasHeight, kTestAtlasWidth, true)) return {};
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

// A headless engine with the test atlas made on it; style 0 is cut from RECT_BOX with corner 10.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.System_SetState(HGE_FRAMEFUNC, [] { return false; });
    ASSERT_TRUE(engine.System_Initiate(false));
    static const std::vector<std::uint8_t> png = TestAtlasPng();
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(atlas.Create(engine, kTestRects.data(), TEST_RECT_COUNT, 2, png.data(), png.size()));
    ASSERT_TRUE(atlas.DefineBox(0, RECT_BOX, 10));
  }

  void TearDown() override {
    atlas.Destroy();
    engine.Release();
  }

  // Runs one frame that clears the picture to black and draws `draw`; the record then holds
  // only what `draw` sent.
  void Render(const std::function<void()>& draw) {
    engine.System_SetState(HGE_RENDERFUNC, [this, draw] {
      engine.Gfx_BeginScene();
      engine.Gfx_Clear(0xFF000000);
      engine.ClearRecord();
      draw();
      engine.Gfx_EndScene();
      return false;
    });
    ASSERT_TRUE(engine.RunFrames(1));
  }

  std::uint32_t Pixel(int x, int y) { return engine.PixelAt(x, y); }

  RecordingEngine engine;
  UIAtlas atlas;
};

}  // namespace torq::testing
