#include "app/state_machine.h"

#include <cstdint>

#include "app/context_menu.h"
#include "app/controller_job_ends.h"
#include "app/controller_jobs.h"
#include "app/editor_pages.h"
#include "app/firmware_update_job.h"
#include "app/loop_steps.h"
#include "app/main_screen.h"
#include "app/title_bar.h"
#include "config/configuration_record.h"
#include "connection/controller_connection.h"
#include "controller/firmware_sequence.h"
#include "controller/firmware_update.h"
#include "controller/update_worker.h"
#include "platform/dialogs/dialogs.h"

namespace torq {

// The waiting screen: only the title-bar buttons react.
StateUpdate StateMachine::WaitingInput(const MouseSample& mouse) {
  MachineState& machine = parts_.machine;
  machine.fadeLevel = 1.0;
  std::int32_t event = InputEventCode(mouse.buttons, machine.lastHandledButtons, 0, false);
  const bool taken = parts_.titleBar.DispatchInput(event, mouse.x, mouse.y);
  if (mouse.buttons == 0) {
    machine.pointerTaken = 0;
  } else if (taken) {
    machine.pointerTaken = 1;
  }
  machine.lastHandledButtons = mouse.buttons;
  return PointerUpdate(parts_.shell.quitRequested, machine.pointerTaken);
}

void StateMachine::FadeStep(AppState endState) {
  MachineState& machine = parts_.machine;
  machine.fadeLevel = machine.controllerTween.Step();
  if (machine.controllerTween.Done()) parts_.shell.appState = endState;
}

// The write's journal is kept and ended by its job, around the controller's write. The
// worker may still be handing over the end of the job before; the next frame tries again.
// After a firmware update its own job writes the defaults, once the write counts as running.
void StateMachine::StartWrite() {
  ShellState& shell = parts_.shell;
  if (parts_.firmwareUpdate.UnderWay()) {
    shell.progressHeading = kWriteHeading;
    shell.writeOutcome = WriteOutcome::Running;
    parts_.firmwareUpdate.WriteMayStart();
  } else if (!parts_.controllerJobs.StartFullWrite()) {
    return;
  }
  shell.appState = STATE_FLASH_WRITE_WAIT;
}

void StateMachine::WaitForWriteWorker() {
  ShellState& shell = parts_.shell;
  // The job stores the write's outcome as its last step.
  if (WriteRunning(shell)) return;
  // A failed update stops the program after its message; its journal stays for next time.
  if (!WriteFailed(shell)) parts_.holds.ControllerHoldsSetup();
  shell.appState = shell.savedState.load();
  if (shell.showUpdatedNotice) {
    shell.showUpdatedNotice = false;
    if (shell.dialogs != nullptr) shell.dialogs->ShowInformation(kUpdatedNotice);
    if (shell.engine != nullptr) shell.engine->Log().WriteLine(kUpdatedNotice);
  }
}

// The update runs on the controller worker (app/firmware_update_job.h); a first step that
// fails there (the installed application could not be dropped) shows the error panel.
void StateMachine::BeginFirmwareUpdate() {
  if (!parts_.firmwareUpdate.Start(false)) return;
  parts_.shell.appState = STATE_FIRMWARE_UPDATE;
  (void)parts_.jobEnds.Take();
}

void StateMachine::WaitForControllerToLeave() {
  ShellState& shell = parts_.shell;
  // A controller that restarts quickly can already be back when the firmware worker ends;
  // the connection it was reset on being gone counts as having left.
  if (shell.controllerConnected && !parts_.firmware.ResetConnectionGone(parts_.connection.Device())) return;
  shell.progressStep = "";
  if (!shell.firmwareBusy) shell.appState = STATE_FIRMWARE_FINAL_NOTIFICATION;
}

void StateMachine::WaitForControllerToReturn() {
  ShellState& shell = parts_.shell;
  if (!shell.controllerConnected) return;
  if (parts_.firmwareUpdate.UnderWay()) {
    // The update's own connect must have ended, and what it told the screens (the record it
    // loaded) must have been taken, before the defaults replace that record.
    if (!parts_.firmwareUpdate.ControllerReturned()) return;
    (void)parts_.jobEnds.Take();
  }
  shell.progressStep = "";
  shell.progressHeading = "";
  // The new firmware starts from the built-in configuration; the full update writes it.
  LiveConfiguration& live = parts_.live;
  LoadDefaultsAfterFirmware(live);
  shell.savedState = STATE_WORKING;
  shell.appState = STATE_FLASH_WRITE_START;
  shell.showUpdatedNotice = true;
  live.unsavedChanges = false;
}

StateUpdate StateMachine::Update() {
  ShellState& shell = parts_.shell;
  MachineState& machine = parts_.machine;
  ContextMenu& slotMenu = parts_.slotMenu;
  const MouseSample mouse = shell.mouse;

  if (machine.swallowUntilRelease) {
    if (mouse.buttons != 0) return kUpdatePointerTaken;
    machine.swallowUntilRelease = false;
  }
  if (slotMenu.IsOpen()) {
    slotMenu.Input(mouse);
    if (!slotMenu.IsOpen()) machine.swallowUntilRelease = true;
    return kUpdatePointerTaken;
  }

  switch (shell.appState) {
    case STATE_WAITING: return WaitingInput(mouse);
    case STATE_CONTROLLER_TWEEN_IN: FadeStep(STATE_WORKING); return kUpdatePointerFree;
    case STATE_CONTROLLER_TWEEN_OUT: FadeStep(STATE_WAITING); return kUpdatePointerFree;
    case STATE_WORKING: {
      machine.fadeLevel = 0.0;
      return parts_.mainScreen.Input(mouse);
    }
    case STATE_EDITING_APP:
      parts_.editorHost.Input(mouse);
      return PointerUpdate(shell.quitRequested, machine.pointerTaken);
    case STATE_FLASH_WRITE_START: StartWrite(); return kUpdatePointerFree;
    case STATE_FLASH_WRITE_WAIT: WaitForWriteWorker(); return kUpdatePointerFree;
    case STATE_FIRMWARE_INITIALISE: BeginFirmwareUpdate(); return kUpdatePointerFree;
    case STATE_FIRMWARE_UPDATE: WaitForControllerToLeave(); return kUpdatePointerFree;
    case STATE_FIRMWARE_FINAL_NOTIFICATION: WaitForControllerToReturn(); return kUpdatePointerFree;
    default:
      // The palette tweens, STATE_PRESETS, STATE_LOADING_MACROS and the flash read states
      // are never entered; STATE_WRITING_FLASH is done by the frame function and
      // STATE_UPDATE_ERROR waits for Escape.
      return kUpdatePointerFree;
  }
}

}  // namespace torq
