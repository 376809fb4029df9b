// A horizontal slider: a track and a thumb dragged along it. The value is derived from
// the thumb's pixel position through a ratio stored at 32-bit float precision, so with
// some lengths the largest value is only reached by SetValue, not by dragging.
// The owning screen reads `value` directly; the slider has no callback.
#pragma once

#include <cstdint>

#include "ui/ui_base.h"
#include "ui/ui_sprite.h"

namespace torq {

class UIPanel;

class UISlider : public UIBase {
 public:
  // `owner` is the panel whose capture the slider holds while the thumb is dragged.
  UISlider(const UIAtlas* atlas, std::int32_t sliderId, std::int32_t trackRect, std::int32_t thumbRect,
           std::int32_t maximum, std::int32_t px, std::int32_t py, UIPanel* owner);

  // Puts the thumb where value v (at most maxValue, at least 0) lies on the track.
  void SetValue(std::int32_t v);

  bool HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) override;
  void Render(const UIDrawContext& context) override;
  void SetState(bool enable, bool show) override;

  UISprite track;
  UISprite thumb;
  UIPanel* parent = nullptr;
  std::int32_t trackLength = 0;
  std::int32_t maxValue = 0;
  std::int32_t position = 0;
  std::int32_t value = 0;
  bool dragging = false;
  float ratio = 0.0f;  // maxValue / trackLength at float precision

 private:
  void PlaceThumb();
};

}  // namespace torq
