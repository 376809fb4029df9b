#include "ui/ui_slider.h"

#include <algorithm>

#include "ui/ui_panel.h"

namespace torq {

UISlider::UISlider(const UIAtlas* atlas, std::int32_t sliderId, std::int32_t trackRect, std::int32_t thumbRect,
                   std::int32_t maximum, std::int32_t px, std::int32_t py, UIPanel* owner)
    : track(atlas, trackRect, px, py), thumb(atlas, thumbRect, px, py, ALIGN_CENTRE_X), parent(owner) {
  kind = UI_KIND_SLIDER;
  id = sliderId;
  x = px;
  y = py;
  width = track.width;
  height = track.height;
  trackLength = track.width;
  maxValue = maximum;
  if (trackLength > 0) {
    ratio = static_cast<float>(static_cast<double>(maxValue) / static_cast<double>(trackLength));
  }
}

void UISlider::PlaceThumb() { thumb.SetPosition(x + position, y); }

void UISlider::SetValue(std::int32_t v) {
  v = std::clamp(v, 0, std::max(maxValue, 0));
  value = v;
  const double exact = ratio > 0.0f ? static_cast<double>(v) / static_cast<double>(ratio) : 0.0;
  position = std::min(static_cast<std::int32_t>(std::min(exact, static_cast<double>(trackLength))), trackLength);
  PlaceThumb();
}

bool UISlider::HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) {
  if (!Active()) return false;
  if (!dragging) {
    // Only a grab of the thumb starts a drag; a press on the bare track does nothing.
    if (event == UI_EVENT_PRESS && thumb.Contains(px, py)) {
      if (parent != nullptr) parent->capture = this;
      dragging = true;
    }
    if (!dragging) return false;
  }
  const std::int32_t p = std::clamp(px - x, 0, std::max(trackLength, 0));
  position = p;
  value = std::min(static_cast<std::int32_t>(static_cast<double>(p) * static_cast<double>(ratio)), maxValue);
  PlaceThumb();
  // Any release ends the drag, also one that arrives with a wheel flag added: otherwise
  // the thumb would go on following a pointer whose button is up.
  if ((event & UI_EVENT_KIND_MASK) == UI_EVENT_RELEASE) {
    if (parent != nullptr && parent->capture == this) parent->capture = nullptr;
    dragging = false;
  }
  return true;
}

void UISlider::Render(const UIDrawContext& context) {
  track.Draw(context);
  thumb.Draw(context);
}

void UISlider::SetState(bool enable, bool show) {
  UIBase::SetState(enable, show);
  if (!show) {
    track.Hide();
    thumb.Hide();
    return;
  }
  const float alpha = enable ? 1.0f : 0.5f;
  track.alpha = thumb.alpha = alpha;
  track.Show();
  thumb.Show();
}

}  // namespace torq
