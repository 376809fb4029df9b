// What the window's loop asks of the program's other parts between its own steps: the
// set-up history, the write journal and the file worker's wait. The loop reports through
// these small interfaces so that it stays below the program that wires those parts together.
#pragma once

#include "app/state_update.h"

namespace torq {

// A read or a write has just ended well: the controller holds the live set-up now.
class ControllerHoldsSink {
 public:
  virtual void ControllerHoldsSetup() = 0;

 protected:
  ~ControllerHoldsSink() = default;
};

// The frame function's steps that belong to other parts of the program.
class FrameSteps {
 public:
  // Offers back a write journal noted at the last connect, once the window rests.
  virtual void AskPendingJournalRestore() = 0;
  // A file the player chose is being read or written and the screen takes input.
  [[nodiscard]] virtual bool InputWaitsForFiles() = 0;
  // The frame's state update while input waits for the file worker.
  [[nodiscard]] virtual StateUpdate WaitForFiles() = 0;
  // On the main screen with nothing open: a changed set-up becomes an undo step.
  virtual void TrackSetupChanges() = 0;

 protected:
  ~FrameSteps() = default;
};

}  // namespace torq
