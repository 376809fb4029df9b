#include "editors/editor_framework.h"

#include "app/main_screen.h"
#include "app/shell_state.h"
#include "app/state_machine.h"
#include "config/configuration_record.h"
#include "editors/feature_pages.h"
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
constexpr int kConfirmX = 390, kCancelX = 430, kPageButtonY = 492;
constexpr int kPageBoxStyle = 3;
constexpr int kPageLeft = 10, kPageTop = 252, kPageWidth = 460, kPageHeight = 280;
constexpr int kTitleX = 28, kTitleY = 270;

std::array<PageMembers, FEATURE_COUNT> BuiltInPages() {
  std::array<PageMembers, FEATURE_COUNT> pages{};
  for (std::size_t feature = 0; feature < pages.size(); ++feature) pages[feature] = FeaturePages()[feature].members;
  return pages;
}

struct EditorModule {
  EditorState state;
  std::array<PageMembers, FEATURE_COUNT> pages = BuiltInPages();
  std::function<void()> pageClosedHook;
};

EditorModule& Module() {
  static EditorModule module;
  return module;
}

bool KnownFeature(int feature) { return feature >= 0 && feature < FEATURE_COUNT; }

const PageMembers* PageFor(int feature) {
  if (!KnownFeature(feature)) return nullptr;
  return &Module().pages[static_cast<std::size_t>(feature)];
}

PageContext OpenPageContext() { return PageContext{Module().state, LiveRecord(), Shell().smallFont}; }

void RunPageClosedHook() {
  if (Module().pageClosedHook) Module().pageClosedHook();
}

}  // namespace

PageState::~PageState() = default;
EditorState::EditorState() = default;
EditorState::~EditorState() = default;

EditorState& Editor() { return Module().state; }

void ResetEditorState() {
  EditorModule& module = Module();
  DestroyEditorPanel();
  module.state.editFeature = 0;
  module.state.editSlot = 0;
  module.pages = BuiltInPages();
  module.pageClosedHook = nullptr;
}

void RegisterPage(int feature, const PageMembers& members) {
  if (!KnownFeature(feature)) return;
  Module().pages[static_cast<std::size_t>(feature)] = members;
}

void SetPageClosedHook(std::function<void()> hook) { Module().pageClosedHook = std::move(hook); }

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
  if (page->build != nullptr) {
    PageContext context = OpenPageContext();
    page->build(context);
  }
}

void BuildPageBase() {
  EditorState& editor = Editor();
  editor.pageSliders = {};
  editor.pageChecks = {};
  editor.pageState.reset();
  editor.editorPanel = std::make_unique<UIPanel>(0, 0);
  auto* confirm =
      editor.editorPanel->Add<UIButton>(0, kConfirmNormal, kConfirmDown, kConfirmHover, kConfirmX, kPageButtonY);
  confirm->callback = OnPageButton;
  confirm->userData = PAGE_BUTTON_CONFIRM;
  auto* cancel = editor.editorPanel->Add<UIButton>(1, kCancelNormal, kCancelDown, kCancelHover, kCancelX, kPageButtonY);
  cancel->callback = OnPageButton;
  cancel->userData = PAGE_BUTTON_CANCEL;
}

void OnPageButton(UIBase* /*button*/, std::int32_t /*event*/, std::int32_t userData) {
  EditorModule& module = Module();
  if (userData == PAGE_BUTTON_CONFIRM) {
    const PageMembers* page = PageFor(module.state.editFeature);
    if (page != nullptr && page->apply != nullptr && module.state.editorPanel) {
      PageContext context = OpenPageContext();
      page->apply(context);
    }
    LiveConfig().unsavedChanges = true;
  }
  RunPageClosedHook();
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
  } else if (machine.pointerTaken == 0 && editor.editorPanel) {
    const PageMembers* page = PageFor(editor.editFeature);
    if (page != nullptr && page->inputHook != nullptr) {
      PageContext context = OpenPageContext();
      page->inputHook(context, buttons, x, y);
    }
  }
  machine.lastHandledButtons = buttons;
}

void PageRender() {
  EditorState& editor = Editor();
  if (!editor.editorPanel) return;
  const PageMembers* page = PageFor(editor.editFeature);
  if (page == nullptr) return;
  DrawBox(kPageBoxStyle, kPageLeft, kPageTop, kPageWidth, kPageHeight, 255);
  DrawSprite(FeaturePages()[static_cast<std::size_t>(editor.editFeature)].titleRect, kTitleX, kTitleY, 255);
  if (page->render != nullptr) {
    PageContext context = OpenPageContext();
    page->render(context);
  }
  editor.editorPanel->RenderChildren(255);
}

void AbandonPage() {
  if (!Editor().editorPanel) return;
  RunPageClosedHook();
  DestroyEditorPanel();
}

void DestroyEditorPanel() {
  EditorState& editor = Editor();
  editor.pageSliders = {};
  editor.pageChecks = {};
  editor.pageState.reset();
  editor.editorPanel.reset();
}

}  // namespace torq
