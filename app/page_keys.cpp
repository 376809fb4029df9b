// An editor page by keyboard: Tab walks its controls top to bottom and left to right, the
// arrows move the focused slider by one step or the focused list by one row, Space acts on
// the focused control, Return presses the focused button or else confirms the page, and
// Escape cancels it.
#include <algorithm>
#include <vector>

#include "app/editor_pages.h"
#include "app/focus_ring.h"
#include "app/keyboard_focus.h"
#include "app/shell_state.h"
#include "editors/editor_framework.h"
#include "ui/ui_check.h"
#include "ui/ui_list.h"
#include "ui/ui_panel.h"
#include "ui/ui_slider.h"

namespace torq {
namespace {

bool Focusable(const UIBase& widget) {
  if (!widget.visible || !widget.enabled) return false;
  return widget.kind == UI_KIND_BUTTON || widget.kind == UI_KIND_CHECK || widget.kind == UI_KIND_SLIDER ||
         widget.kind == UI_KIND_LIST;
}

void CollectControls(const UIPanel& panel, std::vector<UIBase*>& controls) {
  for (UIBase* child = panel.FirstChild(); child != nullptr; child = child->next.get()) {
    if (child->kind == UI_KIND_PANEL) {
      CollectControls(*static_cast<const UIPanel*>(child), controls);
    } else if (Focusable(*child)) {
      controls.push_back(child);
    }
  }
}

// The page's controls in reading order.
std::vector<UIBase*> PageControls(const EditorState& editor) {
  std::vector<UIBase*> controls;
  if (!editor.editorPanel) return controls;
  CollectControls(*editor.editorPanel, controls);
  std::stable_sort(controls.begin(), controls.end(),
                   [](const UIBase* a, const UIBase* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
  return controls;
}

// One step of a slider: one unit of the value it shows.
int SliderStep(const EditorState& editor, const UISlider& slider) {
  for (std::size_t i = 0; i < editor.pageSliders.size(); ++i) {
    if (editor.pageSliders[i] == &slider && editor.sliderCaptions[i].divisor > 0)
      return editor.sliderCaptions[i].divisor;
  }
  return 1;
}

void Press(UIBase& control) {
  if (control.kind == UI_KIND_CHECK) {
    auto& check = static_cast<UICheck&>(control);
    check.SetChecked(!check.checked);
    if (check.callback) check.callback(&check, UI_EVENT_RELEASE, check.userData);
  } else if (control.kind == UI_KIND_LIST) {
    static_cast<UIList&>(control).ClickSelected();
  } else if (control.kind == UI_KIND_BUTTON && control.callback) {
    control.callback(&control, UI_EVENT_RELEASE, control.userData);
  }
}

void Move(EditorState& editor, UIBase& control, int direction, bool vertical) {
  if (control.kind == UI_KIND_SLIDER) {
    auto& slider = static_cast<UISlider&>(control);
    slider.SetValue(slider.value + direction * SliderStep(editor, slider));
  } else if (control.kind == UI_KIND_LIST && vertical) {
    static_cast<UIList&>(control).MoveSelection(-direction);
  }
}

}  // namespace

UIBase* EditorHost::FocusedControl() const {
  const std::vector<UIBase*> controls = PageControls(editor_);
  const int index = focusedControl_;
  if (index < 0 || index >= static_cast<int>(controls.size())) return nullptr;
  return controls[static_cast<std::size_t>(index)];
}

void EditorHost::DrawFocus() const {
  if (const UIBase* control = FocusedControl())
    DrawFocusRing(shell_.uiAtlas, control->x, control->y, control->width, control->height);
}

void EditorHost::Key(KeyCommand command) {
  EditorState& editor = editor_;
  if (!editor.editorPanel) return;
  const std::vector<UIBase*> controls = PageControls(editor);
  int& index = focusedControl_;
  UIBase* focused = FocusedControl();
  switch (command) {
    case KeyCommand::NextControl:
    case KeyCommand::PreviousControl:
      index = NextInOrder(index, static_cast<int>(controls.size()), command == KeyCommand::PreviousControl);
      break;
    // Right and Up raise a slider; Up and Down walk a list's rows.
    case KeyCommand::Left:
    case KeyCommand::Down:
      if (focused != nullptr) Move(editor, *focused, -1, command == KeyCommand::Down);
      break;
    case KeyCommand::Right:
    case KeyCommand::Up:
      if (focused != nullptr) Move(editor, *focused, 1, command == KeyCommand::Up);
      break;
    case KeyCommand::Press:
      if (focused != nullptr) Press(*focused);
      break;
    case KeyCommand::Confirm:
      if (focused != nullptr && focused->kind == UI_KIND_BUTTON) {
        Press(*focused);
      } else {
        PressPageButton(PAGE_BUTTON_CONFIRM);
      }
      break;
    case KeyCommand::Cancel: PressPageButton(PAGE_BUTTON_CANCEL); break;
    default: break;
  }
  // A page closed by its keys is deleted now: no widget of it is running.
  if (shell_.appState != STATE_EDITING_APP) {
    DestroyEditorPanel(editor);
    focusedControl_ = -1;
  }
}

}  // namespace torq
