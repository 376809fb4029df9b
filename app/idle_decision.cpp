/*
 * Decides whether the loop may sleep until the next input by ruling out one reason for another
 * frame after the other; a single one is enough to keep the frames coming.
 */
#include "app/idle_decision.h"

#include "app/controller_jobs.h"
#include "app/device_change_handler.h"
#include "app/machine_state.h"
#include "app/main_screen.h"
#include "app/shell_state.h"
#include "controller/firmware_update.h"
#include "online/settings_fetch.h"
#include "platform/jobs/file_worker.h"

namespace torq {

bool IdleDecision::WorkerRunning() const {
  return WriteRunning(parts_.shell) || parts_.firmware.Running() || parts_.settingsFetch.Awaiting() ||
         parts_.controllerJobs.Busy() || parts_.fileJobs.Busy();
}

bool IdleDecision::NothingMovesByItself() const {
  const ShellState& shell = parts_.shell;
  const AppState state = shell.appState;
  if (state != STATE_WAITING && state != STATE_WORKING && state != STATE_EDITING_APP) return false;
  if (WorkerRunning() || parts_.firstSearch != FirstControllerSearch::None) return false;
  if (shell.updateAvailable || shell.firmwareOutOfDate || shell.syncWriteRequested || WriteFailed(shell)) {
    return false;
  }
  // Sleeping in mid-fade would leave the screen partly faded until the next input.
  if (!parts_.machine.controllerTween.Done()) return false;
  // The countdown advances once per hit test, so it needs running frames to reach its end.
  if (parts_.mainScreen.TooltipCounting()) return false;
  return shell.mouse.buttons == 0;
}

}  // namespace torq
