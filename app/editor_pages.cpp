#include "app/editor_pages.h"

#include <utility>

#include "app/pointer_hold.h"
#include "app/shell_state.h"
#include "app/state_requests.h"
#include "app/state_update.h"
#include "app/title_bar.h"
#include "config/configuration_record.h"
#include "editors/custom_image_editor.h"
#include "platform/dialogs/dialogs.h"
#include "ui/ui_panel.h"

namespace torq {

EditorHost::EditorHost(const ShellState& shell, LiveConfiguration& live, ComboState& combos,
                       const ComboDatabase& comboDatabase, const std::unique_ptr<CustomImageEditor>& customImage,
                       TitleBar& titleBar, PointerHold& pointer, StateRequests& requests, EditorHostEvents& events)
    : shell_(shell),
      live_(live),
      combos_(combos),
      comboDatabase_(comboDatabase),
      customImage_(customImage),
      titleBar_(titleBar),
      pointer_(pointer),
      requests_(requests),
      events_(events) {
  // A picture loaded but never confirmed goes with whichever page closes next, together
  // with the announcement of a picture in the record; so does one still being decoded (a
  // page taken away by a controller's removal).
  editor_.pageClosedHook = [this] {
    if (customImage_ == nullptr) return;
    customImage_->DropPendingLoad();
    if (customImage_->State() == CustomImageState::Loaded) customImage_->DiscardImage(live_.record);
  };
}

PageContext EditorHost::Context() {
  const MouseSample& mouse = shell_.mouse;
  return PageContext{.editor = editor_,
                     .record = live_.record,
                     .smallFont = shell_.smallFont,
                     .atlas = shell_.uiAtlas,
                     .live = &live_,
                     .dialogs = shell_.dialogs,
                     .customImage = customImage_.get(),
                     .combos = &combos_,
                     .comboDatabase = &comboDatabase_,
                     .pointerX = mouse.x,
                     .pointerY = mouse.y};
}

bool EditorHost::Open(int slot, int feature) {
  focusedControl_ = -1;
  requests_.Request(StateRequest::OpenPage);
  const PageOpenResult opened =
      OpenPage(Context(), slot, feature, [this](std::int32_t userData) { PressPageButton(userData); });
  if (opened == PageOpenResult::Opened) return true;
  if (shell_.dialogs != nullptr) shell_.dialogs->ShowError(kUnknownAppType);
  // There is no page to show or feed: back to the main screen as a closed page would leave it.
  requests_.Request(StateRequest::ClosePage);
  return false;
}

void EditorHost::PressPageButton(std::int32_t userData) {
  if (userData == PAGE_BUTTON_CONFIRM) {
    ApplyPage(Context());
    live_.unsavedChanges = true;
  }
  RunPageClosedHook(editor_);
  events_.PageClosed();
  requests_.Request(StateRequest::ClosePage);
}

void EditorHost::Input(const MouseSample& mouse) {
  const std::int32_t event = InputEventCode(mouse.buttons, pointer_.lastHandledButtons, mouse.wheel, true);
  bool taken = titleBar_.DispatchInput(event, mouse.x, mouse.y);
  // Both panels see every event, also when the title bar took it.
  if (editor_.editorPanel && editor_.editorPanel->DispatchInput(event, mouse.x, mouse.y)) taken = true;
  if (mouse.buttons != 0) {
    if (taken) pointer_.pointerTaken = 1;
  } else {
    pointer_.pointerTaken = 0;
  }
  if (shell_.appState != STATE_EDITING_APP) {
    DestroyEditorPanel(editor_);
  } else if (pointer_.pointerTaken == 0) {
    RunPageInputHook(Context(), mouse.buttons, mouse.x, mouse.y);
  }
  pointer_.lastHandledButtons = mouse.buttons;
}

void EditorHost::Render() { RenderPage(Context()); }

void EditorHost::Abandon() { AbandonPage(editor_); }

void EditorHost::DestroyPage() { DestroyEditorPanel(editor_); }

void EditorHost::RegisterPage(int feature, const PageMembers& members) {
  torq::RegisterPage(editor_, feature, members);
}

void EditorHost::SetPageClosedHook(std::function<void()> hook) { editor_.pageClosedHook = std::move(hook); }

}  // namespace torq
