/*
 * Takes a window's whole-number enlargement from the first source that gives one (request,
 * GDK_SCALE, desktop factor, screen density), then lowers it until the window fits the screen.
 */
#include "platform/engine/window_scale.h"

#include <algorithm>
#include <cstdlib>

namespace torq {
namespace {

// GDK_SCALE holds a whole number; anything else (empty, "1.5", "two") is not a scale.
std::optional<int> DesktopScale(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 1) return std::nullopt;
  // Capped while still a long, so that a huge value becomes 4 before the cast could cut it down.
  return static_cast<int>(std::min<long>(value, kMaxWindowScale));
}

bool Fits(int scale, int windowWidth, int windowHeight, const ScaleEnvironment& environment) {
  // With either side unknown, no scale is ruled out.
  if (environment.screenWidth <= 0 || environment.screenHeight <= 0) return true;
  return windowWidth * scale <= environment.screenWidth && windowHeight * scale <= environment.screenHeight;
}

}  // namespace

std::optional<int> ParseWindowScale(const std::string& text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kMaxWindowScale) return std::nullopt;
  return text[0] - '0';
}

int ChooseWindowScale(const ScaleEnvironment& environment, int windowWidth, int windowHeight) {
  int scale = 1;
  if (environment.requested) {
    scale = std::clamp(*environment.requested, 1, kMaxWindowScale);
  } else if (const std::optional<int> desktop = DesktopScale(environment.desktopScale)) {
    scale = *desktop;
  } else if (environment.desktopScaleFactor >= 1) {
    scale = std::min(environment.desktopScaleFactor, kMaxWindowScale);
  } else if (environment.displayDpi >= kHighDensityDpi) {
    scale = 2;
  }
  while (scale > 1 && !Fits(scale, windowWidth, windowHeight, environment)) --scale;
  // A request of 3 for 1024 x 600 needs 3072 x 1800; a 2560 x 1440 screen brings it down to 2
  // (2048 x 1200).
  return scale;
}

}  // namespace torq
