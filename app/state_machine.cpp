#include "app/state_machine.h"

#include <algorithm>

#include "app/main_screen.h"
#include "config/configuration_record.h"
#include "config/update_worker.h"
#include "firmware/firmware_update.h"
#include "platform/dialogs/dialogs.h"
#include "ui/ui_events.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {
std::unique_ptr<StateMachine>& MachineInstance() {
  static std::unique_ptr<StateMachine> machine = std::make_unique<StateMachine>();
  return machine;
}

// The waiting screen: only the title-bar buttons react.
int WaitingInput(const MouseSample& mouse) {
  StateMachine& machine = Machine();
  machine.fadeLevel = 1.0;
  std::int32_t event = InputEventCode(mouse.buttons, machine.lastHandledButtons, 0, false);
  bool taken = false;
  if (UIPanel* panel = TitlePanel()) taken = panel->DispatchInput(event, mouse.x, mouse.y);
  if (mouse.buttons == 0) {
    machine.pointerTaken = 0;
  } else if (taken) {
    machine.pointerTaken = 1;
  }
  machine.lastHandledButtons = mouse.buttons;
  return Shell().quitRequested ? kUpdateQuit : machine.pointerTaken;
}

void FadeStep(int endState) {
  StateMachine& machine = Machine();
  machine.fadeLevel = machine.controllerTween.Step();
  if (machine.controllerTween.Done()) Shell().appState = endState;
}

void WaitForWriteWorker() {
  ShellState& shell = Shell();
  if (shell.workerBusy) return;
  shell.appState = shell.savedState.load();
  if (shell.showUpdatedNotice) {
    shell.showUpdatedNotice = false;
    if (shell.dialogs != nullptr) shell.dialogs->ShowInformation(kUpdatedNotice);
    if (shell.engine != nullptr) shell.engine->System_Log("%s", kUpdatedNotice);
  }
}

void BeginFirmwareUpdate() {
  ShellState& shell = Shell();
  shell.firmwareBusy = true;
  shell.progressPercent = 0;
  shell.progressStep = nullptr;
  shell.progressHeading = nullptr;
  shell.appState = STATE_FIRMWARE_UPDATE;
  if (shell.alreadyUpgraded) {
    // The controller must first drop its current application; the update then starts by
    // itself when it comes back.
    shell.autoUpdate = true;
    if (ClearFirmwareId()) {
      shell.progressStep = "";
      shell.progressHeading = kResettingHeading;
    } else {
      shell.appState = STATE_UPDATE_ERROR;
    }
  } else {
    StartFirmwareUpdate();
  }
}

void WaitForControllerToLeave() {
  ShellState& shell = Shell();
  // A controller that restarts quickly can already be back when the firmware worker ends;
  // the connection it was reset on being gone counts as having left.
  if (shell.controllerConnected && !FirmwareResetConnectionGone()) return;
  shell.progressStep = "";
  if (!shell.firmwareBusy) shell.appState = STATE_FIRMWARE_FINAL_NOTIFICATION;
}

void WaitForControllerToReturn() {
  ShellState& shell = Shell();
  if (!shell.controllerConnected) return;
  shell.progressStep = "";
  shell.progressHeading = "";
  // The new firmware starts from the built-in configuration; the full update writes it.
  LiveConfiguration& live = LiveConfig();
  live.record = DefaultRecord();
  live.configDirty = true;
  for (auto& dirty : live.slotDirty) dirty = true;
  shell.savedState = STATE_WORKING;
  shell.appState = STATE_FLASH_WRITE_START;
  shell.showUpdatedNotice = true;
  live.unsavedChanges = false;
}
}  // namespace

StateMachine& Machine() { return *MachineInstance(); }
void ResetStateMachine() { MachineInstance() = std::make_unique<StateMachine>(); }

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

int UpdateAppState() {
  ShellState& shell = Shell();
  StateMachine& machine = Machine();
  const MouseSample mouse = shell.mouse;

  if (machine.swallowUntilRelease) {
    if (mouse.buttons != 0) return kUpdatePointerTaken;
    machine.swallowUntilRelease = false;
  }
  if (ContextMenuOpen()) {
    ContextMenuInput(mouse);
    if (!ContextMenuOpen()) machine.swallowUntilRelease = true;
    return kUpdatePointerTaken;
  }

  switch (shell.appState) {
    case STATE_WAITING:
      return WaitingInput(mouse);
    case STATE_CONTROLLER_TWEEN_IN:
      FadeStep(STATE_WORKING);
      return kUpdatePointerFree;
    case STATE_CONTROLLER_TWEEN_OUT:
      FadeStep(STATE_WAITING);
      return kUpdatePointerFree;
    case STATE_WORKING:
      machine.fadeLevel = 0.0;
      return MainScreenInput(mouse);
    case STATE_EDITING_APP:
      PageInput(mouse.buttons, mouse.x, mouse.y, mouse.wheel);
      return shell.quitRequested ? kUpdateQuit : machine.pointerTaken;
    case STATE_FLASH_WRITE_START:
      StartControllerUpdate();
      return kUpdatePointerFree;
    case STATE_FLASH_WRITE_WAIT:
      WaitForWriteWorker();
      return kUpdatePointerFree;
    case STATE_FIRMWARE_INITIALISE:
      BeginFirmwareUpdate();
      return kUpdatePointerFree;
    case STATE_FIRMWARE_UPDATE:
      WaitForControllerToLeave();
      return kUpdatePointerFree;
    case STATE_FIRMWARE_FINAL_NOTIFICATION:
      WaitForControllerToReturn();
      return kUpdatePointerFree;
    default:
      // 3, 4, 7, 9, 10 and 11 are never entered; 8 is done by the frame function and 17
      // waits for Escape.
      return kUpdatePointerFree;
  }
}

}  // namespace torq
