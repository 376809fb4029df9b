// The screen density the Win32 window goes by, asked of whichever call this Windows has:
// the per-window and per-monitor calls came with Windows 10 and 8.1, so they are looked up
// at run time and an older system answers with its one system-wide density.
#pragma once

#include <windows.h>

namespace torq {

inline constexpr unsigned kDefaultDpi = 96;  // the density Windows calls 100 %

// Asks the desktop to leave the window's pixels unstretched on every monitor: the window
// enlarges its picture itself, by whole pixels.
void BecomePerMonitorDpiAware();

// The density of the monitor the window is on (of the system where monitors have none).
[[nodiscard]] unsigned WindowDpi(HWND window);
// The density of a monitor (of the system where monitors have none).
[[nodiscard]] unsigned MonitorDpi(HMONITOR monitor);

// The outer rectangle of a window with this style whose client area is width x height at
// the given density (the frame is drawn larger on a denser monitor); left and top are 0
// less the frame.
[[nodiscard]] RECT OuterRectForClient(int width, int height, DWORD style, unsigned dpi);

}  // namespace torq
