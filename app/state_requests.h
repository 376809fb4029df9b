// How a screen asks the state machine for a transition (app/state_machine.h StateRequest)
// without holding the state itself.
#pragma once

#include "app/shell_state.h"
#include "app/state_machine.h"

namespace torq {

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
