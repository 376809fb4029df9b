// The state update: event codes, who takes the pointer, the fades, the write and firmware
// waiting states, and the device changes each frame takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/controller_fade.h"
#include "app/state_machine.h"
#include "app/title_bar.h"
#include "shell_fixture.h"
#include "ui/ui_events.h"

namespace torq::testing {
namespace {

using StateMachineTest = ShellFixture;

// Each row gives the buttons held now, the buttons held in the previous sample and the wheel
// movement. A held button decides first: 2 after 1 is still a press, though the button changed.
// Only with nothing held does the previous value matter, 2 then 0 being a release and 0 then 0 a
// move.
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

// The level counts how far the picture has faded away, so 0.0 gives full opacity 255 and 1.0 gives
// 0. The product with 255 is cut to a whole number before it is subtracted.
TEST(FadeOpacity, TruncatesTowardZero) {
  EXPECT_EQ(FadeOpacity(0.0), 255);
  EXPECT_EQ(FadeOpacity(1.0), 0);
  EXPECT_EQ(FadeOpacity(0.5), 128);  // 255 - trunc(127.5)
  // This is a level of about 0.2063, and 255 times that is about 52.6. Truncation gives 52 and
  // opacity 203, where rounding to nearest would give 53 and 202.
  EXPECT_EQ(FadeOpacity(1.0 - std::pow(2.0, -1.0 / 3.0)), 255 - 52);
}

TEST_F(StateMachineTest, FadeInRunsThirtyFramesThenTheMainScreen) {
  // The call only switches the state; the level moves in the updates that follow, one step for
  // each.
  program->controllerFade.BeginFadeIn();
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_IN);
  ASSERT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  // Expo out from 1 to 0: the first step is already most of the way.
  EXPECT_DOUBLE_EQ(program->machine.fadeLevel, 1.0 - (1.0 - std::pow(2.0, -1.0 / 3.0)));
  // The update above was frame 1, so this loop stops one frame short of kFadeSteps. That lets the
  // next check prove that the state does not change early.
  for (int frame = 2; frame < kFadeSteps; ++frame) ASSERT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_IN);
  ASSERT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  // The comparison is exact on purpose. The curve 2^(-10t) alone would still leave about 0.001 at
  // t = 1, so the last step has to land on the end value itself.
  EXPECT_EQ(program->machine.fadeLevel, 0.0);
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
}

// Whether there are unsaved changes is the connection's to say (defaults that replaced an
// invalid record stay marked); the fade leaves them alone.
TEST_F(StateMachineTest, FadeInKeepsUnsavedChangesAndIsRefusedDuringFirmwareStates) {
  program->live.unsavedChanges = true;
  program->shell.appState = STATE_FIRMWARE_UPDATE;
  // firmwareFailed stays unset here, which is what makes the fade in refuse; the test of the
  // failed update sets it and gets the opposite result.
  program->shell.firmwareBusy = true;
  program->controllerFade.BeginFadeIn();
  EXPECT_EQ(program->shell.appState, STATE_FIRMWARE_UPDATE);
  EXPECT_TRUE(program->shell.firmwareBusy);
  // firmwareBusy is still true at this point, so the second call shows that the refusal depends on
  // the state and not on that flag alone.
  program->shell.appState = STATE_EDITING_APP;
  program->controllerFade.BeginFadeIn();
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_IN);
  EXPECT_TRUE(program->live.unsavedChanges);
}

// Once an update has failed, a controller that arrives is taken into use: the update's
// flags go, and Escape ends the program as it does on the main screen.
TEST_F(StateMachineTest, FailedFirmwareUpdateGivesWayToTheNextController) {
  program->shell.appState = STATE_FIRMWARE_UPDATE;
  program->shell.firmwareBusy = true;
  program->shell.firmwareFailed = true;
  program->shell.progressStep = "Software reset failed";
  // This has to be asked before the fade in begins, because BeginFadeIn clears the failure flag
  // that allows the exit from this state. No answer is queued, as nothing is unsaved.
  EXPECT_TRUE(program->titleBar.ConfirmExit());
  program->controllerFade.BeginFadeIn();
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_IN);
  EXPECT_FALSE(program->shell.firmwareBusy);
  EXPECT_FALSE(program->shell.firmwareFailed);
  // The step is reset to a null pointer, not to the empty string that the firmware update stores
  // when the controller leaves.
  EXPECT_EQ(program->shell.progressStep.load(), nullptr);
}

TEST_F(StateMachineTest, FadeOutWarnsAboutLostEditsAndEndsWaiting) {
  program->shell.appState = STATE_WORKING;
  program->live.unsavedChanges = true;
  // The answer must be queued first, since the warning is shown inside BeginFadeOut and not in a
  // later update.
  dialogs.QueueAnswer(MessageAnswer::Ok);
  program->controllerFade.BeginFadeOut();
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_OUT);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "WARNING : CONTROLLER UPDATES LOST!");
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Error);
  EXPECT_TRUE(Logged("WARNING : CONTROLLER UPDATES LOST!"));
  for (int frame = 0; frame < kFadeSteps; ++frame) ASSERT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->machine.fadeLevel, 1.0);
  EXPECT_EQ(program->shell.appState, STATE_WAITING);
}

TEST_F(StateMachineTest, FadeOutIsNotStartedFromWaitingOrFirmwareStates) {
  for (AppState state :
       {STATE_WAITING, STATE_FIRMWARE_INITIALISE, STATE_FIRMWARE_FINAL_NOTIFICATION, STATE_UPDATE_ERROR}) {
    program->shell.appState = state;
    // With edits pending, a refused fade out that still showed its warning would be caught by the
    // check for no dialogs after the loop.
    program->live.unsavedChanges = true;
    program->controllerFade.BeginFadeOut();
    EXPECT_EQ(program->shell.appState, state);
  }
  EXPECT_TRUE(dialogs.Calls().empty());
  // Every state from the fade in to the write wait fades out.
  for (int number = StateNumber(STATE_CONTROLLER_TWEEN_IN); number <= StateNumber(STATE_FLASH_WRITE_WAIT); ++number) {
    const auto state = static_cast<AppState>(number);
    program->shell.appState = state;
    // The loop above left this flag set; without the reset each fade out would show the warning
    // about lost edits with no answer queued.
    program->live.unsavedChanges = false;
    program->controllerFade.BeginFadeOut();
    EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_OUT) << number;
  }
}

TEST_F(StateMachineTest, ArrivalDuringTheFadeOutRestartsTheFadeInFromItsStart) {
  program->shell.appState = STATE_WORKING;
  program->controllerFade.BeginFadeOut();
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  program->controllerFade.BeginFadeIn();
  ASSERT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  // The level is about 0.794, the first step of a fresh fade in. Had the three fade-out frames
  // stayed in the step count, this would be step 4, 2^(-4/3) or about 0.397.
  EXPECT_DOUBLE_EQ(program->machine.fadeLevel, std::pow(2.0, -1.0 / 3.0));
}

TEST_F(StateMachineTest, TakenPressStaysTakenUntilTheRelease) {
  ASSERT_EQ(program->shell.appState, STATE_WAITING);
  program->shell.mouse = MouseSample{945, 13, 1, 0};  // on the About button
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerTaken);
  // The pointer is over nothing now, so only the remembered press can make this frame report it as
  // taken.
  program->shell.mouse = MouseSample{500, 10, 1, 0};  // dragged off it, still held
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerTaken);
  EXPECT_EQ(program->machine.lastHandledButtons, 1);
  program->shell.mouse = MouseSample{500, 10, 0, 0};
  // The frame that sees the release already reports the pointer as free, and clears the mark in
  // the same update.
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->machine.pointerTaken, 0);
  // Released away from the button: no About box.
  EXPECT_TRUE(dialogs.Calls().empty());
  // A press on empty space is not taken.
  program->shell.mouse = MouseSample{500, 10, 2, 0};
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->machine.fadeLevel, 1.0);
}

TEST_F(StateMachineTest, WritingAndFirmwareStatesGiveThePointerToNoPanel) {
  for (int number = StateNumber(STATE_WRITING_FLASH); number <= StateNumber(STATE_UPDATE_ERROR); ++number) {
    const auto state = static_cast<AppState>(number);
    if (state == STATE_FLASH_WRITE_START || state == STATE_FIRMWARE_INITIALISE) continue;  // they start work
    program->shell.appState = state;
    // An outcome of Written would let the write wait finish and move to the saved state during the
    // loop.
    program->shell.writeOutcome = WriteOutcome::Running;
    program->shell.firmwareBusy = true;
    // The two firmware states advance on opposite conditions: the update moves on once the
    // controller is gone and the worker idle, the final notification once the controller is back.
    // This value holds both still.
    program->shell.controllerConnected = state == STATE_FIRMWARE_UPDATE;
    program->shell.mouse = MouseSample{992 + 11, 8 + 11, 1, 0};  // a press on the close button
    EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree) << number;
    // The close button acts on the release, so the press alone would not show that it is ignored.
    program->shell.mouse = MouseSample{992 + 11, 8 + 11, 0, 0};
    EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree) << number;
    EXPECT_FALSE(program->shell.quitRequested) << number;
  }
  program->shell.writeOutcome = WriteOutcome::Written;
}

TEST_F(StateMachineTest, WriteWaitReturnsToTheSavedStateWithTheUpdatedNotice) {
  program->shell.appState = STATE_FLASH_WRITE_WAIT;
  program->shell.savedState = STATE_WORKING;
  program->shell.writeOutcome = WriteOutcome::Running;
  program->shell.showUpdatedNotice = true;
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->shell.appState, STATE_FLASH_WRITE_WAIT);
  program->shell.writeOutcome = WriteOutcome::Written;
  // Queued only now, because the update with the write still running must not show the notice.
  dialogs.QueueAnswer(MessageAnswer::Ok);
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
  // Clearing the flag keeps a later write from showing the notice again.
  EXPECT_FALSE(program->shell.showUpdatedNotice);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "Your controller had been updated to the latest version.\n \n");
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Information);
  EXPECT_TRUE(Logged("Your controller had been updated to the latest version.\n \n"));
}

TEST_F(StateMachineTest, FirmwareUpdateWaitsForTheControllerToLeaveAndReturn) {
  program->shell.appState = STATE_FIRMWARE_UPDATE;
  program->shell.firmwareBusy = true;
  program->shell.controllerConnected = true;
  program->shell.progressStep = "Reprogramming firmware...";
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_STREQ(program->shell.progressStep.load(), "Reprogramming firmware...");
  // Gone while the worker still runs: the step empties, the state holds.
  program->shell.controllerConnected = false;
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_STREQ(program->shell.progressStep.load(), "");
  EXPECT_EQ(program->shell.appState, STATE_FIRMWARE_UPDATE);
  // Both conditions now hold, controller gone and worker finished, so the next update leaves the
  // state.
  program->shell.firmwareBusy = false;
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->shell.appState, STATE_FIRMWARE_FINAL_NOTIFICATION);
  // Waits for the controller to come back, then writes the built-in configuration.
  program->live.record.slots[0].featureCode = 0xEE;
  // Together with the altered slot this makes the live data differ from the defaults, so the
  // checks below can tell that the record was replaced and the mark cleared.
  program->live.unsavedChanges = true;
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->shell.appState, STATE_FIRMWARE_FINAL_NOTIFICATION);
  program->shell.controllerConnected = true;
  EXPECT_EQ(program->stateMachine.Update(), kUpdatePointerFree);
  EXPECT_EQ(program->shell.appState, STATE_FLASH_WRITE_START);
  // The write wait returns to savedState and shows the notice if its flag is set, so these two
  // values decide what the user sees after the write.
  EXPECT_EQ(program->shell.savedState, STATE_WORKING);
  EXPECT_TRUE(program->shell.showUpdatedNotice);
  EXPECT_TRUE(program->live.configDirty);
  for (const auto& dirty : program->live.slotDirty) EXPECT_TRUE(dirty);
  EXPECT_FALSE(program->live.unsavedChanges);
  // This compares the whole record byte by byte, so the altered feature code must be gone and no
  // other field may differ.
  EXPECT_EQ(std::memcmp(&program->live.record, &DefaultRecord(), sizeof(ConfigurationRecord)), 0);
  EXPECT_STREQ(program->shell.progressHeading.load(), "");
}

TEST_F(StateMachineTest, ArrivalsConnectWhileDisconnectedAndRemovalsDisconnectWhileConnected) {
  program->deviceChangeHandler.Handle({DeviceChange::Kind::Removal, "virtual:hidraw0"});
  EXPECT_EQ(removals, 0);  // nothing connected
  program->deviceChangeHandler.Handle({DeviceChange::Kind::Arrival, "virtual:hidraw0"});
  ASSERT_EQ(connectedPaths.size(), 1u);
  // The path is handed on in upper case, although the change carried it in lower case.
  EXPECT_EQ(connectedPaths[0], "VIRTUAL:HIDRAW0");

  // The fixture's connection records the path but does not set this flag, so the test sets it by
  // hand.
  program->shell.controllerConnected = true;
  program->deviceChangeHandler.Handle({DeviceChange::Kind::Arrival, "virtual:hidraw0"});
  EXPECT_EQ(connectedPaths.size(), 1u);  // already connected: ignored
  program->deviceChangeHandler.Handle({DeviceChange::Kind::Removal, "/dev/hidraw9"});
  EXPECT_EQ(removals, 1);  // any device-interface removal counts
}

TEST_F(StateMachineTest, FrameTakesThePostedChangesInOrderBeforeItsOwnWork) {
  program->deviceChanges.DeviceArrived("virtual:hidraw0");
  program->deviceChanges.DeviceRemoved("virtual:hidraw0");
  // A search is due as well, so a frame that ran it in addition to the arrival would record a
  // second connection.
  program->firstSearch = FirstControllerSearch::Due;
  ASSERT_TRUE(engine.RunFrames(1));
  // The arrival came first (the removal found nothing connected) and took the search's place.
  EXPECT_EQ(connectedPaths, std::vector<std::string>{"VIRTUAL:HIDRAW0"});
  EXPECT_EQ(removals, 0);
  // The frame must empty the queue, or the same changes would be handled again in the next one.
  EXPECT_TRUE(program->deviceChanges.TakeAll().empty());
}

}  // namespace
}  // namespace torq::testing
