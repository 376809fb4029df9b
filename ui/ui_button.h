// A picture button: a rest picture, a pressed picture, and a hover picture drawn over the
// rest picture while the pointer is on it. A click is a press and a release both on the
// button; sliding off while held cancels it, sliding back on while held arms it again.
#pragma once

#include <cstdint>
#include <span>

#include "ui/ui_base.h"
#include "ui/ui_sprite.h"

namespace torq {

class UIPanel;

class UIButton : public UIBase {
 public:
  UIButton(const UIAtlas* atlas, std::int32_t buttonId, std::int32_t normalRect, std::int32_t downRect,
           std::int32_t hoverRect, std::int32_t px, std::int32_t py);

  bool HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) override;
  void Render(const UIDrawContext& context) override;
  void SetState(bool enable, bool show) override;

  bool pressed = false;
  UISprite normal;
  UISprite down;
  UISprite hover;

 private:
  void Release();
};

// One row of a table of buttons: the id, the rest, pressed and hover pictures, and the
// top-left corner.
struct UIButtonLayout {
  std::int32_t id, normal, down, hover, x, y;
};

// Adds one button per row to `panel`, in table order, each calling `callback` with
// userData 0.
void AddButtons(UIPanel& panel, std::span<const UIButtonLayout> layouts, const UICallback& callback);

}  // namespace torq
