// What one frame's input handling tells the frame function, and the small rules every state's
// input and drawing share. The screens that take the pointer return these, so they live
// below both the screens and the state machine that calls them.
#pragma once

#include <cstdint>

namespace torq {

// Results of the state update: end the program, or whether the screen took the pointer
// this frame (a free pointer may drag the window by its top band).
enum StateUpdate : int {
  kUpdateQuit = -1,
  kUpdatePointerFree = 0,
  kUpdatePointerTaken = 1,
};

// The result for a frame that ends with the pointer taken (1) or free (0) as the
// machine's pointerTaken says, or with the program ending.
[[nodiscard]] inline StateUpdate PointerUpdate(bool quit, int pointerTaken) {
  if (quit) return kUpdateQuit;
  return pointerTaken != 0 ? kUpdatePointerTaken : kUpdatePointerFree;
}

// The one event code of this frame for the panels: press while a button is held, else
// release after held buttons or move. With `withWheel` (the editor pages only) a wheel
// turn adds UI_EVENT_WHEEL_UP / UI_EVENT_WHEEL_DOWN to a move or a release.
[[nodiscard]] std::int32_t InputEventCode(int buttons, int previousButtons, int wheel, bool withWheel);

// The opacity every fading drawing uses: 255 - trunc(255 * fadeLevel).
[[nodiscard]] int FadeOpacity(double fadeLevel);

}  // namespace torq
