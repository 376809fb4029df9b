// What the window does with input while a file the player chose is read, decoded or written
// on the file worker (Program::fileJobs).
#pragma once

#include "app/state_update.h"

namespace torq {

struct Program;

// True while a file job runs and the screen is one that takes input (the waiting screen,
// the main screen, an editor page). The window keeps drawing it, but keys go unanswered and
// the pointer acts on nothing, so nothing the file's outcome depends on (the page, the
// record) changes under it.
[[nodiscard]] bool InputWaitsForFiles(const Program& program);

// The frame's state update while input waits: the pointer is taken, and a button held now
// acts only after its release once the file is done.
[[nodiscard]] StateUpdate WaitForFiles(Program& program);

}  // namespace torq
