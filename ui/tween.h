// A value moved from a start to an end over a fixed number of frames along an easing curve.
// The screen fades (controller arriving and leaving) run one of these, stepped once a frame.
#pragma once

#include <cstdint>

namespace torq {

// Curve families; a curve index is kind * 3 + mode.
enum EaseKind : std::int32_t {
  EASE_BACK = 0,
  EASE_BOUNCE = 1,
  EASE_CIRC = 2,
  EASE_CUBIC = 3,
  EASE_ELASTIC = 4,
  EASE_EXPO = 5,
  EASE_LINEAR = 6,
  EASE_QUAD = 7,
  EASE_QUART = 8,
  EASE_QUINT = 9,
  EASE_SINE = 10,
};

enum EaseMode : std::int32_t {
  EASE_IN = 0,
  EASE_OUT = 1,
  EASE_IN_OUT = 2,
};

constexpr std::int32_t EASE_KIND_COUNT = 11;
constexpr std::int32_t EASE_CURVE_COUNT = EASE_KIND_COUNT * 3;

// The easing curve with the given index (kind * 3 + mode) at t in 0..1; every curve goes
// from 0 at t = 0 to 1 at t = 1. An index outside the table eases linearly.
[[nodiscard]] double Ease(std::int32_t curve, double t);

struct Tween {
  std::int32_t curve = EASE_LINEAR * 3 + EASE_IN;
  std::int32_t steps = 0;
  std::int32_t step = 0;
  double start = 0.0;
  double range = 0.0;

  void Init(std::int32_t kind, std::int32_t mode, std::int32_t stepCount, double startValue, double endValue);

  // Advances one step (never past the last) and returns the value there, so the first
  // call already gives the value of step 1 and every call after the last gives the end.
  double Step();

  [[nodiscard]] bool Done() const { return step == steps; }
};

}  // namespace torq
