// A two-state picture check box. It looks checked while held and toggles on the release.
#pragma once

#include <cstdint>

#include "ui/ui_base.h"
#include "ui/ui_sprite.h"

namespace torq {

class UICheck : public UIBase {
 public:
  // An onHoverRect of -1 uses the offHoverRect picture for both states.
  UICheck(const UIAtlas* atlas, std::int32_t checkId, std::int32_t offRect, std::int32_t onRect,
          std::int32_t offHoverRect, std::int32_t onHoverRect, std::int32_t px, std::int32_t py);

  // Shows a stored setting; does not call the callback.
  void SetChecked(bool state);

  bool HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) override;
  void Render(const UIDrawContext& context) override;
  void SetState(bool enable, bool show) override;

  bool checked = false;
  UISprite off;
  UISprite on;
  UISprite offHover;
  UISprite onHover;

 private:
  void ShowRestLook();
};

}  // namespace torq
