// Dragging the borderless window by its top band: a press there that no screen took moves
// the window with the cursor until the button is let go.
#pragma once

#include "app/state_update.h"

namespace torq {

struct MouseSample;
struct ShellState;

class WindowDrag {
 public:
  // shell: the engine whose window moves.
  explicit WindowDrag(const ShellState& shell) : shell_(shell) {}

  // The desktop moves the window by its band (Engine::Window_SetDragArea); the frames then
  // leave it alone.
  void LetDesktopMove(bool desktopMoves) { desktopMoves_ = desktopMoves; }

  // After the state update of a frame: a held press in the band that the screen left free
  // moves the window by the cursor's movement (screen coordinates) since the press began.
  void Follow(StateUpdate update, const MouseSample& mouse, int cursorX, int cursorY);

 private:
  void Drag(int cursorX, int cursorY);

  const ShellState& shell_;
  bool desktopMoves_ = false;
  // Where the window and the cursor were when the press began.
  int startLeft_ = 0;
  int startTop_ = 0;
  int startCursorX_ = 0;
  int startCursorY_ = 0;
  // The last frame's buttons and cursor.
  int prevButtons_ = 0;
  int prevCursorX_ = 0;
  int prevCursorY_ = 0;
};

}  // namespace torq
