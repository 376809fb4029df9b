#include "app/window_rest.h"

#include "app/context_menu.h"
#include "app/shell_state.h"
#include "controller/firmware_update.h"

namespace torq {

bool WindowRest::AtRest() const {
  const AppState state = shell_.appState.load();
  if (state != STATE_WAITING && state != STATE_WORKING) return false;
  if (slotMenu_.IsOpen()) return false;
  // A write asked for, running, or a firmware update running or due at the next connect.
  if (shell_.syncWriteRequested || WriteRunning(shell_) || shell_.firmwareBusy || shell_.autoUpdate) return false;
  return !firmware_.Running();
}

}  // namespace torq
