#include "ui/ui_panel.h"

#include "ui/draw.h"

namespace torq {

UIPanel::UIPanel(const UIAtlas* atlas, std::int32_t px, std::int32_t py) : atlas_(atlas) {
  kind = UI_KIND_PANEL;
  x = px;
  y = py;
}

UIPanel::~UIPanel() {
  capture = nullptr;
  // Delete the children head first, one at a time.
  while (firstChild) firstChild = std::move(firstChild->next);
}

UIBase* UIPanel::AddChild(std::unique_ptr<UIBase> widget) {
  if (!widget) return nullptr;
  widget->next = std::move(firstChild);
  firstChild = std::move(widget);
  return firstChild.get();
}

bool UIPanel::Deliver(UIBase* child, std::int32_t event, std::int32_t px, std::int32_t py) {
  if (child->kind == UI_KIND_PANEL) return static_cast<UIPanel*>(child)->DispatchInput(event, px, py);
  return child->HandleInput(event, px, py);
}

bool UIPanel::DispatchInput(std::int32_t event, std::int32_t px, std::int32_t py) {
  if (capture != nullptr && Deliver(capture, event, px, py)) return true;
  // A capturing child that declined is offered the event again in its list position.
  for (UIBase* child = firstChild.get(); child != nullptr; child = child->next.get()) {
    if (Deliver(child, event, px, py)) return true;
  }
  return false;
}

void UIPanel::RenderChildren(std::int32_t alpha) {
  RenderChildren(UIDrawContext{atlas_, static_cast<float>(alpha) / 255.0f});
}

// A nested panel draws with the context of the panel it is in: panels made with Add share
// their parent's atlas.
void UIPanel::RenderChildren(const UIDrawContext& context) {
  for (UIBase* child = firstChild.get(); child != nullptr; child = child->next.get()) {
    if (child->kind == UI_KIND_PANEL) {
      static_cast<UIPanel*>(child)->RenderChildren(context);
    } else {
      child->Render(context);
    }
  }
}

void UIPanel::SetState(bool enable, bool show) {
  for (UIBase* child = firstChild.get(); child != nullptr; child = child->next.get()) child->SetState(enable, show);
}

}  // namespace torq
