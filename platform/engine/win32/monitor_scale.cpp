#include "platform/engine/win32/monitor_scale.h"

#include "platform/engine/win32/monitor_dpi.h"
#include "platform/engine/window_scale.h"

namespace torq {

int ChooseMonitorWindowScale(std::optional<int> requested, HMONITOR monitor, unsigned dpi, int pictureWidth,
                             int pictureHeight, DWORD style) {
  ScaleEnvironment environment;
  environment.requested = requested;
  // Windows has no GDK_SCALE: the player's scale setting reaches the window as the
  // monitor's density, 96 dots per inch for each 100 %. 300 % is a scale of 3; 150 % stays 1,
  // since the picture is enlarged only by whole pixels.
  environment.displayDpi = static_cast<float>(dpi);
  environment.desktopScaleFactor = static_cast<int>(dpi / 96);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info) != 0) {
    // The frame (none for the borderless window) takes its share of the work area.
    const RECT frame = OuterRectForClient(0, 0, style, dpi);
    environment.screenWidth = (info.rcWork.right - info.rcWork.left) - (frame.right - frame.left);
    environment.screenHeight = (info.rcWork.bottom - info.rcWork.top) - (frame.bottom - frame.top);
  }
  return ChooseWindowScale(environment, pictureWidth, pictureHeight);
}

}  // namespace torq
