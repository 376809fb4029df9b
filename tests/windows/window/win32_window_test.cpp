// The Win32 window on a dense monitor: it opens at the scale asked for (or the monitor's),
// shows every pixel of the headless picture as a scale x scale block, also after frames that
// change only a part, maps the pointer and the drag area back to the picture's pixels, and
// takes a new monitor's density when the desktop tells it of one. Real user32 and gdi32
// under Wine on a virtual X display of 2560 x 1600 at 96 dpi (run_window_tests.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/headless/headless_engine.h"
#include "platform/engine/win32/win32_engine.h"
#include "tests/windows/window/gdi_capture.h"

namespace torq {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;

hgeQuad Quad(float left, float top, float right, float bottom, std::uint32_t topColour, std::uint32_t bottomColour) {
  hgeQuad quad;
  quad.v[0] = {left, top, 0.5f, topColour};
  quad.v[1] = {right, top, 0.5f, topColour ^ 0x00306090};
  quad.v[2] = {right, bottom, 0.5f, bottomColour};
  quad.v[3] = {left, bottom, 0.5f, bottomColour ^ 0x00905030};
  return quad;
}

// A picture whose rows and columns all differ somewhere (a gradient under a grid of odd
// steps), so that a block shifted by one pixel shows; the small square moves with the scene
// number, so that a later scene changes only a part of the picture.
void DrawScene(Engine& engine, int scene) {
  if (!engine.Gfx_BeginScene()) return;
  engine.Gfx_Clear(0xFF101820);
  constexpr float width = kWidth;
  constexpr float height = kHeight;
  const hgeQuad background = Quad(0, 0, width, height, 0xFF2040C0, 0xFFC08020);
  engine.Gfx_RenderQuad(&background);
  for (float x = 3; x < width; x += 37) engine.Gfx_RenderLine(x, 0, x, height, 0xFFF0F0F0);
  for (float y = 5; y < height; y += 23) engine.Gfx_RenderLine(0, y, width, y, 0xFF000000);
  const float left = 100.0f + static_cast<float>(scene) * 53.0f;
  const hgeQuad square = Quad(left, 301, left + 41, 343, 0xFFE0A020, 0xFF20E0A0);
  engine.Gfx_RenderQuad(&square);
  engine.Gfx_EndScene();
}

std::vector<std::uint32_t> HeadlessPicture(int scene) {
  HeadlessEngine headless;
  headless.System_SetState(HGE_FRAMEFUNC, [] { return false; });
  headless.System_SetState(HGE_RENDERFUNC, [&] {
    DrawScene(headless, scene);
    return false;
  });
  if (!headless.System_Initiate(false) || !headless.RunFrames(1)) return {};
  std::vector<std::uint32_t> picture = headless.Picture();
  headless.Release();
  return picture;
}

// The window's pixels that are not the headless picture enlarged (each picture pixel a
// scale x scale block), with the first of them described; empty when all match.
std::string Mismatches(const test::ClientPicture& shown, int scale, const std::vector<std::uint32_t>& picture) {
  if (shown.width != kWidth * scale || shown.height != kHeight * scale || picture.size() != kWidth * kHeight)
    return "the client area is " + std::to_string(shown.width) + " x " + std::to_string(shown.height);
  int count = 0;
  std::string first;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const std::uint32_t expected = picture[(y / scale) * kWidth + x / scale] & 0x00FFFFFF;
      const std::uint32_t got = shown.rgb[static_cast<std::size_t>(y) * shown.width + x];
      if (got == expected) continue;
      if (count++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ, the first at " + first;
}

class Win32Window : public ::testing::Test {
 protected:
  void Open(std::optional<int> scale) {
    engine.SetScaleRequest(scale);
    engine.System_SetState(HGE_TITLE, "Torq window test");
    engine.System_SetState(HGE_RENDERFUNC, [this] {
      DrawScene(engine, scene);
      return false;
    });
    ASSERT_TRUE(engine.System_Initiate(false));
    window = reinterpret_cast<HWND>(engine.System_GetState(HGE_HWND));
    ASSERT_NE(window, nullptr);
  }
  // Runs frames through the window's own loop (messages, pointer, drawing, presenting).
  void RunFrames(int frames) {
    framesLeft = frames;
    engine.System_SetState(HGE_FRAMEFUNC, [this] { return --framesLeft < 0; });
    engine.System_Start();
  }
  [[nodiscard]] SIZE ClientSize() const {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
  }
  [[nodiscard]] POINT ClientToScreenPoint(int x, int y) const {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
  }
  void TearDown() override { engine.Release(); }

  Win32Engine engine;
  HWND window = nullptr;
  int scene = 0;
  int framesLeft = 0;
};

struct OpeningCase {
  std::optional<int> request;
  int scale;  // what the window opens with on the 2560 x 1600 screen at 96 dpi
};

TEST_F(Win32Window, OpensAtTheScaleThatFitsAndShowsEveryPixelAsABlock) {
  const OpeningCase cases[] = {
      {4, 2},             // 4096 x 2400 and 3072 x 1800 do not fit: the largest that does
      {2, 2},             // asked for
      {1, 1},             // asked for
      {std::nullopt, 1},  // a 96 dpi monitor
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.request ? "--scale " + std::to_string(*c.request) : "no --scale");
    Open(c.request);
    EXPECT_EQ(engine.WindowScale(), c.scale);
    const SIZE size = ClientSize();
    EXPECT_EQ(size.cx, kWidth * c.scale);
    EXPECT_EQ(size.cy, kHeight * c.scale);
    scene = 0;
    RunFrames(3);
    EXPECT_EQ(Mismatches(test::CaptureClientArea(window), c.scale, HeadlessPicture(0)), "");
    // The square moves: only its old and new places are presented again.
    scene = 1;
    RunFrames(2);
    EXPECT_EQ(Mismatches(test::CaptureClientArea(window), c.scale, HeadlessPicture(1)), "");
    // The program sees the window's size in the picture's pixels, and keeps it so.
    int left = 0, top = 0, width = 0, height = 0;
    engine.Window_GetRect(left, top, width, height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    engine.Window_Move(left + 10, top + 10, kWidth, kHeight);
    EXPECT_EQ(ClientSize().cx, kWidth * c.scale);
    engine.System_Shutdown();
  }
}

TEST_F(Win32Window, PointerAndDragAreaAreInThePicturesPixels) {
  Open(2);
  RunFrames(2);
  // Every window pixel of a block is the block's picture pixel.
  const struct {
    int windowX, windowY, pictureX, pictureY;
  } pointerCases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {1023, 599, 511, 299}, {2047, 1199, 1023, 599}};
  for (const auto& c : pointerCases) {
    const POINT screen = ClientToScreenPoint(c.windowX, c.windowY);
    ASSERT_NE(SetCursorPos(screen.x, screen.y), 0);
    RunFrames(1);
    float x = -1, y = -1;
    engine.Input_GetMousePos(&x, &y);
    EXPECT_EQ(x, c.pictureX) << c.windowX << ", " << c.windowY;
    EXPECT_EQ(y, c.pictureY) << c.windowX << ", " << c.windowY;
    EXPECT_TRUE(engine.Input_IsMouseOver());
  }

  WindowDragArea area;
  area.band = {0, 0, kWidth, 40};
  area.buttons = {{960, 0, 64, 40}};
  ASSERT_TRUE(engine.Window_SetDragArea(area));
  const struct {
    int pictureX, pictureY;
    LRESULT hit;
  } hitCases[] = {
      {500, 39, HTCAPTION},  // at scale 1 the window's (1001, 79) would lie below the band
      {0, 0, HTCAPTION},    {959, 20, HTCAPTION}, {960, 20, HTCLIENT},  // a title bar button
      {500, 40, HTCLIENT},                                              // below the band
  };
  for (const auto& c : hitCases) {
    const POINT screen = ClientToScreenPoint(c.pictureX * 2 + 1, c.pictureY * 2 + 1);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), c.hit)
        << c.pictureX << ", " << c.pictureY;
  }
}

struct DensityChange {
  std::optional<int> request;
  unsigned dpi;  // of the monitor the window was moved to
  int scale;
};

TEST_F(Win32Window, MovedToAnotherDensityTakesItsScaleUnlessOneWasAskedFor) {
  const DensityChange cases[] = {
      {std::nullopt, 192, 2},
      {std::nullopt, 96, 1},
      {std::nullopt, 144, 1},  // 150 %: no whole-number step up
      {1, 192, 1},
      {2, 96, 2},
  };
  for (const DensityChange& c : cases) {
    SCOPED_TRACE((c.request ? "--scale " + std::to_string(*c.request) : "no --scale") + ", " + std::to_string(c.dpi) +
                 " dpi");
    Open(c.request);
    RunFrames(2);
    // Asked first, while the window is still dragged: the size it will take there.
    SIZE coming{};
    SendMessageW(window, WM_GETDPISCALEDSIZE, c.dpi, reinterpret_cast<LPARAM>(&coming));
    EXPECT_EQ(coming.cx, kWidth * c.scale);
    EXPECT_EQ(coming.cy, kHeight * c.scale);
    // Near the screen's corner, so that the enlarged window stays on the screen: what lies
    // beyond it is no part of the client area's pixels.
    RECT suggested{};
    GetWindowRect(window, &suggested);
    OffsetRect(&suggested, 7 - suggested.left, 5 - suggested.top);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(engine.WindowScale(), c.scale);
    EXPECT_EQ(ClientSize().cx, kWidth * c.scale);
    EXPECT_EQ(ClientSize().cy, kHeight * c.scale);
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, suggested.left);
    EXPECT_EQ(placed.top, suggested.top);
    // The whole picture is shown again at once, at the new size.
    EXPECT_EQ(Mismatches(test::CaptureClientArea(window), c.scale, HeadlessPicture(0)), "");
    engine.System_Shutdown();
  }
}

TEST_F(Win32Window, WearsTheProgramsIcon) {
  Open(std::nullopt);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0);
}

}  // namespace
}  // namespace torq
