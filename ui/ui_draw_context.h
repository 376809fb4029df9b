// What a widget draws with: the atlas its pictures come from and the opacity of the panel
// being drawn, which multiplies every picture's own. A panel makes one for each drawing of
// its children; nothing of it outlives that drawing.
#pragma once

namespace torq {

class UIAtlas;

struct UIDrawContext {
  const UIAtlas* atlas = nullptr;  // nothing is drawn without one
  float alphaFactor = 1.0f;
};

}  // namespace torq
