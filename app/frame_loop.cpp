#include "app/frame_loop.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/keyboard_input.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "app/program_constants.h"
#include "app/program_services.h"
#include "app/state_machine.h"
#include "app/title_bar.h"
#include "app/window_rest.h"
#include "controller/update_worker.h"
#include "platform/dialogs/dialogs.h"
#include "platform/log/log_text.h"
#include "ui/frame_requests.h"

namespace torq {
namespace {
// Either answer ends the program: Yes after sending the user to the download page.
bool AskForNewerVersion(ShellState& shell) {
  if (!shell.dialogs->AskYesNo(kNewerVersionQuestion)) {
    shell.dialogs->ShowError(kMustUpgradeApp);
    return true;
  }
  int result = shell.dialogs->OpenUrl(shell.downloadPageUrl);
  // The address comes from the settings document, that is from the network.
  if (const char* line = ShellErrorLine(result)) {
    WriteLogLine(shell.engine->Log(), line, MaskedForLog(shell.downloadPageUrl).c_str());
  }
  return true;
}

// The settings document is applied in the first frame after its fetch ended with one.
void ReceiveSettingsDocument(ProgramServices& services) {
  if (services.receiveSettingsDocument()) services.applySettingsDocument();
}

void RunDueControllerSearch(Program& program) {
  if (program.firstSearch != FirstControllerSearch::Due) return;
  program.firstSearch = FirstControllerSearch::None;
  if (!program.shell.controllerConnected) program.services.connectController(nullptr);
}

JobFrame ApplyJobEnd(Program& program, const ControllerJobEnd& end) {
  ShellState& shell = program.shell;
  if (const auto* record = std::get_if<RecordWriteEnded>(&end)) {
    if (!record->written) {
      shell.dialogs->ShowError(kRecordWriteFailed);
      return JobFrame::EndProgram;
    }
    program.setupUndo.NoteControllerHolds();
    RequestState(shell, StateRequest::RecordOnlyWriteDone);
  } else if (const auto* firmware = std::get_if<FirmwareUpdateEnded>(&end)) {
    // Arrivals the update never took are connected as any other.
    std::vector<std::string> left = program.firmwareUpdate.Ended();
    for (auto path = left.rbegin(); path != left.rend(); ++path)
      program.pendingDeviceChanges.push_front(DeviceChange{DeviceChange::Kind::Arrival, std::move(*path)});
    // The installed application could not be dropped: the error panel waits for Escape.
    // A failed reprogramming keeps its text in the progress panel.
    if (!firmware->result.Ok() && firmware->result.GetError().stage == ControllerStage::ClearIdentity)
      shell.appState = STATE_UPDATE_ERROR;
  }
  return JobFrame::Free;
}

// What the frame does when the worker holds it: it ends the program after a failed
// record-only write, or it only draws while a connect or that write runs. A frame held up
// still hears of a key, which the first frame after the job takes (the last one pressed
// wins, as when the frame itself was held up by the controller).
std::optional<bool> FrameHeldByJob(Program& program, JobFrame job) {
  switch (job) {
    case JobFrame::Free: return std::nullopt;
    case JobFrame::EndProgram: return true;
    case JobFrame::Waiting:
      if (const int key = program.shell.engine->Input_GetKey(); key != 0) program.keyDuringControllerJob = key;
      return false;
  }
  return std::nullopt;
}

// The arrivals and removals, in order. An arrival that would connect waits while the worker
// is busy with another job (one job talks to the controller at a time); the changes behind
// a connect wait for its end.
JobFrame HandleDeviceChanges(Program& program) {
  std::deque<DeviceChange>& pending = program.pendingDeviceChanges;
  for (DeviceChange& change : program.deviceChanges.TakeAll()) pending.push_back(std::move(change));
  while (!pending.empty()) {
    const DeviceChange& next = pending.front();
    if (next.kind == DeviceChange::Kind::Arrival && !program.shell.controllerConnected &&
        program.controllerJobs.Busy() && !program.firmwareUpdate.UnderWay()) {
      return JobFrame::Free;
    }
    const DeviceChange change = std::move(pending.front());
    pending.pop_front();
    HandleDeviceChange(program, change);
    if (program.controllerJobs.FrameWaiting()) return JobFrame::Waiting;
  }
  return JobFrame::Free;
}

// How long the real window may wait for input after a frame in which nothing moves by
// itself; past it one frame runs anyway.
constexpr int kIdleWaitMs = 500;

// A worker whose end the frames wait for: a write, a firmware update, the settings fetch, a
// file being read or written.
bool WorkerRunning(const Program& program) {
  return WriteRunning(program.shell) || program.firmware.Running() || program.settingsFetch.Awaiting() ||
         program.controllerJobs.Busy() || program.fileJobs.Busy();
}

// Nothing on the screen moves by itself and no frame has anything due: a resting state (the
// waiting screen, the main screen, an editor page) with no worker, fade, prompt, first search
// or tooltip countdown, and no button held (a press, a drag and held buttons act every frame).
bool NothingMovesByItself(const Program& program) {
  const ShellState& shell = program.shell;
  const AppState state = shell.appState;
  if (state != STATE_WAITING && state != STATE_WORKING && state != STATE_EDITING_APP) return false;
  if (WorkerRunning(program) || program.firstSearch != FirstControllerSearch::None) return false;
  if (shell.updateAvailable || shell.firmwareOutOfDate || shell.syncWriteRequested || WriteFailed(shell)) {
    return false;
  }
  if (!program.machine.controllerTween.Done()) return false;
  if (program.mainScreen.TooltipCounting()) return false;
  return shell.mouse.buttons == 0;
}

// Every state but the waiting screen draws the controller's slots; the waiting screen only
// names a slot's feature in its (faded-out) help while a slot is still hovered.
bool DrawingShowsTheRecord(const Program& program) {
  if (program.shell.appState != STATE_WAITING) return true;
  const int hover = program.mainScreen.State().hoverTarget;
  return hover >= HOVER_FIRST_SLOT && hover < HOVER_FIRST_SLOT + SLOT_COUNT;
}

void DragWindow(WindowDrag& drag, Engine& engine, int cursorX, int cursorY) {
  if (drag.prevButtons == 0) {
    int width = 0, height = 0;
    engine.Window_GetRect(drag.startLeft, drag.startTop, width, height);
    drag.startCursorX = cursorX;
    drag.startCursorY = cursorY;
  } else if (cursorX != drag.prevCursorX || cursorY != drag.prevCursorY) {
    engine.Window_Move(drag.startLeft + (cursorX - drag.startCursorX), drag.startTop + (cursorY - drag.startCursorY),
                       kWindowWidth, kWindowHeight);
  }
}
}  // namespace

// The events the worker posted, then the end of its job once it has one. The frame stays
// away from what a connect or a record-only write works on until it ends.
JobFrame TakeControllerJobEnd(Program& program) {
  ControllerJobs& jobs = program.controllerJobs;
  if (const std::optional<ControllerJobEnd> end = jobs.TakeEnd()) {
    if (ApplyJobEnd(program, *end) == JobFrame::EndProgram) return JobFrame::EndProgram;
  }
  return jobs.FrameWaiting() ? JobFrame::Waiting : JobFrame::Free;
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

bool FrameFunction(Program& program) {
  ShellState& shell = program.shell;
  Engine& engine = *shell.engine;

  // While a connect or a record-only write runs the frame only draws; the rest of the frame
  // runs once it has ended, as it did after the frame itself had waited for the controller.
  JobFrame job = TakeControllerJobEnd(program);
  if (job == JobFrame::Free) job = HandleDeviceChanges(program);
  if (const std::optional<bool> held = FrameHeldByJob(program, job)) return *held;
  program.fileJobs.DeliverFinished();
  ReceiveSettingsDocument(program.services);
  RunDueControllerSearch(program);
  if (const std::optional<bool> held = FrameHeldByJob(program, TakeControllerJobEnd(program))) return *held;
  if (WriteFailed(shell)) return true;
  // The newer-version prompt wins when both prompts are pending. Either answer ends the
  // program, so it waits until the window rests: never in the middle of a write, a
  // firmware update, an editor page or the slot menu.
  if (shell.updateAvailable && WindowAtRest(program)) return AskForNewerVersion(shell);
  if (shell.firmwareOutOfDate) {
    if (!shell.dialogs->AskYesNo(kFirmwareQuestion)) {
      shell.dialogs->ShowError(kMustUpgradeFirmware);
      return true;
    }
    RequestState(shell, StateRequest::FirmwareUpdate);
  }
  if (shell.syncWriteRequested && program.controllerJobs.StartRecordOnlyWrite()) {
    if (const std::optional<bool> held = FrameHeldByJob(program, TakeControllerJobEnd(program))) return *held;
  }
  program.journalSteps.AskPendingRestore(WindowAtRest(program));
  const bool inputWaits = program.fileWait.InputWaits();
  int key = engine.Input_GetKey();
  if (key == 0) key = program.keyDuringControllerJob;
  program.keyDuringControllerJob = 0;
  if (const KeyCommand command = CommandForKey(key); command != KeyCommand::None && !inputWaits) {
    const KeyTargets targets{shell.appState, program.slotMenu, program.editorHost, program.mainScreen};
    if (HandleKeyCommand(targets, command) == KeyOutcome::AskToEnd) return program.titleBar.ConfirmExit();
  }

  int cursorX = 0, cursorY = 0;
  engine.Input_GetCursorScreenPos(cursorX, cursorY);
  shell.mouse = SampleMouse(engine);

  const StateUpdate update = inputWaits ? program.fileWait.Wait() : UpdateAppState(program);
  if (update == kUpdateQuit) return true;

  const MouseSample& mouse = shell.mouse;
  if (!program.drag.desktopMoves && update == kUpdatePointerFree && mouse.buttons != 0 && mouse.y < kDragBandHeight) {
    DragWindow(program.drag, engine, cursorX, cursorY);
  }
  WindowDrag& drag = program.drag;
  drag.prevButtons = mouse.buttons;
  drag.prevCursorX = cursorX;
  drag.prevCursorY = cursorY;
  // A change of the set-up counts once the gesture that made it is over.
  if (shell.appState == STATE_WORKING && !program.slotMenu.IsOpen() && !program.mainScreen.GestureUnderWay()) {
    program.setupUndo.TrackChanges();
  }
  return false;
}

bool RenderFunction(Program& program) {
  Engine& engine = *program.shell.engine;
  // A connect loads the record. A picture that draws the record waits: the window keeps its
  // last one until the job is done with it, as it did while the frame itself waited for the
  // controller.
  const bool recordBusy = program.controllerJobs.RecordInFlux() && DrawingShowsTheRecord(program);
  if (!recordBusy && engine.Gfx_BeginScene()) {
    RenderAppState(program);
    engine.Gfx_EndScene();
  }
  if (program.firstSearch == FirstControllerSearch::AfterFirstFrame) program.firstSearch = FirstControllerSearch::Due;
  // Countdowns ask for the next frame as they count (ui/frame_requests.h).
  const bool countdown = TakeNextFrameRequest();
  if (!countdown && NothingMovesByItself(program)) engine.System_AllowIdleWait(kIdleWaitMs);
  return false;
}

void HandleDeviceChange(Program& program, const DeviceChange& change) {
  ShellState& shell = program.shell;
  const bool arrival = change.kind == DeviceChange::Kind::Arrival;
  // A controller plugged in before the first search has its own notice, which takes the
  // search's place: it gets one connect, not two.
  if (arrival) program.firstSearch = FirstControllerSearch::None;
  if (arrival && !shell.controllerConnected) {
    // The connect routine takes the path in capitals; the HID layer compares paths
    // without regard to case.
    std::string path = change.path;
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A firmware update waits for the controller it reset and connects it itself.
    if (program.firmwareUpdate.UnderWay()) {
      program.firmwareUpdate.Arrived(std::move(path));
    } else {
      program.services.connectController(path.c_str());
    }
    // A connect that has already ended (the scenario runner's frames wait for it) brings
    // its screens now.
    (void)TakeControllerJobEnd(program);
  } else if (!arrival && shell.controllerConnected) {
    // Any device-interface removal while connected counts as the controller's.
    program.services.controllerRemoved();
  }
}

const char* ShellErrorLine(int shellResult) {
  switch (shellResult) {
    case 2: return "Open %s - Error ERROR_FILE_NOT_FOUND";
    case 3: return "Open %s - Error ERROR_PATH_NOT_FOUND";
    case 5: return "Open %s - Error SE_ERR_ACCESSDENIED";
    case 8: return "Open %s - Error SE_ERR_OOM";
    case 11: return "Open %s - Error ERROR_BAD_FORMAT";
    case 26: return "Open %s - Error SE_ERR_SHARE";
    case 27: return "Open %s - Error SE_ERR_ASSOCINCOMPLETE";
    case 28: return "Open %s - Error SE_ERR_DDETIMEOUT";
    case 29: return "Open %s - Error SE_ERR_DDEFAIL";
    case 30: return "Open %s - Error SE_ERR_DDEBUSY";
    case 31: return "Open %s - Error SE_ERR_NOASSOC";
    case 32: return "Open %s - Error SE_ERR_DLLNOTFOUND";
    default: return nullptr;
  }
}

}  // namespace torq
