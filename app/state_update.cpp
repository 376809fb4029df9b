/*
 * Stateless arithmetic on one frame's input and on the fade level.
 */
#include "app/state_update.h"

#include <algorithm>

#include "ui/ui_events.h"

namespace torq {

std::int32_t InputEventCode(int buttons, int previousButtons, int wheel, bool withWheel) {
  // A held button hides the wheel, even with withWheel set.
  if (buttons != 0) return UI_EVENT_PRESS;
  std::int32_t event = previousButtons != 0 ? UI_EVENT_RELEASE : UI_EVENT_MOVE;
  if (withWheel) {
    if (wheel > 0) event |= UI_EVENT_WHEEL_UP;
    if (wheel < 0) event |= UI_EVENT_WHEEL_DOWN;
  }
  return event;
}

int FadeOpacity(double fadeLevel) {
  double clamped = std::clamp(fadeLevel, 0.0, 1.0);
  // A level of 0.5 gives 255 - 127 = 128.
  return 255 - static_cast<int>(255.0 * clamped);
}

}  // namespace torq
