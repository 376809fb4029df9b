// What every page shares, through the window: cancelling after moving every control, and a
// press that starts on empty page space before it reaches a button.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "tests/app/pages/page_scenario.h"

namespace torq {
namespace {

using testing::kConfirmX;
using testing::kPageButtonY;
using testing::PageScenario;

constexpr const char* kUpdatesLost = "WARNING : CONTROLLER UPDATES LOST!";

// Gestures that move every control of a page away from what it opened with.
void EveryFireControl(PageScenario& page) {
  for (int row = 0; row < 12; ++row) page.Click(24 + 50 * (row % 4) + 22, 296 + 54 * (row / 4) + 24);
  page.Drag(160 + 94, 480, 160 + 200, 480);
}
void EveryRowSlider(PageScenario& page) {
  for (const int y : {312, 362, 412, 462}) page.Drag(160 + 110, y + 8, 160 + 30, y + 8);
}

struct CancelCase {
  const char* name;
  int slot;            // in a record holding Sniper Mode, Button Remapping, Rapid Fire, Low Recoil, or
  bool otherFeatures;  // Analog Sensitivity, Reverse Y-Axis, Left Handed Mode, Auto Fire
  std::function<void(PageScenario&)> gestures;
};

void PrintTo(const CancelCase& test, std::ostream* out) { *out << test.name; }

class CancelPage : public PageScenario, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelPage, LeavesTheRecordAndTheUnsavedFlagAsTheyWere) {
  const CancelCase& test = GetParam();
  Plug(test.otherFeatures ? testing::RecordWithFeatures(FEATURE_ANALOG_SENSITIVITY, FEATURE_REVERSE_Y_AXIS,
                                                        FEATURE_LEFT_HANDED_MODE, FEATURE_AUTO_FIRE)
                          : DefaultRecord());
  Dump("before");
  Open(test.slot);
  test.gestures(*this);
  Cancel();
  Dump("after");
  // Unplugging warns only when there were edits the controller does not have.
  Line("controller unplug");
  Frames(40);
  ASSERT_TRUE(RunScript());
  const ConfigurationRecord before = Record("before");
  const ConfigurationRecord after = Record("after");
  EXPECT_TRUE(std::equal(before.Bytes().begin(), before.Bytes().end(), after.Bytes().begin()));
  EXPECT_FALSE(HasMessage(kUpdatesLost));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, CancelPage,
    ::testing::Values(CancelCase{"SniperMode", 0, false, EveryRowSlider},
                      CancelCase{"ButtonRemapping", 1, false,
                                 [](PageScenario& page) {
                                   page.Drag(320 + 13, 314 + 15, 276 + 9, 397 + 9);  // palette A onto the B circle
                                   page.Drag(36 + 9, 306 + 9, 400, 450);             // the LT circle off the controller
                                   page.Drag(276 + 9, 460 + 9, 276 + 9, 430 + 9);    // the A circle onto the X circle
                                 }},
                      CancelCase{"RapidFire", 2, false, EveryFireControl},
                      CancelCase{"LowRecoil", 3, false,
                                 [](PageScenario& page) {
                                   page.Drag(160 + 220, 332 + 8, 160 + 50, 332 + 8);
                                   page.Drag(160 + 220, 447 + 8, 160 + 10, 447 + 8);
                                 }},
                      CancelCase{"AnalogSensitivity", 0, true, EveryRowSlider},
                      CancelCase{"ReverseYAxis", 1, true,
                                 [](PageScenario& page) {
                                   page.Click(79, 443);
                                   page.Click(269, 443);
                                 }},
                      CancelCase{"LeftHandedMode", 2, true,
                                 [](PageScenario& page) {
                                   for (const int y : {325, 400, 475}) page.Click(240, y);
                                 }},
                      CancelCase{"AutoFire", 3, true, EveryFireControl}),
    testing::CaseName());

// The press is nobody's while it crosses empty space; the button takes it on arrival, and the
// release on the button confirms.
TEST_F(PageScenario, PressFromEmptySpaceOntoConfirmIsTakenByTheButton) {
  Plug();
  Open(2);  // Rapid Fire
  MoveTo(300, 270);
  Press();
  MoveTo(kConfirmX, kPageButtonY);
  Frames(2);
  Release();
  Line("expect-state 5");
  Dump("after");
  ASSERT_TRUE(RunScript());
  // The apply step ran: the timings come from the rate table now (8, 8 instead of 6, 6).
  EXPECT_EQ(Record("after").rapidFire[2].timing1, 8);
}

// Once the confirm tick has the press, the drag-and-drop step hears nothing more of it: a
// palette icon crossed afterwards is not picked up and the release on a circle drops nothing.
TEST_F(PageScenario, PressTakenByAButtonStartsNoDragLater) {
  Plug();
  Open(1);  // Button Remapping
  MoveTo(200, 270);
  Press();
  MoveTo(kConfirmX, kPageButtonY);
  MoveTo(320 + 13, 314 + 15);  // palette A
  MoveTo(276 + 9, 397 + 9);    // the B circle
  Release();
  Line("expect-state 6");
  Confirm();
  Dump("after");
  ASSERT_TRUE(RunScript());
  EXPECT_EQ(Record("after").buttonMap[1].target[11], 12);
}

}  // namespace
}  // namespace torq
