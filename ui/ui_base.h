// The root of the widget classes. A widget belongs to the panel it was added to and is
// linked to its siblings through `next`, which owns the sibling after it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/ui_draw_context.h"
#include "ui/ui_events.h"

namespace torq {

class UIBase;

// Called as callback(widget, UI_EVENT_RELEASE, userData) when a widget is activated.
using UICallback = std::function<void(UIBase* widget, std::int32_t event, std::int32_t userData)>;

class UIBase {
 public:
  UIBase() = default;
  virtual ~UIBase();
  UIBase(const UIBase&) = delete;
  UIBase& operator=(const UIBase&) = delete;

  // One event code with the pointer position; true when the widget took the event, which
  // stops the panel's dispatch. The base takes nothing.
  virtual bool HandleInput(std::int32_t event, std::int32_t px, std::int32_t py);
  virtual void Render(const UIDrawContext& context);
  virtual void SetState(bool enable, bool show);

  std::int32_t kind = UI_KIND_BASE;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t id = -1;
  bool enabled = true;
  bool visible = true;
  std::int32_t userData = 0;
  UICallback callback;
  std::unique_ptr<UIBase> next;  // the sibling after this one in the parent's list

 protected:
  // Whether this widget reacts to events at all.
  [[nodiscard]] bool Active() const { return visible && enabled; }
};

}  // namespace torq
