/*
 * Moves a number from a start to an end in counted steps. Init packs curve family and mode into
 * one index and stores the start and the signed distance. Each Step turns its count into a
 * fraction, and Ease unpacks the index and bends that fraction through one curve function. The
 * curve functions keep no state, so tweens do not affect each other.
 */
#include "ui/tween.h"

#include <cmath>
#include <numbers>

namespace torq {
namespace {

constexpr double kPi = std::numbers::pi;

// Four parabolas of the same steepness, each shifted along t and lifted so that neighbours meet at
// 1: at t = 1 / 2.75 the first gives 1 and the second 0.25 + 0.75. This is the ease-out shape;
// BounceCurve derives the other modes from it.
double Bounce(double t) {
  if (t < 1.0 / 2.75) return 7.5625 * t * t;
  if (t < 2.0 / 2.75) {
    const double d = t - 1.5 / 2.75;
    return 7.5625 * d * d + 0.75;
  }
  if (t < 2.5 / 2.75) {
    const double d = t - 2.25 / 2.75;
    return 7.5625 * d * d + 0.9375;
  }
  const double d = t - 2.625 / 2.75;
  return 7.5625 * d * d + 0.984375;
}

// This curve leaves the 0..1 range on its way: EASE_IN at t = 0.5 gives about -0.088. A tween
// using it therefore passes outside its start and end values, and the receiver must cope with
// that.
double BackCurve(EaseMode mode, double t) {
  const double u = t - 1.0;
  const double a = 2.0 * t;
  switch (mode) {
    case EASE_IN: return t * t * (2.70158 * t - 1.70158);
    case EASE_OUT: return u * u * (2.70158 * u + 1.70158) + 1.0;
    case EASE_IN_OUT:
      // Doubling t lets each half run a full curve at half height; both halves give 0.5 at t =
      // 0.5.
      if (a < 1.0) return 0.5 * a * a * (3.5949095 * a - 2.5949095);
      return 0.5 * ((a - 2.0) * (a - 2.0) * (3.5949095 * (a - 2.0) + 2.5949095) + 2.0);
  }
  return t;
}

double BounceCurve(EaseMode mode, double t) {
  const double a = 2.0 * t;
  switch (mode) {
    // Ease-in is ease-out turned round in both time and value, so t = 0 gives 1 - Bounce(1) = 0.
    case EASE_IN: return 1.0 - Bounce(1.0 - t);
    case EASE_OUT: return Bounce(t);
    case EASE_IN_OUT:
      if (a < 1.0) return 0.5 * (1.0 - Bounce(1.0 - a));
      return 0.5 * Bounce(a - 1.0) + 0.5;
  }
  return t;
}

double CircCurve(EaseMode mode, double t) {
  const double u = t - 1.0;
  const double a = 2.0 * t;
  switch (mode) {
    // t must stay within 0..1, or the square root gets a negative argument and yields NaN.
    case EASE_IN: return 1.0 - std::sqrt(1.0 - t * t);
    case EASE_OUT: return std::sqrt(1.0 - u * u);
    case EASE_IN_OUT:
      if (a < 1.0) return 0.5 * (1.0 - std::sqrt(1.0 - a * a));
      return 0.5 * (std::sqrt(1.0 - (a - 2.0) * (a - 2.0)) + 1.0);
  }
  return t;
}

double CubicCurve(EaseMode mode, double t) {
  const double u = t - 1.0;
  switch (mode) {
    case EASE_IN: return t * t * t;
    case EASE_OUT: return u * u * u + 1.0;
    case EASE_IN_OUT:
      if (t < 0.5) return 4.0 * t * t * t;
      // u is negative here, so its cube pulls the value below 1: t = 0.75 gives 1 - 4 * 0.015625 =
      // 0.9375.
      return 4.0 * u * u * u + 1.0;
  }
  return t;
}

double ElasticCurve(EaseMode mode, double t) {
  // The elastic curves are defined open at both ends; the ends are pinned to t itself.
  if (t == 0.0 || t == 1.0) return t;
  const double u = t - 1.0;
  switch (mode) {
    // The shift 0.075 is a quarter of the period 0.3, so the sine is -1 at u = 0 and the swing
    // arrives at 1. The in-out mode keeps the same ratio with 0.1125 and 0.45.
    case EASE_IN: return -std::pow(2.0, 10.0 * u) * std::sin((u - 0.075) * 2.0 * kPi / 0.3);
    case EASE_OUT: return std::pow(2.0, -10.0 * t) * std::sin((t - 0.075) * 2.0 * kPi / 0.3) + 1.0;
    case EASE_IN_OUT: {
      const double b = 2.0 * t - 1.0;
      if (b < 0.0) return -0.5 * std::pow(2.0, 10.0 * b) * std::sin((b - 0.1125) * 2.0 * kPi / 0.45);
      return 0.5 * std::pow(2.0, -10.0 * b) * std::sin((b - 0.1125) * 2.0 * kPi / 0.45) + 1.0;
    }
  }
  return t;
}

double ExpoCurve(EaseMode mode, double t) {
  switch (mode) {
    // The power never reaches 0: at t = 0 it is still 2^-10, about 0.001, so the end is pinned to
    // avoid a small jump.
    case EASE_IN: return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0));
    case EASE_OUT: return t == 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
    case EASE_IN_OUT: {
      if (t == 0.0 || t == 1.0) return t;
      const double b = 2.0 * t - 1.0;
      if (b < 0.0) return 0.5 * std::pow(2.0, 10.0 * b);
      return 1.0 - 0.5 * std::pow(2.0, -10.0 * b);
    }
  }
  return t;
}

double QuadCurve(EaseMode mode, double t) {
  switch (mode) {
    case EASE_IN: return t * t;
    case EASE_OUT: return -t * (t - 2.0);
    case EASE_IN_OUT:
      if (t < 0.5) return 2.0 * t * t;
      // Same parabola as ease-out, scaled to the upper half: t = 0.75 gives 1.875 - 1 = 0.875.
      return -2.0 * t * (t - 2.0) - 1.0;
  }
  return t;
}

double QuartCurve(EaseMode mode, double t) {
  const double u = t - 1.0;
  switch (mode) {
    case EASE_IN: return t * t * t * t;
    // An even power of u is positive, so it is subtracted from 1; the cubic and quintic curves add
    // their odd powers instead.
    case EASE_OUT: return 1.0 - u * u * u * u;
    case EASE_IN_OUT:
      if (t < 0.5) return 8.0 * t * t * t * t;
      return 1.0 - 8.0 * u * u * u * u;
  }
  return t;
}

double QuintCurve(EaseMode mode, double t) {
  const double u = t - 1.0;
  switch (mode) {
    case EASE_IN: return t * t * t * t * t;
    case EASE_OUT: return u * u * u * u * u + 1.0;
    case EASE_IN_OUT:
      if (t < 0.5) return 16.0 * t * t * t * t * t;
      return 16.0 * u * u * u * u * u + 1.0;
  }
  return t;
}

double SineCurve(EaseMode mode, double t) {
  switch (mode) {
    case EASE_IN: return 1.0 - std::cos(t * kPi / 2.0);
    case EASE_OUT: return std::sin(t * kPi / 2.0);
    case EASE_IN_OUT: return 0.5 * (1.0 - std::cos(t * kPi));
  }
  return t;
}

}  // namespace

double Ease(std::int32_t curve, double t) {
  // The range check comes first because a negative index would give a negative remainder. Index 10
  // splits into kind 3 and mode 1, the cubic ease-out.
  if (curve < 0 || curve >= EASE_CURVE_COUNT) return t;
  const auto mode = static_cast<EaseMode>(curve % 3);
  switch (static_cast<EaseKind>(curve / 3)) {
    case EASE_BACK: return BackCurve(mode, t);
    case EASE_BOUNCE: return BounceCurve(mode, t);
    case EASE_CIRC: return CircCurve(mode, t);
    case EASE_CUBIC: return CubicCurve(mode, t);
    case EASE_ELASTIC: return ElasticCurve(mode, t);
    case EASE_EXPO: return ExpoCurve(mode, t);
    case EASE_LINEAR: return t;
    case EASE_QUAD: return QuadCurve(mode, t);
    case EASE_QUART: return QuartCurve(mode, t);
    case EASE_QUINT: return QuintCurve(mode, t);
    case EASE_SINE: return SineCurve(mode, t);
  }
  return t;
}

// Kind and mode are not checked: mode must be 0 to 2, since kind 2 with mode 3 gives 9, the first
// curve of kind 3. Calling Init again restarts the tween.
void Tween::Init(std::int32_t kind, std::int32_t mode, std::int32_t stepCount, double startValue, double endValue) {
  curve = kind * 3 + mode;
  steps = stepCount;
  step = 0;
  start = startValue;
  // The distance may be negative: from 255 to 0 it is -255, and half of it added to the start
  // gives 127.5.
  range = endValue - startValue;
}

double Tween::Step() {
  if (step < steps) ++step;
  // A tween of no steps is already at its end.
  const double t = steps > 0 ? static_cast<double>(step) / static_cast<double>(steps) : 1.0;
  // On the last step equal numbers are divided, so t is exactly 1.0 and matches the pinned ends.
  // Four linear steps from 0 to 100 return 25, 50, 75 and 100.
  return Ease(curve, t) * range + start;
}

}  // namespace torq
