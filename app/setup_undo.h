// The program's side of the set-up history (app/setup_history.h): which set-up is live,
// when a change counts as one step, and what undoing it does to the change flags.
#pragma once

#include "app/setup_history.h"

namespace torq {

struct ComboState;

class SetupUndo {
 public:
  // The live set-up the steps are taken of and put back into; it outlives the object.
  SetupUndo(LiveConfiguration& live, ComboState& combos, CustomImageBuffer& customImage)
      : live_(live), combos_(combos), customImage_(customImage) {}
  SetupUndo(const SetupUndo&) = delete;
  SetupUndo& operator=(const SetupUndo&) = delete;

  [[nodiscard]] SetupSnapshot CurrentSetup() const;

  // Run once a frame on the main screen with no menu, page or drag open: a set-up that
  // changed since the last look becomes a step (a drop, a mode, a colour, a reset, a
  // confirmed page, a loaded profile).
  void TrackChanges();

  // The controller holds the live set-up now: it was just read or written.
  void NoteControllerHolds();

  // Ctrl+Z and Ctrl+Shift+Z: the step before or after becomes live. Back at what the
  // controller holds, nothing counts as changed; anywhere else everything is written again.
  // False when there is no step to go to.
  bool Undo();
  bool Redo();

 private:
  void MakeLive(const SetupSnapshot& step);

  LiveConfiguration& live_;
  ComboState& combos_;
  CustomImageBuffer& customImage_;
  // Undo and redo of the set-up; it lives as long as the program.
  SetupHistory history_;
};

}  // namespace torq
