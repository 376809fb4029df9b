// The window may wait for input after a frame only while nothing on the screen moves by
// itself: the render function allows it on the resting main screen, not while a tooltip
// counts down, a button is held, a fade runs or a worker works.
#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "app/program.h"
#include "tests/app/main_screen_fixture.h"

namespace torq::testing {
namespace {

class IdleWaitTest : public MainScreenTest {
 protected:
  // One frame as the program runs it (the state update, then the render function); the
  // wait it allowed, -1 for none.
  int FrameAllowance(int x, int y, int buttons = 0) {
    Frame(x, y, buttons);
    (void)engine.TakeIdleWaitAllowance();
    (void)program->frameLoop.Render();
    return engine.TakeIdleWaitAllowance();
  }
};

TEST_F(IdleWaitTest, TheRestingMainScreenMayWaitForInput) {
  EXPECT_GT(FrameAllowance(300, 450), 0);
  EXPECT_GT(FrameAllowance(300, 450), 0);
}

TEST_F(IdleWaitTest, ATooltipCountdownRunsFramesUntilTheTooltipIsUp) {
  int counted = 0;
  while (FrameAllowance(PaletteX(0), PaletteY(0)) < 0 && counted < 1000) ++counted;
  EXPECT_GE(counted, TOOLTIP_DELAY_FRAMES);  // every frame of the countdown ran on time
  EXPECT_LT(counted, 1000);                  // and once it is over the window may wait again
}

TEST_F(IdleWaitTest, AHeldButtonAFadeAndAWorkerKeepTheFramesComing) {
  EXPECT_LT(FrameAllowance(300, 450, 1), 0);
  EXPECT_GT(FrameAllowance(300, 450), 0);
  program->shell.writeOutcome = WriteOutcome::Running;
  EXPECT_LT(FrameAllowance(300, 450), 0);
  program->shell.writeOutcome = WriteOutcome::None;
  program->machine.controllerTween.Init(EASE_LINEAR, EASE_IN, 30, 0.0, 1.0);
  program->shell.appState = STATE_CONTROLLER_TWEEN_IN;
  EXPECT_LT(FrameAllowance(300, 450), 0);
}

}  // namespace
}  // namespace torq::testing
