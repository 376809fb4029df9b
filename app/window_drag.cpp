/*
 * Moves the window by the cursor's whole offset from the drag's start, not by adding up per-frame
 * steps.
 */
#include "app/window_drag.h"

#include "app/program_constants.h"
#include "app/shell_state.h"

namespace torq {

void WindowDrag::Follow(StateUpdate update, const MouseSample& mouse, int cursorX, int cursorY) {
  if (!desktopMoves_ && update == kUpdatePointerFree && mouse.buttons != 0 && mouse.y < kDragBandHeight) {
    Drag(cursorX, cursorY);
  }
  // Stored on frames without a drag too: a zero here makes Drag treat the next press as new.
  prevButtons_ = mouse.buttons;
  prevCursorX_ = cursorX;
  prevCursorY_ = cursorY;
}

void WindowDrag::Drag(int cursorX, int cursorY) {
  Engine& engine = *shell_.engine;
  if (prevButtons_ == 0) {
    int width = 0, height = 0;
    engine.Window_GetRect(startLeft_, startTop_, width, height);
    startCursorX_ = cursorX;
    startCursorY_ = cursorY;
  } else if (cursorX != prevCursorX_ || cursorY != prevCursorY_) {
    // With start left 100 and the cursor gone from 500 to 530, the new left is 130.
    engine.Window_Move(startLeft_ + (cursorX - startCursorX_), startTop_ + (cursorY - startCursorY_), kWindowWidth,
                       kWindowHeight);
  }
}

}  // namespace torq
