// The two functions the engine calls: the frame function (controller arrivals and removals,
// prompts, pointer sampling, the state update, dragging the window) and the render function.
#pragma once

#include <optional>

#include "app/controller_job_ends.h"
#include "app/shell_state.h"
#include "controller/confirmation_texts.h"

namespace torq {

class ContextMenu;
class ControllerJobs;
class DeviceChangeHandler;
class EditorHost;
class FileWorker;
class FrameSteps;
class IdleDecision;
class MainScreen;
class StateMachine;
class TitleBar;
class WindowDrag;
class WindowRest;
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
  // When the newer-version prompt may be asked.
  const WindowRest& windowRest;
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
  [[nodiscard]] bool AskForNewerVersion();
  [[nodiscard]] std::optional<bool> HeldByJob(JobFrame job);
  [[nodiscard]] bool DrawingShowsTheRecord() const;

  FrameLoopParts parts_;
  // The last key pressed while the frame waited for a controller job; the first frame after
  // it takes the key, as a frame held up by the controller used to.
  int keyDuringControllerJob_ = 0;
};

// The line logged when opening the download page failed with this shell result, or nullptr
// when the result logs nothing. The line has one %s for the address.
[[nodiscard]] const char* ShellErrorLine(int shellResult);

inline constexpr const char* kNewerVersionQuestion =
    "A newer version of this software is available online\n \nWould you like to download it now?\n \n";
inline constexpr const char* kMustUpgradeApp =
    "You must upgrade to the latest version of the app to ensure you have\nthe latest firmware upgrades for your "
    "controller.";
inline constexpr const char* kMustUpgradeFirmware =
    "You must upgrade to the latest version of the firmware for your\ncontroller to be able to use this software\n \n";

}  // namespace torq
