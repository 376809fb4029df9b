// The headless engine with the cursor of a real desktop: when the window moves, the cursor
// stays where it is on the screen, so the pointer's position in the window changes by the
// opposite amount. Dragging the window by its title band depends on this; without it a
// scripted drag would move the window again in every frame.
#pragma once

#include "platform/engine/headless/headless_engine.h"

namespace torq {

class DesktopCursorEngine : public HeadlessEngine {
 public:
  void Window_Move(int left, int top, int width, int height) override {
    int oldLeft = 0, oldTop = 0, oldWidth = 0, oldHeight = 0;
    Window_GetRect(oldLeft, oldTop, oldWidth, oldHeight);
    HeadlessEngine::Window_Move(left, top, width, height);
    ++windowMoves_;
    if (input_.mouseOver) {
      SetMousePosition(input_.mouseX - static_cast<float>(left - oldLeft),
                       input_.mouseY - static_cast<float>(top - oldTop));
    }
  }

  // The key of a frame a test runs by hand (the engine's own frames take PressKey).
  void SetKeyThisFrame(int key) { input_.key = key; }

  [[nodiscard]] int WindowMoves() const { return windowMoves_; }

 private:
  int windowMoves_ = 0;
};

}  // namespace torq
