#include "app/controller_fade.h"

#include "app/editor_pages.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "app/state_machine.h"
#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "ui/ui_panel.h"

namespace torq {

void BeginControllerFadeIn(Program& program) {
  ShellState& shell = program.shell;
  if (shell.appState >= STATE_FIRMWARE_INITIALISE) {
    if (!FirmwareFailureShown(shell)) return;
    shell.firmwareBusy = false;
    shell.firmwareFailed = false;
    shell.progressPercent = 0;
    shell.progressStep = nullptr;
    shell.progressHeading = nullptr;
  }
  program.mainScreen.SetActionsEnabled(true);
  // Always from the fully faded start, even when a fade out was still running.
  program.machine.controllerTween.Init(EASE_EXPO, EASE_OUT, kFadeSteps, 1.0, 0.0);
  RequestState(shell, StateRequest::FadeIn);
}

void BeginControllerFadeOut(Program& program) {
  ShellState& shell = program.shell;
  const AppState state = shell.appState;
  if (state == STATE_WAITING || state >= STATE_FIRMWARE_INITIALISE) return;
  // The buttons stay on screen, dimmed, and stop reacting.
  program.mainScreen.SetActionsEnabled(false);
  // A drag or an open slot menu ends with the controller: the menu would keep every
  // input (and the fade) to itself, and a drag's release would land after a reconnect.
  program.mainScreen.CancelGestures();
  // An open page goes with the controller whose record it edits: nothing is applied, and
  // its panel is deleted here because the page's own input step no longer runs.
  if (state == STATE_EDITING_APP) program.editorHost.Abandon();
  if (program.live.unsavedChanges) {
    if (shell.dialogs != nullptr) shell.dialogs->ShowError(kUpdatesLostWarning);
    if (shell.engine != nullptr) shell.engine->Log().WriteLine(kUpdatesLostWarning);
  }
  program.machine.controllerTween.Init(EASE_EXPO, EASE_OUT, kFadeSteps, 0.0, 1.0);
  RequestState(shell, StateRequest::FadeOut);
}

}  // namespace torq
