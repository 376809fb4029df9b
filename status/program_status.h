// The program's application states and the flags and numbers the main thread shares with
// the worker threads and the connection.
//
// One ProgramStatus belongs to the program; the workers get a reference for their run and
// never outlive it. Every value is std::atomic: each is one word written whole, and the
// main thread polls them once per frame.
#pragma once

#include <atomic>

namespace torq {

// Application states. 3, 4, 7, 9, 10 and 11 are never entered but keep their numbers. The
// state is changed through the state machine's requests (app/state_machine.h); the names
// are brought into the namespace so that a state reads as its own name.
enum class AppState : int {
  STATE_WAITING = 0,
  STATE_CONTROLLER_TWEEN_IN = 1,
  STATE_CONTROLLER_TWEEN_OUT = 2,
  STATE_TRANS_TWEEN_PALETTE_IN = 3,
  STATE_TRANS_TWEEN_PALETTE_OUT = 4,
  STATE_WORKING = 5,
  STATE_EDITING_APP = 6,
  STATE_PRESETS = 7,
  STATE_WRITING_FLASH = 8,
  STATE_LOADING_MACROS = 9,
  STATE_FLASH_READ_START = 10,
  STATE_FLASH_READ_WAIT = 11,
  STATE_FLASH_WRITE_START = 12,
  STATE_FLASH_WRITE_WAIT = 13,
  STATE_FIRMWARE_INITIALISE = 14,
  STATE_FIRMWARE_UPDATE = 15,
  STATE_FIRMWARE_FINAL_NOTIFICATION = 16,
  STATE_UPDATE_ERROR = 17,
};
using enum AppState;
inline constexpr int MAX_APP_STATES = 18;

// The state's number, as the log and the scenario transcripts show it.
[[nodiscard]] constexpr int StateNumber(AppState state) { return static_cast<int>(state); }

// How the update worker's last run stands; the worker stores its end once, as its last act.
enum class WriteOutcome {
  None,     // no write has run
  Running,  // the worker is writing
  Written,  // the last write succeeded
  Failed,   // the last write failed: its box was shown and the program ends
};

struct ProgramStatus {
  std::atomic<bool> updateAvailable{false};
  std::atomic<bool> firmwareOutOfDate{false};
  std::atomic<bool> syncWriteRequested{false};
  std::atomic<bool> quitRequested{false};
  std::atomic<bool> controllerConnected{false};
  std::atomic<int> controllerFirmware{0};
  std::atomic<bool> alreadyUpgraded{false};
  std::atomic<bool> autoUpdate{false};
  std::atomic<WriteOutcome> writeOutcome{WriteOutcome::None};
  std::atomic<bool> firmwareBusy{false};
  // Set by a firmware update that failed (its text stays on screen); cleared when an update
  // starts and when a controller is connected after it.
  std::atomic<bool> firmwareFailed{false};
  std::atomic<bool> showUpdatedNotice{false};
  std::atomic<AppState> appState{STATE_WAITING};
  std::atomic<AppState> savedState{STATE_WAITING};

  // The progress panel. The texts point at strings that live for the whole run
  // (literals); nullptr is "none", "" is the empty text.
  std::atomic<int> progressPercent{0};
  std::atomic<const char*> progressStep{nullptr};
  std::atomic<const char*> progressHeading{nullptr};
};

[[nodiscard]] inline bool WriteRunning(const ProgramStatus& status) {
  return status.writeOutcome == WriteOutcome::Running;
}
// A failed write ends the program at the next frame.
[[nodiscard]] inline bool WriteFailed(const ProgramStatus& status) {
  return status.writeOutcome == WriteOutcome::Failed;
}

}  // namespace torq
