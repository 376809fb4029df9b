// The program's side of the set-up history (app/setup_history.h): which set-up is live,
// when a change counts as one step, and what undoing it does to the change flags.
#pragma once

#include "app/setup_history.h"

namespace torq {

struct Program;

[[nodiscard]] SetupSnapshot CurrentSetup(const Program& program);

// Run once a frame on the main screen with no menu, page or drag open: a set-up that
// changed since the last look becomes a step (a drop, a mode, a colour, a reset, a
// confirmed page, a loaded profile).
void TrackSetupChanges(Program& program);

// The controller holds the live set-up now: it was just read or written.
void NoteControllerHolds(Program& program);

// Ctrl+Z and Ctrl+Shift+Z: the step before or after becomes live. Back at what the
// controller holds, nothing counts as changed; anywhere else everything is written again.
// False when there is no step to go to.
bool UndoSetupChange(Program& program);
bool RedoSetupChange(Program& program);

}  // namespace torq
