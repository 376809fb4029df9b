#include "editors/editor_framework.h"

#include "app/main_screen.h"
#include "app/palette.h"
#include "app/shell_state.h"
#include "app/state_machine.h"
#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "ui/draw.h"
#include "ui/ui_button.h"
#include "ui/ui_check.h"
#include "ui/ui_panel.h"
#include "ui/ui_slider.h"

namespace torq {
namespace {

constexpr std::int32_t kConfirmNormal = 155, kConfirmDown = 156, kConfirmHover = 157;
constexpr std::int32_t kCancelNormal = 111, kCancelDown = 112, kCancelHover = 113;
constexpr int kPageBoxStyle = 3;
constexpr int kPageLeft = 10, kPageTop = 252, kPageWidth = 460, kPageHeight = 280;
constexpr int kTitleX = 28, kTitleY = 270;

struct EditorModule {
  EditorState state;
  std::array<PageMembers, FEATURE_COUNT> pages{};
  void (*pageClosedHook)() = nullptr;
};

EditorModule& Module() {
  static EditorModule module;
  return module;
}

const PageMembers* PageFor(int feature) {
  if (feature < 0 || feature >= FEATURE_COUNT) return nullptr;
  return &Module().pages[static_cast<std::size_t>(feature)];
}

}  // namespace

EditorState::EditorState() = default;
EditorState::~EditorState() = default;

EditorState& Editor() { return Module().state; }

void ResetEditorState() {
  EditorModule& module = Module();
  DestroyEditorPanel();
  module.state.editFeature = 0;
  module.state.editSlot = 0;
  module.pages = {};
  module.pageClosedHook = nullptr;
}

void RegisterPage(int feature, const PageMembers& members) {
  if (feature < 0 || feature >= FEATURE_COUNT) return;
  Module().pages[static_cast<std::size_t>(feature)] = members;
}

void SetPageClosedHook(void (*hook)()) { Module().pageClosedHook = hook; }

void OpenPage(int slot, int feature) {
  EditorState& editor = Editor();
  ShellState& shell = Shell();
  editor.editSlot = slot;
  editor.editFeature = feature;
  if (UIPanel* panel = ActionPanel()) panel->SetState(false, true);
  shell.appState = STATE_EDITING_APP;
  const PageMembers* page = PageFor(feature);
  if (page == nullptr) {
    if (shell.dialogs != nullptr) shell.dialogs->ShowError(kUnknownAppType);
    // There is no page to show or feed: back to the main screen as a closed page would leave it.
    if (UIPanel* panel = ActionPanel()) panel->SetState(true, true);
    shell.appState = STATE_WORKING;
    return;
  }
  BuildPageBase();
  if (page->build != nullptr) page->build();
}

void BuildPageBase() {
  EditorState& editor = Editor();
  editor.pageSliders = {};
  editor.pageChecks = {};
  editor.editorPanel = std::make_unique<UIPanel>(0, 0);
  auto* confirm = editor.editorPanel->Add<UIButton>(0, kConfirmNormal, kConfirmDown, kConfirmHover, 390, 492);
  confirm->callback = OnPageButton;
  confirm->userData = PAGE_BUTTON_CONFIRM;
  auto* cancel = editor.editorPanel->Add<UIButton>(1, kCancelNormal, kCancelDown, kCancelHover, 430, 492);
  cancel->callback = OnPageButton;
  cancel->userData = PAGE_BUTTON_CANCEL;
}

void OnPageButton(UIBase* /*button*/, std::int32_t /*event*/, std::int32_t userData) {
  EditorModule& module = Module();
  if (userData == PAGE_BUTTON_CONFIRM) {
    const PageMembers* page = PageFor(module.state.editFeature);
    if (page != nullptr && page->apply != nullptr) page->apply();
    LiveConfig().unsavedChanges = true;
  }
  if (module.pageClosedHook != nullptr) module.pageClosedHook();
  if (UIPanel* panel = ActionPanel()) panel->SetState(true, true);
  MainScreen().hoverTarget = HOVER_NOTHING;
  MainScreen().helpFeature = -1;
  Shell().appState = STATE_WORKING;
}

void PageInput(int buttons, int x, int y, int wheel) {
  StateMachine& machine = Machine();
  EditorState& editor = Editor();
  const std::int32_t event = InputEventCode(buttons, machine.lastHandledButtons, wheel, true);
  bool taken = false;
  if (UIPanel* title = TitlePanel()) taken = title->DispatchInput(event, x, y);
  // Both panels see every event, also when the title bar took it.
  if (editor.editorPanel && editor.editorPanel->DispatchInput(event, x, y)) taken = true;
  if (buttons != 0) {
    if (taken) machine.pointerTaken = 1;
  } else {
    machine.pointerTaken = 0;
  }
  if (Shell().appState != STATE_EDITING_APP) {
    DestroyEditorPanel();
  } else if (machine.pointerTaken == 0) {
    const PageMembers* page = PageFor(editor.editFeature);
    if (page != nullptr && page->inputHook != nullptr) page->inputHook(buttons, x, y);
  }
  machine.lastHandledButtons = buttons;
}

void PageRender() {
  EditorState& editor = Editor();
  if (!editor.editorPanel) return;
  DrawBox(kPageBoxStyle, kPageLeft, kPageTop, kPageWidth, kPageHeight, 255);
  if (const FeatureInfo* feature = FindFeature(editor.editFeature)) DrawSprite(feature->titleSprite, kTitleX, kTitleY, 255);
  const PageMembers* page = PageFor(editor.editFeature);
  if (page != nullptr && page->render != nullptr) page->render();
  editor.editorPanel->RenderChildren(255);
}

void DestroyEditorPanel() {
  EditorState& editor = Editor();
  editor.pageSliders = {};
  editor.pageChecks = {};
  editor.editorPanel.reset();
}

}  // namespace torq
