#include "app/state_machine.h"

#include <algorithm>

#include "app/editor_pages.h"
#include "app/frame_loop.h"
#include "app/keyboard_input.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/configuration_record.h"
#include "controller/firmware_sequence.h"
#include "controller/firmware_update.h"
#include "controller/status_progress.h"
#include "controller/update_worker.h"
#include "platform/dialogs/dialogs.h"
#include "ui/ui_events.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {
// The waiting screen: only the title-bar buttons react.
StateUpdate WaitingInput(Program& program, const MouseSample& mouse) {
  StateMachine& machine = program.machine;
  machine.fadeLevel = 1.0;
  std::int32_t event = InputEventCode(mouse.buttons, machine.lastHandledButtons, 0, false);
  const bool taken = program.titleBar.DispatchInput(event, mouse.x, mouse.y);
  if (mouse.buttons == 0) {
    machine.pointerTaken = 0;
  } else if (taken) {
    machine.pointerTaken = 1;
  }
  machine.lastHandledButtons = mouse.buttons;
  return PointerUpdate(program.shell.quitRequested, machine.pointerTaken);
}

void FadeStep(Program& program, AppState endState) {
  StateMachine& machine = program.machine;
  machine.fadeLevel = machine.controllerTween.Step();
  if (machine.controllerTween.Done()) program.shell.appState = endState;
}

// The write's journal is kept and ended by its job, around the controller's write. The
// worker may still be handing over the end of the job before; the next frame tries again.
// After a firmware update its own job writes the defaults, once the write counts as running.
void StartWrite(Program& program) {
  ShellState& shell = program.shell;
  if (program.firmwareUpdate.UnderWay()) {
    shell.progressHeading = kWriteHeading;
    shell.writeOutcome = WriteOutcome::Running;
    program.firmwareUpdate.WriteMayStart();
  } else if (!program.controllerJobs.StartFullWrite()) {
    return;
  }
  shell.appState = STATE_FLASH_WRITE_WAIT;
}

void WaitForWriteWorker(Program& program) {
  ShellState& shell = program.shell;
  // The job stores the write's outcome as its last step.
  if (WriteRunning(shell)) return;
  // A failed update stops the program after its message; its journal stays for next time.
  if (!WriteFailed(shell)) program.setupUndo.NoteControllerHolds();
  shell.appState = shell.savedState.load();
  if (shell.showUpdatedNotice) {
    shell.showUpdatedNotice = false;
    if (shell.dialogs != nullptr) shell.dialogs->ShowInformation(kUpdatedNotice);
    if (shell.engine != nullptr) shell.engine->Log().WriteLine(kUpdatedNotice);
  }
}

// The update runs on the controller worker (app/firmware_update_job.h); a first step that
// fails there (the installed application could not be dropped) shows the error panel.
void BeginFirmwareUpdate(Program& program) {
  if (!program.firmwareUpdate.Start(false)) return;
  program.shell.appState = STATE_FIRMWARE_UPDATE;
  (void)TakeControllerJobEnd(program);
}

void WaitForControllerToLeave(Program& program) {
  ShellState& shell = program.shell;
  // A controller that restarts quickly can already be back when the firmware worker ends;
  // the connection it was reset on being gone counts as having left.
  if (shell.controllerConnected && !program.firmware.ResetConnectionGone(program.connection.Device())) return;
  shell.progressStep = "";
  if (!shell.firmwareBusy) shell.appState = STATE_FIRMWARE_FINAL_NOTIFICATION;
}

void WaitForControllerToReturn(Program& program) {
  ShellState& shell = program.shell;
  if (!shell.controllerConnected) return;
  if (program.firmwareUpdate.UnderWay()) {
    // The update's own connect must have ended, and what it told the screens (the record it
    // loaded) must have been taken, before the defaults replace that record.
    if (!program.firmwareUpdate.ControllerReturned()) return;
    (void)TakeControllerJobEnd(program);
  }
  shell.progressStep = "";
  shell.progressHeading = "";
  // The new firmware starts from the built-in configuration; the full update writes it.
  LiveConfiguration& live = program.live;
  LoadDefaultsAfterFirmware(live);
  shell.savedState = STATE_WORKING;
  shell.appState = STATE_FLASH_WRITE_START;
  shell.showUpdatedNotice = true;
  live.unsavedChanges = false;
}
}  // namespace

void RequestState(ShellState& shell, StateRequest request) {
  switch (request) {
    case StateRequest::ShowConnectPanel: shell.appState = STATE_WAITING; return;
    case StateRequest::FadeIn: shell.appState = STATE_CONTROLLER_TWEEN_IN; return;
    case StateRequest::FadeOut: shell.appState = STATE_CONTROLLER_TWEEN_OUT; return;
    case StateRequest::OpenPage: shell.appState = STATE_EDITING_APP; return;
    case StateRequest::ClosePage: shell.appState = STATE_WORKING; return;
    case StateRequest::Write:
      shell.savedState = shell.appState.load();
      shell.appState = STATE_FLASH_WRITE_START;
      return;
    case StateRequest::RecordOnlyWrite:
      shell.syncWriteRequested = true;
      shell.savedState = shell.appState.load();
      shell.appState = STATE_WRITING_FLASH;
      return;
    case StateRequest::RecordOnlyWriteDone:
      shell.appState = shell.savedState.load();
      shell.syncWriteRequested = false;
      return;
    case StateRequest::FirmwareUpdate:
      shell.appState = STATE_FIRMWARE_INITIALISE;
      shell.firmwareOutOfDate = false;
      return;
    case StateRequest::FirmwareWorkerStarted: shell.appState = STATE_FIRMWARE_UPDATE; return;
  }
}

std::int32_t InputEventCode(int buttons, int previousButtons, int wheel, bool withWheel) {
  if (buttons != 0) return UI_EVENT_PRESS;
  std::int32_t event = previousButtons != 0 ? UI_EVENT_RELEASE : UI_EVENT_MOVE;
  if (withWheel) {
    if (wheel > 0) event |= UI_EVENT_WHEEL_UP;
    if (wheel < 0) event |= UI_EVENT_WHEEL_DOWN;
  }
  return event;
}

int FadeOpacity(double fadeLevel) {
  double clamped = std::clamp(fadeLevel, 0.0, 1.0);
  return 255 - static_cast<int>(255.0 * clamped);
}

StateUpdate UpdateAppState(Program& program) {
  ShellState& shell = program.shell;
  StateMachine& machine = program.machine;
  const MouseSample mouse = shell.mouse;

  if (machine.swallowUntilRelease) {
    if (mouse.buttons != 0) return kUpdatePointerTaken;
    machine.swallowUntilRelease = false;
  }
  if (program.slotMenu.IsOpen()) {
    program.slotMenu.Input(mouse);
    if (!program.slotMenu.IsOpen()) machine.swallowUntilRelease = true;
    return kUpdatePointerTaken;
  }

  switch (shell.appState) {
    case STATE_WAITING: return WaitingInput(program, mouse);
    case STATE_CONTROLLER_TWEEN_IN: FadeStep(program, STATE_WORKING); return kUpdatePointerFree;
    case STATE_CONTROLLER_TWEEN_OUT: FadeStep(program, STATE_WAITING); return kUpdatePointerFree;
    case STATE_WORKING: {
      machine.fadeLevel = 0.0;
      return program.mainScreen.Input(mouse);
    }
    case STATE_EDITING_APP:
      program.editorHost.Input(mouse);
      return PointerUpdate(shell.quitRequested, machine.pointerTaken);
    case STATE_FLASH_WRITE_START: StartWrite(program); return kUpdatePointerFree;
    case STATE_FLASH_WRITE_WAIT: WaitForWriteWorker(program); return kUpdatePointerFree;
    case STATE_FIRMWARE_INITIALISE: BeginFirmwareUpdate(program); return kUpdatePointerFree;
    case STATE_FIRMWARE_UPDATE: WaitForControllerToLeave(program); return kUpdatePointerFree;
    case STATE_FIRMWARE_FINAL_NOTIFICATION: WaitForControllerToReturn(program); return kUpdatePointerFree;
    default:
      // The palette tweens, STATE_PRESETS, STATE_LOADING_MACROS and the flash read states
      // are never entered; STATE_WRITING_FLASH is done by the frame function and
      // STATE_UPDATE_ERROR waits for Escape.
      return kUpdatePointerFree;
  }
}

}  // namespace torq
