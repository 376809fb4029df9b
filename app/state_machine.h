// The application state machine: which part of the screen takes the pointer in each state,
// the timed fade of the main screen, the waiting states of writes and firmware updates, and
// the per-state drawing (app/state_render.cpp).
//
// The frame function runs Update() once a frame; the render function runs Render() between
// Gfx_BeginScene and Gfx_EndScene.
#pragma once

#include "app/machine_state.h"
#include "app/shell_state.h"
#include "app/state_update.h"

namespace torq {

class ContextMenu;
class ControllerConnection;
class ControllerHoldsSink;
class ControllerJobEnds;
class ControllerJobs;
class EditorHost;
class FirmwareUpdateJob;
class FirmwareUpdater;
class MainScreen;
class TitleBar;
struct LiveConfiguration;

// The parts the state machine reads and changes.
struct StateMachineParts {
  // The frame's pointer, the state and the write's and update's progress.
  ShellState& shell;
  // The record the defaults replace after a firmware update.
  LiveConfiguration& live;
  // What the machine carries between frames; the screens hold parts of it too.
  MachineState& machine;
  // The screens each state hands the pointer to and draws.
  TitleBar& titleBar;
  ContextMenu& slotMenu;
  MainScreen& mainScreen;
  EditorHost& editorHost;
  // The write and the firmware update run on the controller worker; the waiting states
  // take the ends of their jobs.
  ControllerJobs& controllerJobs;
  FirmwareUpdateJob& firmwareUpdate;
  ControllerJobEnds& jobEnds;
  // Whether the controller the update reset has left.
  const FirmwareUpdater& firmware;
  const ControllerConnection& connection;
  // Hears that a write went through.
  ControllerHoldsSink& holds;
};

class StateMachine {
 public:
  explicit StateMachine(StateMachineParts parts) : parts_(parts) {}

  // One frame of the state update; reads shell.mouse. Returns kUpdateQuit to end the
  // program, kUpdatePointerTaken when the screen took the pointer, else kUpdatePointerFree.
  [[nodiscard]] StateUpdate Update();

  // The per-state drawing of one frame.
  void Render();

 private:
  StateUpdate WaitingInput(const MouseSample& mouse);
  void FadeStep(AppState endState);
  void StartWrite();
  void WaitForWriteWorker();
  void BeginFirmwareUpdate();
  void WaitForControllerToLeave();
  void WaitForControllerToReturn();

  StateMachineParts parts_;
};

// The texts the state machine shows.
inline constexpr const char* kUpdatedNotice = "Your controller had been updated to the latest version.\n \n";
inline constexpr const char* kUpdateErrorText =
    "An error occurred when updating your controller\nplease contact customer services to inform them of the "
    "problem\n \n";

}  // namespace torq
