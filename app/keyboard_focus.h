// Which control of the main screen has the keyboard focus, and how Tab and the arrows move
// it. The order is the screen's reading order: the four slots, the ten palette entries,
// Reset Controller, Assign Setting, then the title buttons from left to right. Nothing has
// the focus until the first Tab.
#pragma once

namespace torq {

constexpr int FOCUS_NONE = -1;
constexpr int FOCUS_FIRST_SLOT = 0;
constexpr int FOCUS_FIRST_PALETTE = 4;
constexpr int FOCUS_RESET = 14;
constexpr int FOCUS_WRITE = 15;
constexpr int FOCUS_FIRST_TITLE_BUTTON = 16;  // support page, About, minimise, close
constexpr int FOCUS_TARGETS = 20;

struct KeyboardFocus {
  int target = FOCUS_NONE;
  // A palette entry picked up with Return or Space travels over the slots until it is
  // dropped (Return, Space) or put back (Escape).
  bool carrying = false;
  int carriedFeature = 0;
  // What the focus shows as hovered while the pointer rests on nothing (a palette entry
  // 0..9 or 10 + slot, -1 none), and for how many frames: its tooltip waits as a hovered
  // entry's does.
  int hoverShown = -1;
  int hoverFrames = 0;
};

[[nodiscard]] inline bool FocusOnSlot(int target) { return target >= FOCUS_FIRST_SLOT && target < FOCUS_FIRST_PALETTE; }
[[nodiscard]] inline bool FocusOnPalette(int target) { return target >= FOCUS_FIRST_PALETTE && target < FOCUS_RESET; }

// Tab (backwards: Shift+Tab) from `target`; from none to the first (backwards: the last).
[[nodiscard]] int NextFocus(int target, bool backwards);

// An arrow inside the slots' 2 x 2 grid or the palette's 5 x 2 grid (dx, dy of -1, 0, 1);
// at a grid's edge, and outside the grids, the focus stays.
[[nodiscard]] int MoveFocusInGrid(int target, int dx, int dy);

// Tab through `count` controls in a ring: the one after `current` (backwards: before it);
// from none (-1) the first (backwards: the last).
[[nodiscard]] int NextInOrder(int current, int count, bool backwards);

}  // namespace torq
