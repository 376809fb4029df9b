// The two functions the engine calls: the frame function (controller arrivals and removals,
// prompts, pointer sampling, the state update, dragging the window) and the render function.
#pragma once

#include <optional>

#include "app/controller_job_ends.h"
#include "app/shell_state.h"

namespace torq {

class ContextMenu;
class ControllerJobs;
class DeviceChangeHandler;
class EditorHost;
class FileWorker;
class FramePrompts;
class FrameSteps;
class IdleDecision;
class MainScreen;
class StateMachine;
class TitleBar;
class WindowDrag;
enum class FirstControllerSearch;
struct ProgramServices;

// The pointer of this frame: all zero when it is outside the window.
[[nodiscard]] MouseSample SampleMouse(Engine& engine);

// The parts the frame and render functions read and change.
struct FrameLoopParts {
  // The engine, the dialogs, the prompts' flags and the frame's pointer.
  ShellState& shell;
  // The state update and drawing.
  StateMachine& stateMachine;
  // The screens a key goes to; the title bar asks whether to end.
  TitleBar& titleBar;
  ContextMenu& slotMenu;
  EditorHost& editorHost;
  MainScreen& mainScreen;
  // The controller worker's jobs, their ends and the device changes that start connects.
  ControllerJobs& controllerJobs;
  ControllerJobEnds& jobEnds;
  DeviceChangeHandler& deviceChanges;
  FirstControllerSearch& firstSearch;
  // The file worker hands its results over at the start of a frame.
  FileWorker& fileJobs;
  // Whether the window may wait for input after the drawing.
  const IdleDecision& idle;
  // Dragging the window by its top band.
  WindowDrag& drag;
  // The newer-version and firmware questions.
  FramePrompts& prompts;
  // The settings document's arrival.
  ProgramServices& services;
  // The journal, the file wait and the set-up history.
  FrameSteps& steps;
};

class FrameLoop {
 public:
  explicit FrameLoop(FrameLoopParts parts) : parts_(parts) {}

  // One frame; true ends the program.
  [[nodiscard]] bool Frame();
  // One frame's drawing; always false. After it, when nothing on the screen moves by itself
  // (a resting state: the waiting screen, the main screen or an editor page; no worker,
  // fade, prompt, first search, tooltip or list-help countdown, no button held), it lets the
  // window wait for the next input instead of running the next frame on time
  // (Engine::System_AllowIdleWait, at most 500 ms).
  bool Render();

 private:
  [[nodiscard]] std::optional<bool> HeldByJob(JobFrame job);
  [[nodiscard]] bool DrawingShowsTheRecord() const;

  FrameLoopParts parts_;
  // The last key pressed while the frame waited for a controller job; the first frame after
  // it takes the key, as a frame held up by the controller used to.
  int keyDuringControllerJob_ = 0;
};

}  // namespace torq
