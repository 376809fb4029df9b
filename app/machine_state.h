// What the state machine carries from one frame to the next: the pointer bookkeeping the
// screens update (app/pointer_hold.h), the main screen's fade and the swallowed press after
// the slot menu closed. Program owns it ahead of the screens, which hold parts of it, and
// ahead of the state machine, which steps it.
#pragma once

#include "app/pointer_hold.h"
#include "ui/tween.h"

namespace torq {

struct MachineState : PointerHold {
  // How far the main screen is faded out: 0 fully shown, 1 fully hidden.
  double fadeLevel = 1.0;
  Tween controllerTween;
  // Set when the context menu closes: the press that closed it must not reach anything.
  bool swallowUntilRelease = false;
};

}  // namespace torq
