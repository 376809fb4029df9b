// Behaviour counted in frames (a help text that shows after the pointer rested on a row for
// a while) asks for the next frame on time, so that the window's loop does not sleep until
// the next input while it counts. Main thread only.
#pragma once

namespace torq {

// Called by a countdown in each frame in which it still counts.
void RequestNextFrame();
// True when a frame asked since the last call; clears the request.
[[nodiscard]] bool TakeNextFrameRequest();

}  // namespace torq
