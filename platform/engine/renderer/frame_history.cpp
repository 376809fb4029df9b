#include "platform/engine/renderer/frame_history.h"

#include <utility>

namespace torq {

SceneAction FrameHistory::Decide(const std::vector<DrawCommand>& scene) const {
  if (!known_ || !SameCommands(scene, last_)) return SceneAction::kDraw;
  return settled_ ? SceneAction::kSkip : SceneAction::kDrawAndCompare;
}

void FrameHistory::Remember(std::vector<DrawCommand>& scene, bool settled) {
  // The scene's storage is swapped rather than copied so that neither list reallocates
  // from frame to frame.
  std::swap(last_, scene);
  known_ = true;
  settled_ = settled;
}

void FrameHistory::Forget() {
  known_ = false;
  settled_ = false;
}

}  // namespace torq
