// The last words to the controller when the program ends: input reports off, its queue
// emptied, and a reset so that it starts afresh with what was written.
#pragma once

namespace torq {

// Does nothing when no controller is open.
void CloseControllerAtExit();

}  // namespace torq
