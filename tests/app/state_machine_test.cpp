// The state update: event codes, who takes the pointer, the fades, the write and firmware
// waiting states, and the window-message hook.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/controller_fade.h"
#include "app/state_machine.h"
#include "shell_fixture.h"
#include "ui/ui_events.h"

namespace torq::testing {
namespace {

using StateMachineTest = ShellFixture;

TEST(InputEventCode, PressMoveReleaseAndWheelFlags) {
  struct Case {
    int buttons, previous, wheel;
    bool withWheel;
    std::int32_t expected;
  } cases[] = {
      {1, 0, 0, false, UI_EVENT_PRESS},
      {2, 1, 0, false, UI_EVENT_PRESS},
      {0, 0, 0, false, UI_EVENT_MOVE},
      {0, 2, 0, false, UI_EVENT_RELEASE},
      // Wheel bits only on the editor pages, only without a held button.
      {0, 0, 1, false, UI_EVENT_MOVE},
      {0, 0, 2, true, UI_EVENT_MOVE | UI_EVENT_WHEEL_UP},
      {0, 1, -1, true, UI_EVENT_RELEASE | UI_EVENT_WHEEL_DOWN},
      {1, 0, 5, true, UI_EVENT_PRESS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputEventCode(c.buttons, c.previous, c.wheel, c.withWheel), c.expected)
        << c.buttons << " " << c.previous << " " << c.wheel;
  }
}

TEST(FadeOpacity, TruncatesTowardZero) {
  EXPECT_EQ(FadeOpacity(0.0), 255);
  EXPECT_EQ(FadeOpacity(1.0), 0);
  EXPECT_EQ(FadeOpacity(0.5), 128);  // 255 - trunc(127.5)
  EXPECT_EQ(FadeOpacity(1.0 - std::pow(2.0, -1.0 / 3.0)), 255 - 52);
}

TEST_F(StateMachineTest, FadeInRunsThirtyFramesThenTheMainScreen) {
  BeginControllerFadeIn();
  EXPECT_EQ(Shell().appState, STATE_CONTROLLER_TWEEN_IN);
  ASSERT_EQ(UpdateAppState(), kUpdatePointerFree);
  // Expo out from 1 to 0: the first step is already most of the way.
  EXPECT_DOUBLE_EQ(Machine().fadeLevel, 1.0 - (1.0 - std::pow(2.0, -1.0 / 3.0)));
  for (int frame = 2; frame < kFadeSteps; ++frame) ASSERT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Shell().appState, STATE_CONTROLLER_TWEEN_IN);
  ASSERT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Machine().fadeLevel, 0.0);
  EXPECT_EQ(Shell().appState, STATE_WORKING);
}

TEST_F(StateMachineTest, FadeInClearsUnsavedChangesAndIsRefusedDuringFirmwareStates) {
  LiveConfig().unsavedChanges = true;
  Shell().appState = STATE_FIRMWARE_UPDATE;
  BeginControllerFadeIn();
  EXPECT_EQ(Shell().appState, STATE_FIRMWARE_UPDATE);
  EXPECT_TRUE(LiveConfig().unsavedChanges);
  Shell().appState = STATE_EDITING_APP;
  BeginControllerFadeIn();
  EXPECT_EQ(Shell().appState, STATE_CONTROLLER_TWEEN_IN);
  EXPECT_FALSE(LiveConfig().unsavedChanges);
}

TEST_F(StateMachineTest, FadeOutWarnsAboutLostEditsAndEndsWaiting) {
  Shell().appState = STATE_WORKING;
  LiveConfig().unsavedChanges = true;
  dialogs.QueueAnswer(MessageAnswer::Ok);
  BeginControllerFadeOut();
  EXPECT_EQ(Shell().appState, STATE_CONTROLLER_TWEEN_OUT);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "WARNING : CONTROLLER UPDATES LOST!");
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Error);
  EXPECT_TRUE(Logged("WARNING : CONTROLLER UPDATES LOST!"));
  for (int frame = 0; frame < kFadeSteps; ++frame) ASSERT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Machine().fadeLevel, 1.0);
  EXPECT_EQ(Shell().appState, STATE_WAITING);
}

TEST_F(StateMachineTest, FadeOutIsNotStartedFromWaitingOrFirmwareStates) {
  for (int state : {STATE_WAITING, STATE_FIRMWARE_INITIALISE, STATE_FIRMWARE_FINAL_NOTIFICATION, STATE_UPDATE_ERROR}) {
    Shell().appState = state;
    LiveConfig().unsavedChanges = true;
    BeginControllerFadeOut();
    EXPECT_EQ(Shell().appState, state);
  }
  EXPECT_TRUE(dialogs.Calls().empty());
  // Every state from the fade in to the write wait fades out.
  for (int state = STATE_CONTROLLER_TWEEN_IN; state <= STATE_FLASH_WRITE_WAIT; ++state) {
    Shell().appState = state;
    LiveConfig().unsavedChanges = false;
    BeginControllerFadeOut();
    EXPECT_EQ(Shell().appState, STATE_CONTROLLER_TWEEN_OUT) << state;
  }
}

TEST_F(StateMachineTest, ArrivalDuringTheFadeOutRestartsTheFadeInFromItsStart) {
  Shell().appState = STATE_WORKING;
  BeginControllerFadeOut();
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(UpdateAppState(), kUpdatePointerFree);
  BeginControllerFadeIn();
  ASSERT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_DOUBLE_EQ(Machine().fadeLevel, std::pow(2.0, -1.0 / 3.0));
}

TEST_F(StateMachineTest, TakenPressStaysTakenUntilTheRelease) {
  ASSERT_EQ(Shell().appState, STATE_WAITING);
  Shell().mouse = MouseSample{945, 13, 1, 0};  // on the About button
  EXPECT_EQ(UpdateAppState(), kUpdatePointerTaken);
  Shell().mouse = MouseSample{500, 10, 1, 0};  // dragged off it, still held
  EXPECT_EQ(UpdateAppState(), kUpdatePointerTaken);
  EXPECT_EQ(Machine().lastHandledButtons, 1);
  Shell().mouse = MouseSample{500, 10, 0, 0};
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Machine().pointerTaken, 0);
  // Released away from the button: no About box.
  EXPECT_TRUE(dialogs.Calls().empty());
  // A press on empty space is not taken.
  Shell().mouse = MouseSample{500, 10, 2, 0};
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Machine().fadeLevel, 1.0);
}

TEST_F(StateMachineTest, WritingAndFirmwareStatesGiveThePointerToNoPanel) {
  for (int state = STATE_WRITING_FLASH; state <= STATE_UPDATE_ERROR; ++state) {
    if (state == STATE_FLASH_WRITE_START || state == STATE_FIRMWARE_INITIALISE) continue;  // they start work
    Shell().appState = state;
    Shell().workerBusy = true;
    Shell().firmwareBusy = true;
    Shell().controllerConnected = state == STATE_FIRMWARE_UPDATE;
    Shell().mouse = MouseSample{992 + 11, 8 + 11, 1, 0};  // a press on the close button
    EXPECT_EQ(UpdateAppState(), kUpdatePointerFree) << state;
    Shell().mouse = MouseSample{992 + 11, 8 + 11, 0, 0};
    EXPECT_EQ(UpdateAppState(), kUpdatePointerFree) << state;
    EXPECT_FALSE(Shell().quitRequested) << state;
  }
  Shell().workerBusy = false;
}

TEST_F(StateMachineTest, WriteWaitReturnsToTheSavedStateWithTheUpdatedNotice) {
  Shell().appState = STATE_FLASH_WRITE_WAIT;
  Shell().savedState = STATE_WORKING;
  Shell().workerBusy = true;
  Shell().showUpdatedNotice = true;
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Shell().appState, STATE_FLASH_WRITE_WAIT);
  Shell().workerBusy = false;
  dialogs.QueueAnswer(MessageAnswer::Ok);
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Shell().appState, STATE_WORKING);
  EXPECT_FALSE(Shell().showUpdatedNotice);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "Your controller had been updated to the latest version.\n \n");
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Information);
  EXPECT_TRUE(Logged("Your controller had been updated to the latest version.\n \n"));
}

TEST_F(StateMachineTest, FirmwareUpdateWaitsForTheControllerToLeaveAndReturn) {
  Shell().appState = STATE_FIRMWARE_UPDATE;
  Shell().firmwareBusy = true;
  Shell().controllerConnected = true;
  Shell().progressStep = "Reprogramming firmware...";
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_STREQ(Shell().progressStep.load(), "Reprogramming firmware...");
  // Gone while the worker still runs: the step empties, the state holds.
  Shell().controllerConnected = false;
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_STREQ(Shell().progressStep.load(), "");
  EXPECT_EQ(Shell().appState, STATE_FIRMWARE_UPDATE);
  Shell().firmwareBusy = false;
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Shell().appState, STATE_FIRMWARE_FINAL_NOTIFICATION);
  // Waits for the controller to come back, then writes the built-in configuration.
  LiveConfig().record.slots[0].featureCode = 0xEE;
  LiveConfig().unsavedChanges = true;
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Shell().appState, STATE_FIRMWARE_FINAL_NOTIFICATION);
  Shell().controllerConnected = true;
  EXPECT_EQ(UpdateAppState(), kUpdatePointerFree);
  EXPECT_EQ(Shell().appState, STATE_FLASH_WRITE_START);
  EXPECT_EQ(Shell().savedState, STATE_WORKING);
  EXPECT_TRUE(Shell().showUpdatedNotice);
  EXPECT_TRUE(LiveConfig().configDirty);
  for (const auto& dirty : LiveConfig().slotDirty) EXPECT_TRUE(dirty);
  EXPECT_FALSE(LiveConfig().unsavedChanges);
  EXPECT_EQ(std::memcmp(&LiveConfig().record, &DefaultRecord(), sizeof(ConfigurationRecord)), 0);
  EXPECT_STREQ(Shell().progressHeading.load(), "");
}

TEST_F(StateMachineTest, HookPassesArrivalsWhileDisconnectedAndRemovalsWhileConnected) {
  DeviceBroadcast arrival{DBT_DEVTYP_DEVICEINTERFACE, "virtual:hidraw0"};
  auto lParam = reinterpret_cast<std::intptr_t>(&arrival);
  EXPECT_TRUE(WindowMessageHook(0, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, lParam));
  EXPECT_EQ(removals, 0);  // nothing connected
  EXPECT_TRUE(WindowMessageHook(0, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, lParam));
  ASSERT_EQ(connectedPaths.size(), 1u);
  EXPECT_EQ(connectedPaths[0], "VIRTUAL:HIDRAW0");

  Shell().controllerConnected = true;
  EXPECT_TRUE(WindowMessageHook(0, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, lParam));
  EXPECT_EQ(connectedPaths.size(), 1u);  // already connected: ignored
  DeviceBroadcast otherRemoval{DBT_DEVTYP_DEVICEINTERFACE, "/dev/hidraw9"};
  EXPECT_TRUE(WindowMessageHook(0, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                                reinterpret_cast<std::intptr_t>(&otherRemoval)));
  EXPECT_EQ(removals, 1);  // any device-interface removal counts

  DeviceBroadcast otherType{3, "x"};
  Shell().controllerConnected = false;
  EXPECT_TRUE(WindowMessageHook(0, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<std::intptr_t>(&otherType)));
  EXPECT_EQ(connectedPaths.size(), 1u);
}

}  // namespace
}  // namespace torq::testing
