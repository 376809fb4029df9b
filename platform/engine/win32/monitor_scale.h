// The Win32 window's whole-number enlargement on a monitor, by the rule every window backend
// shares (window_scale.h): the scale asked for, else 2 on a monitor of 192 dpi (200 %) or
// more, never more than the monitor's work area holds with the window's frame around it.
#pragma once

#include <windows.h>

#include <optional>

namespace torq {

[[nodiscard]] int ChooseMonitorWindowScale(std::optional<int> requested, HMONITOR monitor, unsigned dpi,
                                           int pictureWidth, int pictureHeight, DWORD style);

}  // namespace torq
