#include "app/frame_loop.h"

#include "app/context_menu.h"
#include "app/controller_jobs.h"
#include "app/device_change_handler.h"
#include "app/frame_prompts.h"
#include "app/idle_decision.h"
#include "app/keyboard_input.h"
#include "app/loop_steps.h"
#include "app/main_screen.h"
#include "app/program_services.h"
#include "app/state_machine.h"
#include "app/title_bar.h"
#include "app/window_drag.h"
#include "platform/jobs/file_worker.h"
#include "ui/frame_requests.h"

namespace torq {
namespace {
// How long the real window may wait for input after a frame in which nothing moves by
// itself; past it one frame runs anyway.
constexpr int kIdleWaitMs = 500;
}  // namespace

// What the frame does when the worker holds it: it ends the program after a failed
// record-only write, or it only draws while a connect or that write runs. A frame held up
// still hears of a key, which the first frame after the job takes (the last one pressed
// wins, as when the frame itself was held up by the controller).
std::optional<bool> FrameLoop::HeldByJob(JobFrame job) {
  switch (job) {
    case JobFrame::Free: return std::nullopt;
    case JobFrame::EndProgram: return true;
    case JobFrame::Waiting:
      if (const int key = parts_.shell.engine->Input_GetKey(); key != 0) keyDuringControllerJob_ = key;
      return false;
  }
  return std::nullopt;
}

// Every state but the waiting screen draws the controller's slots; the waiting screen only
// names a slot's feature in its (faded-out) help while a slot is still hovered.
bool FrameLoop::DrawingShowsTheRecord() const {
  if (parts_.shell.appState != STATE_WAITING) return true;
  const int hover = parts_.mainScreen.State().hoverTarget;
  return hover >= HOVER_FIRST_SLOT && hover < HOVER_FIRST_SLOT + SLOT_COUNT;
}

MouseSample SampleMouse(Engine& engine) {
  MouseSample mouse;
  if (!engine.Input_IsMouseOver()) return mouse;
  float x = 0, y = 0;
  engine.Input_GetMousePos(&x, &y);
  mouse.x = static_cast<int>(x);  // truncated toward zero
  mouse.y = static_cast<int>(y);
  if (engine.Input_GetKeyState(HGEK_LBUTTON)) mouse.buttons |= 1;
  if (engine.Input_GetKeyState(HGEK_RBUTTON)) mouse.buttons |= 2;
  mouse.wheel = engine.Input_GetMouseWheel();
  return mouse;
}

bool FrameLoop::Frame() {
  ShellState& shell = parts_.shell;
  Engine& engine = *shell.engine;
  ControllerJobEnds& jobEnds = parts_.jobEnds;
  FrameSteps& steps = parts_.steps;

  // While a connect or a record-only write runs the frame only draws; the rest of the frame
  // runs once it has ended, as it did after the frame itself had waited for the controller.
  JobFrame job = jobEnds.Take();
  if (job == JobFrame::Free) job = parts_.deviceChanges.HandlePending();
  if (const std::optional<bool> held = HeldByJob(job)) return *held;
  parts_.fileJobs.DeliverFinished();
  // The settings document is applied in the first frame after its fetch ended with one.
  if (parts_.services.receiveSettingsDocument()) parts_.services.applySettingsDocument();
  parts_.deviceChanges.RunDueSearch();
  if (const std::optional<bool> held = HeldByJob(jobEnds.Take())) return *held;
  if (WriteFailed(shell)) return true;
  if (parts_.prompts.Ask()) return true;
  if (shell.syncWriteRequested && parts_.controllerJobs.StartRecordOnlyWrite()) {
    if (const std::optional<bool> held = HeldByJob(jobEnds.Take())) return *held;
  }
  steps.AskPendingJournalRestore();
  const bool inputWaits = steps.InputWaitsForFiles();
  int key = engine.Input_GetKey();
  if (key == 0) key = keyDuringControllerJob_;
  keyDuringControllerJob_ = 0;
  if (const KeyCommand command = CommandForKey(key); command != KeyCommand::None && !inputWaits) {
    const KeyTargets targets{shell.appState, parts_.slotMenu, parts_.editorHost, parts_.mainScreen};
    if (HandleKeyCommand(targets, command) == KeyOutcome::AskToEnd) return parts_.titleBar.ConfirmExit();
  }

  int cursorX = 0, cursorY = 0;
  engine.Input_GetCursorScreenPos(cursorX, cursorY);
  shell.mouse = SampleMouse(engine);

  const StateUpdate update = inputWaits ? steps.WaitForFiles() : parts_.stateMachine.Update();
  if (update == kUpdateQuit) return true;

  parts_.drag.Follow(update, shell.mouse, cursorX, cursorY);
  // A change of the set-up counts once the gesture that made it is over.
  if (shell.appState == STATE_WORKING && !parts_.slotMenu.IsOpen() && !parts_.mainScreen.GestureUnderWay()) {
    steps.TrackSetupChanges();
  }
  return false;
}

bool FrameLoop::Render() {
  Engine& engine = *parts_.shell.engine;
  // A connect loads the record. A picture that draws the record waits: the window keeps its
  // last one until the job is done with it, as it did while the frame itself waited for the
  // controller.
  const bool recordBusy = parts_.controllerJobs.RecordInFlux() && DrawingShowsTheRecord();
  if (!recordBusy && engine.Gfx_BeginScene()) {
    parts_.stateMachine.Render();
    engine.Gfx_EndScene();
  }
  FirstControllerSearch& firstSearch = parts_.firstSearch;
  if (firstSearch == FirstControllerSearch::AfterFirstFrame) firstSearch = FirstControllerSearch::Due;
  // Countdowns ask for the next frame as they count (ui/frame_requests.h).
  const bool countdown = TakeNextFrameRequest();
  if (!countdown && parts_.idle.NothingMovesByItself()) engine.System_AllowIdleWait(kIdleWaitMs);
  return false;
}

}  // namespace torq
