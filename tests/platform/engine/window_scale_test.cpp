// The window's integer scale: asked for, the desktop's, the screen's density, and the
// fall-back when the enlarged window would not fit.
#include "platform/engine/window_scale.h"

#include <gtest/gtest.h>

namespace torq {
namespace {

TEST(WindowScale, ChoosesTheAskedTheDesktopsOrTheDensitysScaleThatFits) {
  struct Case {
    const char* what;
    ScaleEnvironment environment;
    int expected;
  };
  // Environment values run in order: scale asked for, GDK_SCALE text, screen density, screen width
  // and height, then the desktop's own factor, which is left out where unknown. The first known
  // source in the order asked, GDK_SCALE, factor, density wins. A screen size of 0 means unknown,
  // so nothing is cut.
  const Case cases[] = {
      {"nothing known", {}, 1},
      {"asked for, screen unknown", {3, nullptr, 0, 0, 0}, 3},
      {"asked for beats the desktop", {1, "2", 300, 3840, 2160}, 1},
      {"GDK_SCALE", {std::nullopt, "2", 96, 3840, 2160}, 2},
      {"GDK_SCALE beats the density", {std::nullopt, "1", 220, 3840, 2160}, 1},
      {"GDK_SCALE not a whole number", {std::nullopt, "1.5", 96, 3840, 2160}, 1},
      {"GDK_SCALE above the largest", {std::nullopt, "9", 96, 8000, 8000}, 4},
      {"dense screen", {std::nullopt, nullptr, 192, 3840, 2160}, 2},
      {"just below dense", {std::nullopt, nullptr, 191.9f, 3840, 2160}, 1},
      {"too big falls back to what fits", {4, nullptr, 0, 3840, 2160}, 3},
      {"2048 x 1200 fits exactly", {2, nullptr, 0, 2048, 1200}, 2},
      {"one pixel short", {2, nullptr, 0, 2047, 1200}, 1},
      {"nothing fits: still 1", {2, nullptr, 0, 800, 480}, 1},
      {"the desktop's own factor (300 %)", {std::nullopt, nullptr, 288, 3840, 2160, 3}, 3},
      {"the desktop's factor 1 beats the density", {std::nullopt, nullptr, 192, 3840, 2160, 1}, 1},
      {"GDK_SCALE beats the desktop's factor", {std::nullopt, "2", 288, 3840, 2160, 3}, 2},
      {"the desktop's factor, cut to what fits", {std::nullopt, nullptr, 384, 3840, 2160, 4}, 3},
  };
  // The unscaled window is 1024 x 600, so scale 4 needs 4096 pixels across and drops to 3 (3072 x
  // 1800) on a 3840 x 2160 screen.
  for (const Case& c : cases) EXPECT_EQ(ChooseWindowScale(c.environment, 1024, 600), c.expected) << c.what;
}

TEST(WindowScale, ReadsOnlyAWholeNumberFromOneToFour) {
  // The whole text must match: "12" and "2x" start with a valid digit, and " 2" would pass a
  // parser that skips leading blanks.
  for (const char* bad : {"", "0", "5", "12", "2x", "-1", " 2", "two"}) EXPECT_FALSE(ParseWindowScale(bad)) << bad;
  for (int scale = 1; scale <= 4; ++scale) EXPECT_EQ(ParseWindowScale(std::to_string(scale)), scale);
}

TEST(WindowScale, MapsEnlargedPointsBackTowardZero) {
  // The last column of a doubled 1024-wide window, 2047, must land on 1023; rounding 1023.5 up
  // would give 1024, outside the picture.
  EXPECT_EQ(UnscaledCoordinate(2047, 2), 1023);
  EXPECT_EQ(UnscaledCoordinate(5, 3), 1);
  EXPECT_EQ(UnscaledCoordinate(5, 1), 5);
}

}  // namespace
}  // namespace torq
