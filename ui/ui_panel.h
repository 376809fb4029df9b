// A container of widgets: it hands each frame's event to its children, draws them, and
// deletes them when it is deleted.
//
// AddChild puts a widget at the head of the list, so the most recently added widget gets
// input first and is drawn first (underneath); the first-added widget is drawn on top.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "ui/ui_base.h"

namespace torq {

class UIPanel : public UIBase {
 public:
  UIPanel(std::int32_t px, std::int32_t py);
  ~UIPanel() override;

  // Takes ownership and returns the widget for the caller to keep as a plain pointer,
  // valid while the panel lives.
  UIBase* AddChild(std::unique_ptr<UIBase> widget);

  // Constructs a widget in place and adds it.
  template <class Widget, class... Args>
  Widget* Add(Args&&... args) {
    auto widget = std::make_unique<Widget>(std::forward<Args>(args)...);
    Widget* raw = widget.get();
    AddChild(std::move(widget));
    return raw;
  }

  // Hands the event to the capturing child first, then to each child in list order until
  // one takes it. True when a widget took it.
  bool DispatchInput(std::int32_t event, std::int32_t px, std::int32_t py);

  // Sets uiAlphaFactor to alpha / 255 and draws every child in list order.
  void RenderChildren(std::int32_t alpha);

  // Passes the flags on to every child; the panel's own flags are not used.
  void SetState(bool enable, bool show) override;

  [[nodiscard]] UIBase* FirstChild() const { return firstChild.get(); }

  std::unique_ptr<UIBase> firstChild;
  // The child that gets every event first while it is being dragged; that child sets and
  // clears it.
  UIBase* capture = nullptr;

 private:
  static bool Deliver(UIBase* child, std::int32_t event, std::int32_t px, std::int32_t py);
};

}  // namespace torq
