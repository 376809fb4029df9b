#include "app/controller_fade.h"

#include "app/editor_pages.h"
#include "app/main_screen.h"
#include "app/shell_state.h"
#include "app/state_requests.h"
#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "ui/tween.h"

namespace torq {

ControllerFade::ControllerFade(ShellState& shell, const LiveConfiguration& live, Tween& tween, MainScreen& mainScreen,
                               EditorHost& editorHost, StateRequests& requests)
    : shell_(shell),
      live_(live),
      tween_(tween),
      mainScreen_(mainScreen),
      editorHost_(editorHost),
      requests_(requests) {}

void ControllerFade::BeginFadeIn() {
  ShellState& shell = shell_;
  if (shell.appState >= STATE_FIRMWARE_INITIALISE) {
    if (!FirmwareFailureShown(shell)) return;
    shell.firmwareBusy = false;
    shell.firmwareFailed = false;
    shell.progressPercent = 0;
    shell.progressStep = nullptr;
    shell.progressHeading = nullptr;
  }
  mainScreen_.SetActionsEnabled(true);
  // Always from the fully faded start, even when a fade out was still running.
  tween_.Init(EASE_EXPO, EASE_OUT, kFadeSteps, 1.0, 0.0);
  requests_.Request(StateRequest::FadeIn);
}

void ControllerFade::BeginFadeOut() {
  ShellState& shell = shell_;
  const AppState state = shell.appState;
  if (state == STATE_WAITING || state >= STATE_FIRMWARE_INITIALISE) return;
  // The buttons stay on screen, dimmed, and stop reacting.
  mainScreen_.SetActionsEnabled(false);
  // A drag or an open slot menu ends with the controller: the menu would keep every
  // input (and the fade) to itself, and a drag's release would land after a reconnect.
  mainScreen_.CancelGestures();
  // An open page goes with the controller whose record it edits: nothing is applied, and
  // its panel is deleted here because the page's own input step no longer runs.
  if (state == STATE_EDITING_APP) editorHost_.Abandon();
  if (live_.unsavedChanges) {
    if (shell.dialogs != nullptr) shell.dialogs->ShowError(kUpdatesLostWarning);
    if (shell.engine != nullptr) shell.engine->Log().WriteLine(kUpdatesLostWarning);
  }
  tween_.Init(EASE_EXPO, EASE_OUT, kFadeSteps, 0.0, 1.0);
  requests_.Request(StateRequest::FadeOut);
}

}  // namespace torq
