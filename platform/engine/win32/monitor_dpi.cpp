#include "platform/engine/win32/monitor_dpi.h"

#include "platform/engine/win32/gdi_handles.h"

namespace torq {
namespace {

// The signatures of the calls looked up at run time, as the system headers declare them.
using SetAwarenessContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using DpiForWindowFunction = UINT(WINAPI*)(HWND);
using DpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
// MDT_EFFECTIVE_DPI of shellscalingapi.h: the density the player's scale setting gives.
constexpr int kEffectiveDpi = 0;

const SystemLibrary& User32() {
  static const SystemLibrary library(L"user32.dll");
  return library;
}

const SystemLibrary& Shcore() {
  static const SystemLibrary library(L"shcore.dll");
  return library;
}

unsigned SystemDpi() {
  const WindowDeviceContext screen(nullptr);
  if (screen.Get() == nullptr) return kDefaultDpi;
  const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSX);
  return dpi > 0 ? static_cast<unsigned>(dpi) : kDefaultDpi;
}

}  // namespace

void BecomePerMonitorDpiAware() {
  // Once set, the awareness stays for the process: a second call fails and changes nothing.
  if (const auto setContext = User32().Find<SetAwarenessContextFunction>("SetProcessDpiAwarenessContext")) {
    (void)setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    return;
  }
  // Before Windows 10: the system density, the same on every monitor.
  (void)SetProcessDPIAware();
}

unsigned WindowDpi(HWND window) {
  if (const auto dpiForWindow = User32().Find<DpiForWindowFunction>("GetDpiForWindow")) {
    if (const UINT dpi = dpiForWindow(window); dpi > 0) return dpi;
  }
  return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

unsigned MonitorDpi(HMONITOR monitor) {
  if (const auto dpiForMonitor = Shcore().Find<DpiForMonitorFunction>("GetDpiForMonitor")) {
    UINT x = 0;
    UINT y = 0;
    if (SUCCEEDED(dpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
  }
  return SystemDpi();
}

RECT OuterRectForClient(int width, int height, DWORD style, unsigned dpi) {
  RECT rect{0, 0, width, height};
  if (const auto adjustForDpi = User32().Find<AdjustForDpiFunction>("AdjustWindowRectExForDpi")) {
    if (adjustForDpi(&rect, style, FALSE, 0, dpi) != FALSE) return rect;
  }
  rect = RECT{0, 0, width, height};
  (void)AdjustWindowRectEx(&rect, style, FALSE, 0);
  return rect;
}

}  // namespace torq
