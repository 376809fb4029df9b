// Where a press moves the window: the title band less its buttons. Plain data, so that
// every window backend hands the same area to its desktop (a hit test on SDL, the caption
// answer of a window procedure elsewhere) and the desktop moves the window itself, which is
// the only way a window can be moved on desktops that do not let a program place it.
#pragma once

#include <vector>

namespace torq {

struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  [[nodiscard]] bool Contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
};

struct WindowDragArea {
  WindowRect band;                  // in the picture's pixels (before any enlargement)
  std::vector<WindowRect> buttons;  // inside the band, but pressing them is no drag

  [[nodiscard]] bool Contains(int x, int y) const {
    if (!band.Contains(x, y)) return false;
    for (const WindowRect& button : buttons) {
      if (button.Contains(x, y)) return false;
    }
    return true;
  }
};

}  // namespace torq
