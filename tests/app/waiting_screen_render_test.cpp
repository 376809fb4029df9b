// Pixels of the per-state drawing: the waiting screen's layers and the progress bar.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "ui/draw.h"

namespace torq::testing {
namespace {

class StateRenderTest : public ShellFixture {
 protected:
  // The frame as the program draws it in the current state.
  void RenderState() {
    ASSERT_TRUE(engine.Gfx_BeginScene());
    program->stateMachine.Render();
    engine.Gfx_EndScene();
  }
  // The background picture alone, for comparison.
  std::vector<std::uint32_t> BackgroundOnly() {
    EXPECT_TRUE(engine.Gfx_BeginScene());
    DrawSprite(&atlas, 100, 0, 0, 255);
    engine.Gfx_EndScene();
    return Snapshot();
  }
  std::vector<std::uint32_t> Snapshot() {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(1024 * 600);
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 1024; ++x) pixels.push_back(engine.PixelAt(x, y));
    }
    return pixels;
  }
  // How many pixels of the rectangle differ between the two pictures.
  static int Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int left, int top,
                         int width, int height) {
    int count = 0;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) count += a[y * 1024 + x] != b[y * 1024 + x];
    }
    return count;
  }
};

TEST_F(StateRenderTest, WaitingScreenShowsTheConnectPanelTheButtonsAndNoPalette) {
  const auto background = BackgroundOnly();
  ASSERT_EQ(program->shell.appState, STATE_WAITING);
  program->machine.fadeLevel = 1.0;
  RenderState();
  const auto waiting = Snapshot();
  ASSERT_TRUE(engine.SaveScreenshot(TemporaryFolder("render") + "/waiting.png"));

  // The two black outlines along the window's edge.
  for (int offset : {1, 2}) {
    EXPECT_EQ(waiting[300 * 1024 + offset], 0xFF000000u);
    EXPECT_EQ(waiting[offset * 1024 + 500], 0xFF000000u);
  }
  // The connect panel: a box from (258, 118), 507 x 276, with the picture inside it.
  EXPECT_GT(Differences(waiting, background, 288, 168, 447, 184), 447 * 184 / 4);
  EXPECT_GT(Differences(waiting, background, 260, 120, 20, 270), 20 * 270 / 2);
  // The drag-and-drop panel and the palette are fully faded out in this state: right of
  // the connect box, inside that panel's area, nothing but the background.
  EXPECT_EQ(Differences(waiting, background, 770, 400, 200, 90), 0);
  // Between the connect box and the title bar too.
  EXPECT_EQ(Differences(waiting, background, 300, 40, 500, 70), 0);
  // The title-bar buttons and the logo.
  EXPECT_GT(Differences(waiting, background, 992, 8, 23, 23), 20);
  EXPECT_GT(Differences(waiting, background, 966, 8, 23, 23), 20);
  EXPECT_GT(Differences(waiting, background, 940, 8, 23, 23), 20);
  EXPECT_GT(Differences(waiting, background, 13, 18, 38, 39), 40);
  EXPECT_GT(Differences(waiting, background, 11, 552, 60, 30), 40);
}

TEST_F(StateRenderTest, WorkingScreenShowsTheDragAndDropPanelAtFullOpacity) {
  const auto background = BackgroundOnly();
  program->shell.appState = STATE_WORKING;
  program->machine.fadeLevel = 0.0;
  RenderState();
  EXPECT_GT(Differences(Snapshot(), background, 770, 400, 200, 90), 200 * 90 / 2);
}

TEST_F(StateRenderTest, ProgressBarFillsFourPixelsAPercent) {
  program->shell.appState = STATE_FLASH_WRITE_WAIT;
  program->shell.writeOutcome = WriteOutcome::Running;
  // The bar's top: the warning panel (114 high, plus 40) centred 50 above the middle.
  const int barY = (600 - 154) / 2 - 50 + 154;
  constexpr std::uint32_t kGreen = 0xFF00BE00;
  for (int percent : {100, 50, 0}) {
    program->shell.progressPercent = percent;
    RenderState();
    SCOPED_TRACE(percent);
    const int filledEnd = 312 + 4 * percent;
    if (percent > 0) {
      EXPECT_EQ(engine.PixelAt(312, barY), kGreen);
      EXPECT_EQ(engine.PixelAt(filledEnd - 1, barY + 19), kGreen);
    }
    EXPECT_NE(engine.PixelAt(filledEnd, barY + 10), kGreen);
    EXPECT_NE(engine.PixelAt(312, barY + 20), kGreen);
  }
  program->shell.writeOutcome = WriteOutcome::Written;
}

TEST_F(StateRenderTest, ProgressTextsAndTheErrorPanelAreDrawnInWhite) {
  const int barY = (600 - 154) / 2 - 50 + 154;
  auto whitePixels = [this](int left, int top, int width, int height) {
    int count = 0;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) count += engine.PixelAt(x, y) == 0xFFFFFFFFu;
    }
    return count;
  };
  program->shell.appState = STATE_FIRMWARE_UPDATE;
  program->shell.controllerConnected = true;
  program->shell.progressPercent = 30;
  program->shell.progressStep = "Reprogramming firmware...";
  program->shell.progressHeading = "Updating Controller Firmware";
  RenderState();
  ASSERT_TRUE(engine.SaveScreenshot(TemporaryFolder("render") + "/progress.png"));
  EXPECT_GT(whitePixels(312, barY, 400, 20), 30);       // the step, over the bar
  EXPECT_GT(whitePixels(312, barY - 40, 400, 24), 30);  // the heading above it
  // An empty step and no heading draw no text.
  program->shell.progressStep = "";
  program->shell.progressHeading = nullptr;
  RenderState();
  EXPECT_EQ(whitePixels(312, barY, 400, 20), 0);
  EXPECT_EQ(whitePixels(312, barY - 40, 400, 24), 0);

  program->shell.appState = STATE_UPDATE_ERROR;
  RenderState();
  ASSERT_TRUE(engine.SaveScreenshot(TemporaryFolder("render") + "/error.png"));
  EXPECT_GT(whitePixels(282, 190, 460, 60), 100);
  program->shell.appState = STATE_WRITING_FLASH;
  RenderState();
  ASSERT_TRUE(engine.SaveScreenshot(TemporaryFolder("render") + "/writing.png"));
}

}  // namespace
}  // namespace torq::testing
