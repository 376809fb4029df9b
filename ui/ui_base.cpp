#include "ui/ui_base.h"

namespace torq {

UIBase::~UIBase() {
  // Unlink the rest of the sibling chain one by one so a long list does not recurse.
  std::unique_ptr<UIBase> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

bool UIBase::HandleInput(std::int32_t, std::int32_t, std::int32_t) { return false; }

void UIBase::Render(const UIDrawContext& /*context*/) {}

void UIBase::SetState(bool enable, bool show) {
  enabled = enable;
  visible = show;
}

}  // namespace torq
