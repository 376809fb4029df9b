/*
 * Each request becomes plain stores to the shell's state, with no check of the state it leaves, so
 * callers must ask at the right moment.
 */
#include "app/state_requests.h"

namespace torq {

void RequestState(ShellState& shell, StateRequest request) {
  switch (request) {
    case StateRequest::ShowConnectPanel: shell.appState = STATE_WAITING; return;
    case StateRequest::FadeIn: shell.appState = STATE_CONTROLLER_TWEEN_IN; return;
    case StateRequest::FadeOut: shell.appState = STATE_CONTROLLER_TWEEN_OUT; return;
    case StateRequest::OpenPage: shell.appState = STATE_EDITING_APP; return;
    case StateRequest::ClosePage: shell.appState = STATE_WORKING; return;
    case StateRequest::Write:
      // Saved before the next line overwrites it; a second Write before the state moves on would
      // save STATE_FLASH_WRITE_START as the state to return to.
      shell.savedState = shell.appState.load();
      shell.appState = STATE_FLASH_WRITE_START;
      return;
    case StateRequest::RecordOnlyWrite:
      shell.syncWriteRequested = true;
      shell.savedState = shell.appState.load();
      shell.appState = STATE_WRITING_FLASH;
      return;
    case StateRequest::RecordOnlyWriteDone:
      // Goes back to the state RecordOnlyWrite saved, so that request must come first.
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

}  // namespace torq
