/*
 * Keeps a yes/no state and shows it through four pictures, one visible at a time. A press only
 * previews the on picture, and the release flips the state; leaving the area puts back the picture
 * that matches the state.
 */
#include "ui/ui_check.h"

namespace torq {

// An onHoverRect of -1 means there is no separate picture, so the off hover picture serves both
// states.
UICheck::UICheck(const UIAtlas* atlas, std::int32_t checkId, std::int32_t offRect, std::int32_t onRect,
                 std::int32_t offHoverRect, std::int32_t onHoverRect, std::int32_t px, std::int32_t py)
    : off(atlas, offRect, px, py),
      on(atlas, onRect, px, py),
      offHover(atlas, offHoverRect, px, py),
      onHover(atlas, onHoverRect == -1 ? offHoverRect : onHoverRect, px, py) {
  kind = UI_KIND_CHECK;
  id = checkId;
  x = px;
  y = py;
  width = off.width;
  height = off.height;
  on.Hide();
  offHover.Hide();
  onHover.Hide();
}

void UICheck::ShowRestLook() {
  offHover.Hide();
  onHover.Hide();
  if (checked) {
    on.Show();
    off.Hide();
  } else {
    off.Show();
    on.Hide();
  }
}

// Setting the state from code does not run the callback. While hidden, only the state is recorded,
// and SetState shows it later.
void UICheck::SetChecked(bool state) {
  checked = state;
  if (visible) ShowRestLook();
}

bool UICheck::HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) {
  if (!Active()) return false;
  // Moving off undoes a press preview; the state itself has not changed yet.
  if (!off.Contains(px, py)) {
    ShowRestLook();
    return false;
  }
  switch (event) {
    case UI_EVENT_PRESS:
      on.Show();
      off.Hide();
      offHover.Hide();
      onHover.Hide();
      return true;
    case UI_EVENT_MOVE:
      off.Hide();
      on.Hide();
      if (checked) {
        onHover.Show();
        offHover.Hide();
      } else {
        offHover.Show();
        onHover.Hide();
      }
      return false;
    case UI_EVENT_RELEASE:
      // The state flips before the callback runs, so the callback reads the new value.
      SetChecked(!checked);
      if (callback) callback(this, UI_EVENT_RELEASE, userData);
      return true;
    default: return false;
  }
}

void UICheck::Render(const UIDrawContext& context) {
  off.Draw(context);
  on.Draw(context);
  offHover.Draw(context);
  onHover.Draw(context);
}

void UICheck::SetState(bool enable, bool show) {
  UIBase::SetState(enable, show);
  if (!show) {
    off.Hide();
    on.Hide();
    offHover.Hide();
    onHover.Hide();
    return;
  }
  const float alpha = enable ? 1.0f : 0.5f;
  // All four pictures get the same opacity, since any of them may be shown next.
  off.alpha = on.alpha = offHover.alpha = onHover.alpha = alpha;
  ShowRestLook();
}

}  // namespace torq
