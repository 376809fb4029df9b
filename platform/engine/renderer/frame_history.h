// Whether a finished scene has to be rasterised and presented, or leaves the picture
// exactly as it is.
//
// A scene whose commands equal the last one's may still change the picture: nothing clears
// the screen between frames, so a half-transparent layer drawn again over itself darkens
// on every frame. The rule is therefore exact rather than hopeful: a repeated scene is
// drawn and the picture compared with the one before it; once drawing it again changed no
// pixel, the picture is a fixed point of that scene and every further repeat is skipped.
#pragma once

#include <vector>

#include "platform/engine/renderer/draw_list.h"

namespace torq {

enum class SceneAction {
  kSkip,             // same commands over a settled picture: the picture would not change
  kDraw,             // new commands: rasterise and present
  kDrawAndCompare,   // repeated commands, picture not known to be settled: rasterise, compare
};

class FrameHistory {
 public:
  [[nodiscard]] SceneAction Decide(const std::vector<DrawCommand>& scene) const;
  // The scene was rasterised; `settled` when the picture came out unchanged by it.
  void Remember(std::vector<DrawCommand>& scene, bool settled);
  // The picture changed outside a recorded scene (or the canvas was made afresh).
  void Forget();

 private:
  std::vector<DrawCommand> last_;
  bool known_ = false;
  bool settled_ = false;
};

}  // namespace torq
