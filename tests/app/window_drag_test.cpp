// Dragging the borderless window by its top band.
#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace torq::testing {
namespace {

// Checks window dragging through whole program frames: the helpers set the pointer or the buttons
// on the engine and run a frame, and the tests then compare the window's position, or the engine's
// count of moves, with what it was before. Pointer coordinates are relative to the window, so a
// frame that moves the window also shifts the pointer back, and MoveBy starts from wherever it
// then is. A button stays held from Press until Release, since MoveBy leaves the buttons alone.
// The last test runs no frame and samples the mouse directly.
class WindowDragTest : public ShellFixture {
 protected:
  void WindowAt(int& left, int& top) {
    int w = 0, h = 0;
    engine.Window_GetRect(left, top, w, h);
  }
  // Moves the pointer by (dx, dy) on the screen and runs a frame.
  void MoveBy(int dx, int dy) {
    float x = 0, y = 0;
    engine.Input_GetMousePos(&x, &y);
    engine.SetMousePosition(x + static_cast<float>(dx), y + static_cast<float>(dy));
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_FALSE(Frame());
  }
  void Press(float x, float y) {
    engine.SetMousePosition(x, y);
    engine.SetButtons(true, false);
    ASSERT_FALSE(Frame());
  }
  void Release() {
    engine.SetButtons(false, false);
    ASSERT_FALSE(Frame());
  }
};

TEST_F(WindowDragTest, DragInTheBandMovesTheWindowByTheCursorsMovement) {
  int left0 = 0, top0 = 0;
  WindowAt(left0, top0);
  Press(500, 10);
  MoveBy(37, -4);
  MoveBy(-12, 10);  // the window followed, so the pointer is back at (500, 10): still in the band
  int left = 0, top = 0;
  WindowAt(left, top);
  // Both frames add up: 37 - 12 = 25 across and -4 + 10 = 6 down.
  EXPECT_EQ(left, left0 + 25);
  EXPECT_EQ(top, top0 + 6);
  // A frame without movement moves nothing.
  int moves = engine.WindowMoves();
  MoveBy(0, 0);
  EXPECT_EQ(engine.WindowMoves(), moves);
}

TEST_F(WindowDragTest, PressOnATitleButtonDoesNotDrag) {
  int left0 = 0, top0 = 0;
  WindowAt(left0, top0);
  Press(940 + 5, 8 + 5);  // the About button
  // The window stays put, so the pointer really travels, from (945, 13) to (745, 13) and then
  // (695, 16), with the button held throughout.
  MoveBy(-200, 0);
  MoveBy(-50, 3);
  int left = 0, top = 0;
  WindowAt(left, top);
  EXPECT_EQ(left, left0);
  EXPECT_EQ(top, top0);
  EXPECT_EQ(engine.WindowMoves(), 0);
}

TEST_F(WindowDragTest, PressBelowTheBandDoesNotDrag) {
  Press(500, 25);
  MoveBy(40, 40);
  EXPECT_EQ(engine.WindowMoves(), 0);
}

TEST_F(WindowDragTest, LeavingTheBandStopsAndANewPressStartsFromTheNewPlace) {
  int left0 = 0, top0 = 0;
  WindowAt(left0, top0);
  Press(300, 5);
  MoveBy(10, 0);
  // Out of the band while held: the window stays where it was last moved.
  engine.SetMousePosition(310, 200);
  ASSERT_FALSE(Frame());
  engine.SetMousePosition(400, 300);
  ASSERT_FALSE(Frame());
  int left = 0, top = 0;
  WindowAt(left, top);
  EXPECT_EQ(left, left0 + 10);
  EXPECT_EQ(top, top0);
  // Ends the first hold so that the next Press is a new one. Its drag counts from (600, 12), not
  // from (400, 300).
  Release();

  Press(600, 12);
  MoveBy(-30, 5);
  WindowAt(left, top);
  EXPECT_EQ(left, left0 + 10 - 30);
  EXPECT_EQ(top, top0 + 5);
}

TEST_F(WindowDragTest, WindowStillDragsWhileAWriteHoldsTheScreen) {
  program->shell.appState = STATE_FLASH_WRITE_WAIT;
  program->shell.writeOutcome = WriteOutcome::Running;
  int left0 = 0, top0 = 0;
  WindowAt(left0, top0);
  Press(700, 3);
  MoveBy(8, 8);
  int left = 0, top = 0;
  WindowAt(left, top);
  EXPECT_EQ(left, left0 + 8);
  EXPECT_EQ(top, top0 + 8);
  program->shell.writeOutcome = WriteOutcome::Written;
}

TEST_F(WindowDragTest, PointerOutsideTheWindowSamplesAsZeros) {
  engine.SetMousePosition(100, 100);
  engine.SetButtons(true, true);
  MouseSample inside = SampleMouse(engine);
  EXPECT_EQ(inside.x, 100);
  // Both buttons held set the two low bits: 1 + 2 = 3.
  EXPECT_EQ(inside.buttons, 3);
  engine.SetMouseOutside();
  MouseSample outside = SampleMouse(engine);
  EXPECT_EQ(outside.x, 0);
  EXPECT_EQ(outside.y, 0);
  // The engine's buttons are still set as held here; being outside hides them.
  EXPECT_EQ(outside.buttons, 0);
  EXPECT_EQ(outside.wheel, 0);
  engine.SetMousePosition(12.9f, 7.99f);
  MouseSample truncated = SampleMouse(engine);
  EXPECT_EQ(truncated.x, 12);
  EXPECT_EQ(truncated.y, 7);
}

}  // namespace
}  // namespace torq::testing
