/*
 * Shows a button by switching three pictures stacked at one position. HandleInput keeps the
 * pressed flag and the visible pictures in step, and Release brings both back to rest after a
 * click or when the pointer leaves. SetState rebuilds the look from the same flag.
 */
#include "ui/ui_button.h"

#include "ui/ui_panel.h"

namespace torq {

UIButton::UIButton(const UIAtlas* atlas, std::int32_t buttonId, std::int32_t normalRect, std::int32_t downRect,
                   std::int32_t hoverRect, std::int32_t px, std::int32_t py)
    : normal(atlas, normalRect, px, py), down(atlas, downRect, px, py), hover(atlas, hoverRect, px, py) {
  kind = UI_KIND_BUTTON;
  id = buttonId;
  x = px;
  y = py;
  width = normal.width;
  height = normal.height;
  down.Hide();
  hover.Hide();
}

void UIButton::Release() {
  if (pressed) {
    normal.Show();
    down.Hide();
  }
  hover.Hide();
  pressed = false;
}

bool UIButton::HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) {
  if (!Active()) return false;
  // The rest picture defines the clickable area even while the pressed one replaces it. An event
  // outside drops the press and stays available to other widgets.
  if (!normal.Contains(px, py)) {
    Release();
    return false;
  }
  switch (event) {
    case UI_EVENT_PRESS:
      if (!pressed) {
        normal.Hide();
        down.Show();
      }
      hover.Hide();
      pressed = true;
      return true;
    // Returning false lets the panel offer the move to other widgets too, so they can drop their
    // own hover look.
    case UI_EVENT_MOVE: hover.Show(); return false;
    case UI_EVENT_RELEASE:
      // Without an earlier press the release is taken but nothing is called. The button is used
      // again after the callback, so the callback must not destroy it.
      if (pressed && callback) callback(this, UI_EVENT_RELEASE, userData);
      Release();
      return true;
    default: return false;
  }
}

void UIButton::Render(const UIDrawContext& context) {
  normal.Draw(context);
  down.Draw(context);
  hover.Draw(context);
}

void UIButton::SetState(bool enable, bool show) {
  UIBase::SetState(enable, show);
  if (!show) {
    normal.Hide();
    down.Hide();
    hover.Hide();
    return;
  }
  const float alpha = enable ? 1.0f : 0.5f;
  normal.alpha = down.alpha = hover.alpha = alpha;
  hover.Hide();
  // The flag survives a state change, so a held button keeps its pressed look.
  if (pressed) {
    normal.Hide();
    down.Show();
  } else {
    normal.Show();
    down.Hide();
  }
}

void AddButtons(UIPanel& panel, std::span<const UIButtonLayout> layouts, const UICallback& callback) {
  for (const UIButtonLayout& layout : layouts) {
    auto* button = panel.Add<UIButton>(layout.id, layout.normal, layout.down, layout.hover, layout.x, layout.y);
    // Each button gets its own copy of the callback.
    button->callback = callback;
    button->userData = 0;
  }
}

}  // namespace torq
