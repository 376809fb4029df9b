/*
 * Checks a stepper that moves a value from a start to an end in a fixed number of steps, and the
 * easing curves that map progress from 0..1 to an eased amount. Init sets curve, mode, step count
 * and range and rewinds the counter; each Step call then advances first and returns the new value,
 * so the start value itself is not returned. Ease is tested directly with a single curve number
 * built as kind * 3 + mode. End points are compared exactly where the code must pin them, and with
 * a tolerance elsewhere.
 */
#include "ui/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace torq {
namespace {

// Step n gives 1 - 2^(-10n/30), so the first call returns about 0.2063. The formula only
// approaches 1, which is why the last step must return the end value itself. Done turns true on
// that step, and further calls change nothing.
TEST(Tween, ExpoOutFadeInReachesExactlyOneOnStepThirty) {
  Tween tween;
  tween.Init(EASE_EXPO, EASE_OUT, 30, 0.0, 1.0);
  EXPECT_DOUBLE_EQ(tween.Step(), 1.0 - std::pow(2.0, -1.0 / 3.0));
  EXPECT_NEAR(1.0 - std::pow(2.0, -1.0 / 3.0), 0.2063, 1e-4);
  for (int n = 2; n < 30; ++n) {
    EXPECT_DOUBLE_EQ(tween.Step(), 1.0 - std::pow(2.0, -10.0 * n / 30.0)) << "step " << n;
    EXPECT_FALSE(tween.Done());
  }
  EXPECT_EQ(tween.Step(), 1.0);  // exactly, not 1 - 2^-10
  EXPECT_TRUE(tween.Done());
  EXPECT_EQ(tween.Step(), 1.0);
  EXPECT_TRUE(tween.Done());
}

TEST(Tween, ExpoOutFadeOutEndsAtExactlyZero) {
  Tween tween;
  tween.Init(EASE_EXPO, EASE_OUT, 30, 1.0, 0.0);
  // Fading from 1 to 0 gives 1 - (1 - 2^(-1/3)), about 0.7937. The two subtractions may round, so
  // a tiny tolerance is allowed here.
  EXPECT_NEAR(tween.Step(), std::pow(2.0, -1.0 / 3.0), 1e-15);
  for (int n = 2; n < 30; ++n) tween.Step();
  EXPECT_EQ(tween.Step(), 0.0);
  EXPECT_TRUE(tween.Done());
}

// Four steps over a range of 10 add 2.5 each. All these values are exact in binary, so plain
// vector equality works. The two extra calls return 20 and leave the counter at 4.
TEST(Tween, LinearStaysAtTheEndAfterTheLastStep) {
  Tween tween;
  tween.Init(EASE_LINEAR, EASE_IN, 4, 10.0, 20.0);
  EXPECT_FALSE(tween.Done());
  std::vector<double> values;
  for (int i = 0; i < 6; ++i) values.push_back(tween.Step());
  EXPECT_EQ(values, (std::vector<double>{12.5, 15.0, 17.5, 20.0, 20.0, 20.0}));
  EXPECT_EQ(tween.step, 4);
}

// After ten steps the fade-in stands near 0.9008. A second Init ignores that and begins at the
// given start of 1.0, so the next step is the ordinary first step of a fade-out.
TEST(Tween, ReinitStartsOverFromTheNewStart) {
  Tween tween;
  tween.Init(EASE_EXPO, EASE_OUT, 30, 0.0, 1.0);
  for (int i = 0; i < 10; ++i) tween.Step();
  tween.Init(EASE_EXPO, EASE_OUT, 30, 1.0, 0.0);
  EXPECT_EQ(tween.step, 0);
  EXPECT_NEAR(tween.Step(), std::pow(2.0, -1.0 / 3.0), 1e-15);
}

TEST(Easing, EveryCurveRunsFromZeroToOne) {
  for (std::int32_t curve = 0; curve < EASE_CURVE_COUNT; ++curve) {
    EXPECT_NEAR(Ease(curve, 0.0), 0.0, 1e-12) << "curve " << curve;
    EXPECT_NEAR(Ease(curve, 1.0), 1.0, 1e-12) << "curve " << curve;
  }
}

// The bare formulas miss the ends: ease-in expo at 0 would give 2^-10, and ease-out elastic at 1
// would give 1 + 2^-10 * 0.5. Exact comparison therefore requires both ends to be handled apart
// from the formula.
TEST(Easing, PinnedEndsAreExact) {
  for (std::int32_t mode : {EASE_IN, EASE_OUT, EASE_IN_OUT}) {
    EXPECT_EQ(Ease(EASE_ELASTIC * 3 + mode, 0.0), 0.0);
    EXPECT_EQ(Ease(EASE_ELASTIC * 3 + mode, 1.0), 1.0);
    EXPECT_EQ(Ease(EASE_EXPO * 3 + mode, 0.0), 0.0);
    EXPECT_EQ(Ease(EASE_EXPO * 3 + mode, 1.0), 1.0);
  }
}

struct CurvePoint {
  std::int32_t kind;
  std::int32_t mode;
  double t;
  double expected;
};

// Values worked out by hand from each curve's formula, away from the ends, so a swapped
// mode, a wrong constant or a wrong branch point shows.
TEST(Easing, MidpointValuesMatchTheirFormulas) {
  // Ease-out back measures from the end of the curve, so its formula is fed t - 1.
  const double u = 0.25 - 1.0;
  // Bounce at 0.2, 0.5, 0.8 and 0.95 hits each of the four arcs of the curve once. Its ease-in is
  // the mirrored ease-out, so 0.8 gives 1 - 0.3025 = 0.6975, and the second half of in-out maps
  // 0.6 to 2 * 0.6 - 1 = 0.2. The circular points use 0.6 and 0.8 because sqrt(1 - 0.36) is 0.8.
  const CurvePoint points[] = {
      {EASE_BACK, EASE_IN, 0.25, 0.0625 * (2.70158 * 0.25 - 1.70158)},
      {EASE_BACK, EASE_OUT, 0.25, u * u * (2.70158 * u + 1.70158) + 1.0},
      {EASE_BACK, EASE_IN_OUT, 0.25, 0.5 * 0.25 * (3.5949095 * 0.5 - 2.5949095)},
      {EASE_BACK, EASE_IN_OUT, 0.75, 0.5 * (0.25 * (3.5949095 * -0.5 + 2.5949095) + 2.0)},
      {EASE_BOUNCE, EASE_OUT, 0.2, 7.5625 * 0.04},
      {EASE_BOUNCE, EASE_OUT, 0.5, 7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75},
      {EASE_BOUNCE, EASE_OUT, 0.8, 7.5625 * (0.8 - 2.25 / 2.75) * (0.8 - 2.25 / 2.75) + 0.9375},
      {EASE_BOUNCE, EASE_OUT, 0.95, 7.5625 * (0.95 - 2.625 / 2.75) * (0.95 - 2.625 / 2.75) + 0.984375},
      {EASE_BOUNCE, EASE_IN, 0.8, 1.0 - 7.5625 * 0.04},
      {EASE_BOUNCE, EASE_IN_OUT, 0.1, 0.5 * (1.0 - (7.5625 * (0.8 - 2.25 / 2.75) * (0.8 - 2.25 / 2.75) + 0.9375))},
      {EASE_BOUNCE, EASE_IN_OUT, 0.6, 0.5 * 7.5625 * 0.04 + 0.5},
      {EASE_CIRC, EASE_IN, 0.6, 1.0 - 0.8},
      {EASE_CIRC, EASE_OUT, 0.4, 0.8},
      {EASE_CIRC, EASE_IN_OUT, 0.3, 0.5 * (1.0 - 0.8)},
      {EASE_CIRC, EASE_IN_OUT, 0.7, 0.5 * (0.8 + 1.0)},
      {EASE_CUBIC, EASE_IN, 0.5, 0.125},
      {EASE_CUBIC, EASE_OUT, 0.5, 0.875},
      {EASE_CUBIC, EASE_IN_OUT, 0.25, 0.0625},
      {EASE_CUBIC, EASE_IN_OUT, 0.75, 0.9375},
      {EASE_ELASTIC, EASE_OUT, 0.1, std::pow(2.0, -1.0) * std::sin(0.025 * 2.0 * std::numbers::pi / 0.3) + 1.0},
      {EASE_ELASTIC, EASE_IN, 0.9, -std::pow(2.0, -1.0) * std::sin(-0.175 * 2.0 * std::numbers::pi / 0.3)},
      {EASE_ELASTIC, EASE_IN_OUT, 0.25, -0.5 * std::pow(2.0, -5.0) * std::sin(-0.6125 * 2.0 * std::numbers::pi / 0.45)},
      {EASE_ELASTIC, EASE_IN_OUT, 0.75,
       0.5 * std::pow(2.0, -5.0) * std::sin(0.3875 * 2.0 * std::numbers::pi / 0.45) + 1.0},
      {EASE_EXPO, EASE_IN, 0.5, std::pow(2.0, -5.0)},
      {EASE_EXPO, EASE_IN_OUT, 0.25, 0.5 * std::pow(2.0, -5.0)},
      {EASE_EXPO, EASE_IN_OUT, 0.75, 1.0 - 0.5 * std::pow(2.0, -5.0)},
      {EASE_LINEAR, EASE_IN_OUT, 0.3, 0.3},
      {EASE_QUAD, EASE_IN, 0.5, 0.25},
      {EASE_QUAD, EASE_OUT, 0.5, 0.75},
      {EASE_QUAD, EASE_IN_OUT, 0.25, 0.125},
      {EASE_QUAD, EASE_IN_OUT, 0.75, 0.875},
      {EASE_QUART, EASE_IN, 0.5, 0.0625},
      {EASE_QUART, EASE_OUT, 0.5, 0.9375},
      {EASE_QUART, EASE_IN_OUT, 0.25, 8.0 * 0.25 * 0.25 * 0.25 * 0.25},
      {EASE_QUART, EASE_IN_OUT, 0.75, 1.0 - 8.0 * 0.25 * 0.25 * 0.25 * 0.25},
      {EASE_QUINT, EASE_IN, 0.5, 0.03125},
      {EASE_QUINT, EASE_OUT, 0.5, 0.96875},
      {EASE_QUINT, EASE_IN_OUT, 0.25, 16.0 * std::pow(0.25, 5.0)},
      {EASE_QUINT, EASE_IN_OUT, 0.75, 1.0 - 16.0 * std::pow(0.25, 5.0)},
      {EASE_SINE, EASE_IN, 0.5, 1.0 - std::cos(std::numbers::pi / 4.0)},
      {EASE_SINE, EASE_OUT, 1.0 / 3.0, 0.5},
      {EASE_SINE, EASE_IN_OUT, 0.5, 0.5},
  };
  for (const CurvePoint& p : points) {
    EXPECT_NEAR(Ease(p.kind * 3 + p.mode, p.t), p.expected, 1e-12)
        << "kind " << p.kind << " mode " << p.mode << " t " << p.t;
  }
}

// The extremes start at the end values, so they move only if a sample passes them. Back dips to
// about -0.1 near t = 0.42, and elastic reaches 1 + 2^-1.5, about 1.354, at t = 0.15. Code using
// these curves must cope with results outside 0..1.
TEST(Easing, BackAndElasticOvershootTheEnds) {
  double backInLowest = 0.0;
  double backOutHighest = 1.0;
  double elasticOutHighest = 1.0;
  for (int i = 1; i < 100; ++i) {
    const double t = i / 100.0;
    backInLowest = std::min(backInLowest, Ease(EASE_BACK * 3 + EASE_IN, t));
    backOutHighest = std::max(backOutHighest, Ease(EASE_BACK * 3 + EASE_OUT, t));
    elasticOutHighest = std::max(elasticOutHighest, Ease(EASE_ELASTIC * 3 + EASE_OUT, t));
  }
  EXPECT_LT(backInLowest, -0.09);
  EXPECT_GT(backOutHighest, 1.09);
  EXPECT_GT(elasticOutHighest, 1.3);
}

}  // namespace
}  // namespace torq
