// The window on a desktop set to 200 %: Wine reports the density it was given
// (run_window_tests.sh sets it and names it in TORQ_TEST_DESKTOP_DPI), and the window opens
// enlarged unless a scale was asked for. Skipped on a desktop nobody set.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/engine/win32/monitor_dpi.h"
#include "platform/engine/win32/win32_engine.h"

namespace torq {
namespace {

TEST(DesktopDensity, TheMonitorsDensityChoosesTheScaleUnlessOneWasAskedFor) {
  const char* dpiText = std::getenv("TORQ_TEST_DESKTOP_DPI");
  if (dpiText == nullptr) GTEST_SKIP() << "the desktop's density was not set for this run";
  BecomePerMonitorDpiAware();
  ASSERT_EQ(MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)), std::stoul(dpiText));

  const struct {
    std::optional<int> request;
    int scale;
  } cases[] = {{std::nullopt, 2}, {1, 1}};
  for (const auto& c : cases) {
    Win32Engine engine;
    engine.SetScaleRequest(c.request);
    engine.System_SetState(HGE_TITLE, "Torq density test");
    ASSERT_TRUE(engine.System_Initiate(false));
    const auto window = reinterpret_cast<HWND>(engine.System_GetState(HGE_HWND));
    EXPECT_EQ(WindowDpi(window), std::stoul(dpiText));
    EXPECT_EQ(engine.WindowScale(), c.scale);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1024 * c.scale);
    EXPECT_EQ(client.bottom, 600 * c.scale);
    engine.Release();
  }
}

}  // namespace
}  // namespace torq
