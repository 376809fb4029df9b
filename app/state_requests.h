// How a screen asks the state machine for a transition without holding the state itself.
#pragma once

#include "app/shell_state.h"

namespace torq {

// What the screens, the frame function and the connection ask of the state machine. The
// state is changed here and by the machine's own update, nowhere else.
enum class StateRequest {
  ShowConnectPanel,       // the main screen was built: wait for a controller
  FadeIn,                 // a controller was opened
  FadeOut,                // the controller left
  OpenPage,               // a slot's editor page opens
  ClosePage,              // the page was confirmed or cancelled (or never opened)
  Write,                  // write the pending changes with the full update
  RecordOnlyWrite,        // write the record alone, in the next frame
  RecordOnlyWriteDone,    // that write succeeded
  FirmwareUpdate,         // the player agreed to update the firmware
  FirmwareWorkerStarted,  // a connect started the update on a controller back in its boot program
};

// Carries out request on shell's state (and the state a write returns to).
void RequestState(ShellState& shell, StateRequest request);

class StateRequests {
 public:
  virtual void Request(StateRequest request) = 0;

 protected:
  ~StateRequests() = default;
};

// Carries each request out on the shell's state, as RequestState does.
class ShellStateRequests final : public StateRequests {
 public:
  explicit ShellStateRequests(ShellState& shell) : shell_(shell) {}
  void Request(StateRequest request) override { RequestState(shell_, request); }

 private:
  ShellState& shell_;
};

}  // namespace torq
