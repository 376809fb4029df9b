#include "app/window_rest.h"

#include "app/context_menu.h"
#include "app/program.h"

namespace torq {

bool WindowAtRest(const Program& program) {
  const ShellState& shell = program.shell;
  const AppState state = shell.appState.load();
  if (state != STATE_WAITING && state != STATE_WORKING) return false;
  if (program.slotMenu.IsOpen()) return false;
  // A write asked for, running, or a firmware update running or due at the next connect.
  if (shell.syncWriteRequested || WriteRunning(shell) || shell.firmwareBusy || shell.autoUpdate) return false;
  return !program.firmware.Running();
}

}  // namespace torq
