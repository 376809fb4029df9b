// A picture button: a rest picture, a pressed picture, and a hover picture drawn over the
// rest picture while the pointer is on it. A click is a press and a release both on the
// button; sliding off while held cancels it, sliding back on while held arms it again.
#pragma once

#include <cstdint>

#include "ui/ui_base.h"
#include "ui/ui_sprite.h"

namespace torq {

class UIButton : public UIBase {
 public:
  UIButton(std::int32_t buttonId, std::int32_t normalRect, std::int32_t downRect, std::int32_t hoverRect,
           std::int32_t px, std::int32_t py);

  bool HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) override;
  void Render() override;
  void SetState(bool enable, bool show) override;

  bool pressed = false;
  UISprite normal;
  UISprite down;
  UISprite hover;

 private:
  void Release();
};

}  // namespace torq
