// Whether the window may wait for the next input after a frame instead of running the next
// one on time: nothing on the screen moves by itself and no frame has anything due.
#pragma once

namespace torq {

class ControllerJobs;
class FileWorker;
class FirmwareUpdater;
class MainScreen;
class SettingsFetch;
enum class FirstControllerSearch;
struct MachineState;
struct ShellState;

// The parts whose motion keeps the frames coming.
struct IdleParts {
  // The state, the prompts' flags, the write and the frame's pointer.
  const ShellState& shell;
  // The fade's tween.
  const MachineState& machine;
  // The tooltip's countdown.
  const MainScreen& mainScreen;
  const FirstControllerSearch& firstSearch;
  // The workers whose ends the frames wait for.
  const FirmwareUpdater& firmware;
  const SettingsFetch& settingsFetch;
  const ControllerJobs& controllerJobs;
  const FileWorker& fileJobs;
};

class IdleDecision {
 public:
  explicit IdleDecision(IdleParts parts) : parts_(parts) {}

  // A resting state (the waiting screen, the main screen, an editor page) with no worker,
  // fade, prompt, first search or tooltip countdown, and no button held (a press, a drag and
  // held buttons act every frame).
  [[nodiscard]] bool NothingMovesByItself() const;

 private:
  // A worker whose end the frames wait for: a write, a firmware update, the settings fetch,
  // a file being read or written.
  [[nodiscard]] bool WorkerRunning() const;

  IdleParts parts_;
};

}  // namespace torq
