/*
 * Drives buttons, check boxes and sliders by calling HandleInput directly, without a panel's
 * dispatch, and checks the return value, the stored state and the pictures shown. A press event
 * repeats while the pointer is held, so a drag is a series of presses at new positions followed by
 * a release; a move event comes without a press and only affects hovering. The fixtures build on
 * one that creates the engine and atlas, so their SetUp has to run the base version first. Sliders
 * also get a panel, whose capture pointer they set when a drag begins and clear when it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/ui_test_atlas.h"
#include "ui/ui_button.h"
#include "ui/ui_check.h"
#include "ui/ui_panel.h"
#include "ui/ui_slider.h"

namespace torq {
namespace {

using namespace testing;

// Which of a widget's pictures are shown, as a string of 0/1 flags in drawing order.
std::string Shown(const UIButton& b) {
  // The order is rest, down, hover. "101" means the hover picture lies over the rest picture, and
  // "000" is a hidden button.
  return std::string{b.normal.Shown() ? '1' : '0', b.down.Shown() ? '1' : '0', b.hover.Shown() ? '1' : '0'};
}
std::string Shown(const UICheck& c) {
  // The order is off, on, off-hover, on-hover. Unlike on a button, a hover picture here replaces
  // the plain one, so a visible box has a single 1.
  return std::string{c.off.Shown() ? '1' : '0', c.on.Shown() ? '1' : '0', c.offHover.Shown() ? '1' : '0',
                     c.onHover.Shown() ? '1' : '0'};
}

class Button : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    button = std::make_unique<UIButton>(&atlas, 7, RECT_RED, RECT_GREEN, RECT_BLUE, 100, 100);
    button->userData = 42;
    // The callback only records its arguments, so the tests can count clicks and see which widget,
    // event and user data came through.
    button->callback = [this](UIBase* widget, std::int32_t event, std::int32_t data) {
      calls.push_back({widget, event, data});
    };
  }
  struct Call {
    UIBase* widget;
    std::int32_t event;
    std::int32_t userData;
  };
  std::unique_ptr<UIButton> button;
  std::vector<Call> calls;
  // The button covers x 100 to 126 and y 100 to 130, so the first point is on it and the second
  // far off.
  static constexpr int kOnX = 110, kOnY = 110, kOffX = 300, kOffY = 300;
};

TEST_F(Button, StartsAtRestWithTheNormalPicturesSize) {
  EXPECT_EQ(button->kind, UI_KIND_BUTTON);
  EXPECT_EQ(button->id, 7);
  EXPECT_EQ(button->width, 27);
  EXPECT_EQ(button->height, 30);
  EXPECT_EQ(Shown(*button), "100");
  EXPECT_FALSE(button->pressed);
}

// A move changes the look but returns false, leaving the event for other widgets. The second press
// stands for holding the button and must not call back. After the release the plain rest picture
// shows, and hover returns only with the next move.
TEST_F(Button, ClickCallsBackOnceWithReleaseAndUserData) {
  EXPECT_FALSE(button->HandleInput(UI_EVENT_MOVE, kOnX, kOnY));
  EXPECT_EQ(Shown(*button), "101");  // hover over the rest picture
  EXPECT_TRUE(button->HandleInput(UI_EVENT_PRESS, kOnX, kOnY));
  EXPECT_EQ(Shown(*button), "010");
  EXPECT_TRUE(button->HandleInput(UI_EVENT_PRESS, kOnX, kOnY));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(button->HandleInput(UI_EVENT_RELEASE, kOnX, kOnY));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].widget, button.get());
  EXPECT_EQ(calls[0].event, UI_EVENT_RELEASE);
  EXPECT_EQ(calls[0].userData, 42);
  EXPECT_EQ(Shown(*button), "100");
  EXPECT_FALSE(button->pressed);
}

// A press event off the button disarms it and restores the rest look, so the release that follows
// has nothing to complete.
TEST_F(Button, DraggedOffAndReleasedOffDoesNothing) {
  EXPECT_TRUE(button->HandleInput(UI_EVENT_PRESS, kOnX, kOnY));
  EXPECT_FALSE(button->HandleInput(UI_EVENT_PRESS, kOffX, kOffY));
  EXPECT_EQ(Shown(*button), "100");
  EXPECT_FALSE(button->pressed);
  EXPECT_FALSE(button->HandleInput(UI_EVENT_RELEASE, kOffX, kOffY));
  EXPECT_TRUE(calls.empty());
}

// Arming depends on where the latest press event lies, not on where the pointer first went down.
TEST_F(Button, PressedOffDraggedOnAndReleasedOnClicks) {
  EXPECT_FALSE(button->HandleInput(UI_EVENT_PRESS, kOffX, kOffY));
  EXPECT_TRUE(button->HandleInput(UI_EVENT_PRESS, kOnX, kOnY));  // arms it
  EXPECT_TRUE(button->HandleInput(UI_EVENT_RELEASE, kOnX, kOnY));
  EXPECT_EQ(calls.size(), 1u);
}

// The release is on the button and so is taken, but with no press before it there is no callback.
TEST_F(Button, ReleaseWithoutAPressIsTakenButNotAClick) {
  EXPECT_TRUE(button->HandleInput(UI_EVENT_RELEASE, kOnX, kOnY));
  EXPECT_TRUE(calls.empty());
}

// The wheel flags are combined with the release value, and the button accepts only the plain
// value. The mixed event is declined and leaves the button armed. The list is cleared on each
// round because the final plain release adds one call.
TEST_F(Button, ReleaseWithAWheelFlagIsNoRelease) {
  for (std::int32_t event : {UI_EVENT_RELEASE | UI_EVENT_WHEEL_UP, UI_EVENT_RELEASE | UI_EVENT_WHEEL_DOWN}) {
    calls.clear();
    ASSERT_TRUE(button->HandleInput(UI_EVENT_PRESS, kOnX, kOnY));
    EXPECT_FALSE(button->HandleInput(event, kOnX, kOnY));
    EXPECT_TRUE(calls.empty()) << event;
    EXPECT_TRUE(button->pressed);
    // Still armed: the plain release that follows is the click.
    EXPECT_TRUE(button->HandleInput(UI_EVENT_RELEASE, kOnX, kOnY));
    EXPECT_EQ(calls.size(), 1u) << event;
  }
}

TEST_F(Button, BottomEdgeRowCountsAsOnTheButton) {
  // Row 130 is 100 + 30 and still counts; column 127 is 100 + 27 and does not. The second press is
  // therefore off the button and disarms it.
  EXPECT_TRUE(button->HandleInput(UI_EVENT_PRESS, 100, 130));
  EXPECT_FALSE(button->HandleInput(UI_EVENT_PRESS, 127, 110));
  EXPECT_FALSE(button->pressed);
}

// SetState takes enabled first, then visible. The alpha is set on pictures that are not showing
// too, so whichever appears next already has the right opacity.
TEST_F(Button, DisabledOrHiddenIgnoresEverything) {
  button->SetState(false, true);
  EXPECT_FALSE(button->HandleInput(UI_EVENT_PRESS, kOnX, kOnY));
  EXPECT_FALSE(button->HandleInput(UI_EVENT_RELEASE, kOnX, kOnY));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(button->normal.alpha, 0.5f);
  EXPECT_EQ(button->hover.alpha, 0.5f);
  button->SetState(true, false);
  EXPECT_EQ(Shown(*button), "000");
  EXPECT_FALSE(button->HandleInput(UI_EVENT_PRESS, kOnX, kOnY));
  button->SetState(true, true);
  EXPECT_EQ(Shown(*button), "100");
  EXPECT_EQ(button->down.alpha, 1.0f);
}

// Disabling leaves the pressed look in place, and enabling does not clear it either. It goes away
// with the next event that finds the pointer off the button.
TEST_F(Button, DisabledWhilePressedComesBackPressedLooking) {
  ASSERT_TRUE(button->HandleInput(UI_EVENT_PRESS, kOnX, kOnY));
  button->SetState(false, true);
  EXPECT_EQ(Shown(*button), "010");
  button->SetState(true, true);
  EXPECT_EQ(Shown(*button), "010");
  EXPECT_FALSE(button->HandleInput(UI_EVENT_MOVE, kOffX, kOffY));
  EXPECT_EQ(Shown(*button), "100");
}

class CheckBox : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    box = std::make_unique<UICheck>(&atlas, 3, RECT_CHECK_OFF, RECT_CHECK_ON, RECT_CHECK_OFF_HOVER, RECT_CHECK_ON_HOVER,
                                    50, 60);
    // The callback reads the box itself, so the list shows that the new state is stored before the
    // callback runs.
    box->callback = [this](UIBase*, std::int32_t, std::int32_t) { statesSeen.push_back(box->checked); };
  }
  std::unique_ptr<UICheck> box;
  std::vector<bool> statesSeen;
};

// Holding the button down previews the checked look, and the release makes it the stored state. As
// with a button, the hover picture appears only on a later move: on-hover after the first click,
// off-hover after the second.
TEST_F(CheckBox, TwoClicksToggleTwiceCallingBackAfterEachChange) {
  EXPECT_EQ(box->kind, UI_KIND_CHECK);
  EXPECT_EQ(box->width, 22);
  EXPECT_EQ(Shown(*box), "1000");
  EXPECT_TRUE(box->HandleInput(UI_EVENT_PRESS, 55, 65));
  EXPECT_EQ(Shown(*box), "0100");  // looks checked while held
  EXPECT_TRUE(box->HandleInput(UI_EVENT_RELEASE, 55, 65));
  EXPECT_TRUE(box->checked);
  EXPECT_EQ(Shown(*box), "0100");
  EXPECT_FALSE(box->HandleInput(UI_EVENT_MOVE, 55, 65));
  EXPECT_EQ(Shown(*box), "0001");
  EXPECT_TRUE(box->HandleInput(UI_EVENT_PRESS, 55, 65));
  EXPECT_TRUE(box->HandleInput(UI_EVENT_RELEASE, 55, 65));
  EXPECT_FALSE(box->checked);
  EXPECT_EQ(statesSeen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(box->HandleInput(UI_EVENT_MOVE, 55, 65));
  EXPECT_EQ(Shown(*box), "0010");
  EXPECT_FALSE(box->HandleInput(UI_EVENT_MOVE, 5, 5));
  EXPECT_EQ(Shown(*box), "1000");
}

// The preview is only a look. Leaving the box while pressed brings back the picture for the stored
// state, and nothing is toggled.
TEST_F(CheckBox, PressedThenLeftShowsTheStoredStateAgain) {
  EXPECT_TRUE(box->HandleInput(UI_EVENT_PRESS, 55, 65));
  EXPECT_FALSE(box->HandleInput(UI_EVENT_PRESS, 5, 5));
  EXPECT_EQ(Shown(*box), "1000");
  EXPECT_FALSE(box->HandleInput(UI_EVENT_RELEASE, 5, 5));
  EXPECT_FALSE(box->checked);
  EXPECT_TRUE(statesSeen.empty());
}

TEST_F(CheckBox, ReleaseWithAWheelFlagDoesNotToggle) {
  EXPECT_FALSE(box->HandleInput(UI_EVENT_RELEASE | UI_EVENT_WHEEL_UP, 55, 65));
  EXPECT_FALSE(box->HandleInput(UI_EVENT_RELEASE | UI_EVENT_WHEEL_DOWN, 55, 65));
  EXPECT_FALSE(box->checked);
  EXPECT_TRUE(statesSeen.empty());
}

TEST_F(CheckBox, SetCheckedShowsTheStateWithoutCallingBack) {
  // The pointer is put on the box first, so the test also shows that SetChecked drops the hover
  // look: "0100", not "0001".
  box->HandleInput(UI_EVENT_MOVE, 55, 65);
  box->SetChecked(true);
  EXPECT_EQ(Shown(*box), "0100");
  EXPECT_TRUE(statesSeen.empty());
  box->SetState(false, false);
  // The state is stored while hidden and shows up when the box becomes visible again. Switching
  // pictures on here would reveal a hidden box.
  box->SetChecked(false);  // invisible: the look stays hidden
  EXPECT_EQ(Shown(*box), "0000");
  box->SetState(false, true);
  EXPECT_EQ(Shown(*box), "1000");
  EXPECT_EQ(box->on.alpha, 0.5f);
  EXPECT_FALSE(box->HandleInput(UI_EVENT_RELEASE, 55, 65));
}

TEST_F(CheckBox, MissingOnHoverPictureReusesTheOffHoverOne) {
  // With -1 for the last picture, the off-hover rectangle number is used in its place, so a
  // checked box still has something to show under the pointer.
  UICheck shared(&atlas, 1, RECT_CHECK_OFF, RECT_CHECK_ON, RECT_CHECK_OFF_HOVER, -1, 0, 0);
  EXPECT_EQ(shared.onHover.rect, RECT_CHECK_OFF_HOVER);
}

class Slider : public UiTest {
 protected:
  // Grabs the thumb where it is and drags it to track pixel p, then lets go there.
  void DragTo(UISlider& slider, int p) {
    // The thumb is centred on the track start plus position, so this x always hits it.
    const int thumbX = slider.x + slider.position;
    ASSERT_TRUE(slider.HandleInput(UI_EVENT_PRESS, thumbX, slider.y + 4));
    // The pointer is 300 pixels below the slider here, because only x matters once a drag has
    // begun.
    ASSERT_TRUE(slider.HandleInput(UI_EVENT_PRESS, slider.x + p, slider.y + 300));
    ASSERT_TRUE(slider.HandleInput(UI_EVENT_RELEASE, slider.x + p, slider.y + 300));
  }
  // Used only for its capture pointer. The sliders are locals of each test and not children of
  // this panel.
  UIPanel panel{&atlas, 0, 0};
};

// The ratio is the value per track pixel, rounded to float. For 1000 / 220 the float lies slightly
// below the exact quotient, and the value tests depend on that direction.
TEST_F(Slider, RatioIsStoredAtFloatPrecision) {
  UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, 1000, 100, 200, &panel);
  EXPECT_EQ(slider.kind, UI_KIND_SLIDER);
  EXPECT_EQ(slider.trackLength, 220);
  EXPECT_EQ(slider.width, 220);
  EXPECT_EQ(slider.ratio, static_cast<float>(1000.0 / 220.0));
  EXPECT_LT(static_cast<double>(slider.ratio), 1000.0 / 220.0);
  EXPECT_NEAR(slider.ratio, 4.5454545, 1e-6);
}

struct DragCase {
  int maxValue;
  int pixel;
  int value;
};

// The product is cut, not rounded: 110 pixels at just under 4.5454545 give 499.99, so 499, and one
// pixel gives 4. For 700 the ratio is rounded up, so 220 pixels reach the full 700.
TEST_F(Slider, DraggedValueIsPositionTimesStoredRatioTruncated) {
  const DragCase cases[] = {
      {1000, 110, 499}, {1000, 220, 999}, {1000, 0, 0}, {1000, 1, 4}, {700, 219, 696}, {700, 220, 700}, {700, 110, 350},
  };
  for (const DragCase& c : cases) {
    UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, c.maxValue, 100, 200, &panel);
    DragTo(slider, c.pixel);
    EXPECT_EQ(slider.position, c.pixel) << c.maxValue << " @" << c.pixel;
    EXPECT_EQ(slider.value, c.value) << c.maxValue << " @" << c.pixel;
    // The thumb is 16 wide and centred on the position, hence the 8 taken off.
    EXPECT_EQ(slider.thumb.left, 100 + c.pixel - 8);
  }
}

struct SetValueCase {
  int maxValue;
  int set;
  int value;
  int position;
};

// The value is clamped to 0..maximum and kept as given, and the position is value / ratio, cut.
// Setting 4 keeps 4 although 4 / 4.54 puts the thumb at pixel 0. For 700 the quotient is just
// under 220, giving 219.
TEST_F(Slider, SetValueDividesByTheStoredRatio) {
  const SetValueCase cases[] = {
      {1000, 1000, 1000, 220},
      {1000, 4, 4, 0},
      {1000, 5000, 1000, 220},
      {1000, 500, 500, 110},
      // 700 / 220 rounds up at float precision, so the largest value sits a pixel short.
      {700, 100, 100, 31},
      {700, 700, 700, 219},
      {1000, -5, 0, 0},
  };
  for (const SetValueCase& c : cases) {
    UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, c.maxValue, 100, 200, &panel);
    slider.SetValue(c.set);
    EXPECT_EQ(slider.value, c.value) << c.maxValue << " set " << c.set;
    EXPECT_EQ(slider.position, c.position) << c.maxValue << " set " << c.set;
    EXPECT_EQ(slider.thumb.left, 100 + c.position - 8);
  }
}

// SetValue stores 1000 directly, and a move over the thumb leaves it alone. A drag computes the
// value from the position again, so the same pixel then yields 999.
TEST_F(Slider, SetValueOfTheMaximumKeepsItUntilTheThumbIsDragged) {
  UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, 1000, 100, 200, &panel);
  slider.SetValue(1000);
  EXPECT_EQ(slider.value, 1000);
  EXPECT_FALSE(slider.HandleInput(UI_EVENT_MOVE, 320, 205));
  EXPECT_EQ(slider.value, 1000);
  DragTo(slider, 220);
  EXPECT_EQ(slider.value, 999);
}

// The thumb is centred on x = 100 and reaches only 8 pixels to each side. Presses elsewhere on the
// track are declined: no jump, no drag and no capture.
TEST_F(Slider, PressOnTheTrackBesideTheThumbMovesNothing) {
  UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, 1000, 100, 200, &panel);
  EXPECT_FALSE(slider.HandleInput(UI_EVENT_PRESS, 200, 205));
  EXPECT_FALSE(slider.HandleInput(UI_EVENT_PRESS, 250, 205));
  EXPECT_EQ(slider.position, 0);
  EXPECT_EQ(slider.value, 0);
  EXPECT_FALSE(slider.dragging);
  EXPECT_EQ(panel.capture, nullptr);
}

// Row 216 is 200 + 16, the thumb's inclusive bottom edge. The release also moves the thumb: 160 -
// 100 = 60 pixels, and 60 * 4.545 = 272.7 is cut to 272.
TEST_F(Slider, DragFollowsThePointerClampedToTheTrack) {
  UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, 1000, 100, 200, &panel);
  ASSERT_TRUE(slider.HandleInput(UI_EVENT_PRESS, 95, 216));  // thumb's left and bottom edge
  EXPECT_EQ(panel.capture, &slider);
  EXPECT_TRUE(slider.HandleInput(UI_EVENT_PRESS, -400, 0));
  EXPECT_EQ(slider.position, 0);
  EXPECT_TRUE(slider.HandleInput(UI_EVENT_PRESS, 900, 0));
  EXPECT_EQ(slider.position, 220);
  EXPECT_TRUE(slider.HandleInput(UI_EVENT_PRESS, 150, 0));
  EXPECT_TRUE(slider.HandleInput(UI_EVENT_RELEASE, 160, 0));
  EXPECT_EQ(slider.position, 60);  // the release position is kept
  EXPECT_EQ(slider.value, 272);
  EXPECT_EQ(panel.capture, nullptr);
}

// A slider treats a release carrying a wheel flag as a release, unlike the button and check box.
// Otherwise the capture would stay set and the slider would go on receiving events first.
TEST_F(Slider, ReleaseWithAWheelFlagStillEndsTheDrag) {
  UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, 1000, 100, 200, &panel);
  ASSERT_TRUE(slider.HandleInput(UI_EVENT_PRESS, 100, 205));
  EXPECT_TRUE(slider.HandleInput(UI_EVENT_RELEASE | UI_EVENT_WHEEL_DOWN, 150, 205));
  EXPECT_FALSE(slider.dragging);
  EXPECT_EQ(panel.capture, nullptr);
  EXPECT_FALSE(slider.HandleInput(UI_EVENT_MOVE, 250, 205));
  EXPECT_EQ(slider.position, 50);
}

// The press at x = 100 would hit the thumb, so it is the disabled state that turns it down.
TEST_F(Slider, HiddenAndDisabledLooks) {
  UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, 1000, 100, 200, &panel);
  slider.SetState(false, true);
  EXPECT_EQ(slider.track.alpha, 0.5f);
  EXPECT_EQ(slider.thumb.alpha, 0.5f);
  EXPECT_FALSE(slider.HandleInput(UI_EVENT_PRESS, 100, 205));
  slider.SetState(true, false);
  EXPECT_FALSE(slider.track.Shown());
  EXPECT_FALSE(slider.thumb.Shown());
  slider.SetState(true, true);
  EXPECT_TRUE(slider.thumb.Shown());
  EXPECT_EQ(slider.thumb.alpha, 1.0f);
}

TEST_F(Slider, DrawsTrackThenThumb) {
  UISlider slider(&atlas, 1, RECT_TRACK, RECT_THUMB, 1000, 100, 200, &panel);
  slider.SetValue(500);
  Render([&] { slider.Render(UIDrawContext{&atlas}); });
  ASSERT_EQ(engine.quads.size(), 2u);
  // The second quad is the thumb, whose left edge is 100 + 110 - 8 = 202. Pixel 210 therefore
  // shows the thumb over the track, while pixel 150 shows the bare track.
  EXPECT_EQ(engine.quads[1].v[0].x, 100.0f + 110 - 8);
  EXPECT_EQ(Pixel(150, 205), 0xFF808080u);
  EXPECT_EQ(Pixel(210, 205), 0xFFFFFF00u);
}

}  // namespace
}  // namespace torq
