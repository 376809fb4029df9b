// The window's integer enlargement: the picture is drawn at its own size and every pixel
// is shown as a scale x scale block, so a window on a high-density screen keeps its look
// instead of shrinking to a quarter. Plain data and functions, so that every window
// backend chooses the scale the same way.
#pragma once

#include <optional>
#include <string>

namespace torq {

inline constexpr int kMaxWindowScale = 4;
// A screen this dense (dots per inch) counts as a high-density one when the desktop names
// no scale of its own.
inline constexpr float kHighDensityDpi = 192.0f;

struct ScaleEnvironment {
  std::optional<int> requested;        // --scale, already checked to be 1..4
  const char* desktopScale = nullptr;  // GDK_SCALE as the environment has it, or null
  float displayDpi = 0.0f;             // 0: not known
  int screenWidth = 0;                 // the usable screen area; 0: not known
  int screenHeight = 0;
  // The desktop's own whole scale where it names one otherwise than GDK_SCALE (Windows: the
  // monitor's scale setting, its dpi / 96, rounded down); 0: none.
  int desktopScaleFactor = 0;
};

// The scale for a window of windowWidth x windowHeight: the one asked for, else the
// desktop's (GDK_SCALE, or the desktop's own factor, then 2 on a high-density screen), else 1; a scale whose window
// would not fit the known screen falls back to the largest that does (at least 1).
[[nodiscard]] int ChooseWindowScale(const ScaleEnvironment& environment, int windowWidth, int windowHeight);

// A --scale value: a whole number from 1 to 4, nothing else.
[[nodiscard]] std::optional<int> ParseWindowScale(const std::string& text);

// A point in the enlarged window back in the picture's pixels (toward zero, as the pointer
// position is truncated).
[[nodiscard]] inline int UnscaledCoordinate(int windowCoordinate, int scale) {
  return scale > 1 ? windowCoordinate / scale : windowCoordinate;
}

}  // namespace torq
