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

class UIAtlas;

class UIPanel : public UIBase {
 public:
  // Its widgets take their pictures from atlas (nullptr: they have none).
  UIPanel(const UIAtlas* atlas, std::int32_t px, std::int32_t py);
  ~UIPanel() override;

  // Takes ownership and returns the widget for the caller to keep as a plain pointer,
  // valid while the panel lives.
  UIBase* AddChild(std::unique_ptr<UIBase> widget);

  // Constructs a widget in place, on this panel's atlas, and adds it.
  template <class Widget, class... Args>
  Widget* Add(Args&&... args) {
    auto widget = std::make_unique<Widget>(atlas_, std::forward<Args>(args)...);
    Widget* raw = widget.get();
    AddChild(std::move(widget));
    return raw;
  }

  // Hands the event to the capturing child first, then to each child in list order until
  // one takes it. True when a widget took it.
  bool DispatchInput(std::int32_t event, std::int32_t px, std::int32_t py);

  // Draws every child in list order, each picture's opacity multiplied by alpha / 255.
  void RenderChildren(std::int32_t alpha);

  [[nodiscard]] const UIAtlas* Atlas() const { return atlas_; }

  // Passes the flags on to every child; the panel's own flags are not used.
  void SetState(bool enable, bool show) override;

  [[nodiscard]] UIBase* FirstChild() const { return firstChild.get(); }

  std::unique_ptr<UIBase> firstChild;
  // The child that gets every event first while it is being dragged; that child sets and
  // clears it.
  UIBase* capture = nullptr;

 private:
  void RenderChildren(const UIDrawContext& context);
  static bool Deliver(UIBase* child, std::int32_t event, std::int32_t px, std::int32_t py);

  const UIAtlas* atlas_;
};

}  // namespace torq
