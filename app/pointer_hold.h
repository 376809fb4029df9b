// What the input of one frame leaves for the next: which buttons the handlers saw, to tell a
// release from a plain move, and whether the screen took the current press. The state
// machine keeps it across frames; the screens that take the pointer update it.
#pragma once

namespace torq {

struct PointerHold {
  // The buttons the input handlers of the waiting, working and editing states saw last.
  int lastHandledButtons = 0;
  // 1 once a panel, a palette drag or a slot menu took the current press; cleared in every
  // frame without a held button. While set the window is not dragged.
  int pointerTaken = 0;
};

}  // namespace torq
