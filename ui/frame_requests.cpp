#include "ui/frame_requests.h"

namespace torq {
namespace {
// Touched by the main thread only (the frame and render functions).
bool nextFrameRequested = false;
}  // namespace

void RequestNextFrame() { nextFrameRequested = true; }

bool TakeNextFrameRequest() {
  const bool requested = nextFrameRequested;
  nextFrameRequested = false;
  return requested;
}

}  // namespace torq
