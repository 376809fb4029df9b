// The smallest main screen the shell needs to start, wait for a controller and end: the two
// button panels and their input. The palette, slots, preview, tooltip, context menu and
// editor pages replace the empty parts below when they are built.
#include "app/main_screen.h"

#include <memory>

#include "app/state_machine.h"
#include "app/title_bar.h"
#include "ui/ui_button.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {
struct MainScreen {
  std::unique_ptr<UIPanel> titlePanel;
  std::unique_ptr<UIPanel> actionPanel;
  std::unique_ptr<UIPanel> editorPanel;
};
MainScreen& Screen() {
  static MainScreen screen;
  return screen;
}
}  // namespace

void BuildMainScreen() {
  ShellState& shell = Shell();
  MainScreen& screen = Screen();
  shell.appState = STATE_WAITING;
  shell.quitRequested = false;
  screen.editorPanel.reset();
  screen.titlePanel = std::make_unique<UIPanel>(0, 0);
  AddTitleButtons(*screen.titlePanel);
  screen.actionPanel = std::make_unique<UIPanel>(0, 0);
  screen.actionPanel->Add<UIButton>(11, 135, 137, 136, 865, 545);
  screen.actionPanel->Add<UIButton>(13, 97, 99, 98, 930, 545);
}

void DestroyMainScreen() {
  MainScreen& screen = Screen();
  screen.editorPanel.reset();
  screen.actionPanel.reset();
  screen.titlePanel.reset();
}

UIPanel* TitlePanel() { return Screen().titlePanel.get(); }
UIPanel* ActionPanel() { return Screen().actionPanel.get(); }

int MainScreenInput(const MouseSample& mouse) {
  StateMachine& machine = Machine();
  MainScreen& screen = Screen();
  std::int32_t event = InputEventCode(mouse.buttons, machine.lastHandledButtons, 0, false);
  if (mouse.buttons == 0) {
    if (screen.titlePanel) screen.titlePanel->DispatchInput(event, mouse.x, mouse.y);
    if (screen.actionPanel) screen.actionPanel->DispatchInput(event, mouse.x, mouse.y);
    machine.pointerTaken = 0;
  } else {
    bool taken = screen.titlePanel && screen.titlePanel->DispatchInput(event, mouse.x, mouse.y);
    taken = (screen.actionPanel && screen.actionPanel->DispatchInput(event, mouse.x, mouse.y)) || taken;
    if (taken) machine.pointerTaken = 1;
  }
  machine.lastHandledButtons = mouse.buttons;
  return Shell().quitRequested ? kUpdateQuit : machine.pointerTaken;
}

void DrawPalette(int /*alpha*/) {}
void DrawHelpPanel(int /*alpha*/) {}
void DrawControllerPreview(int /*alpha*/) {}
void DrawTooltipAndDraggedIcon() {}

bool ContextMenuOpen() { return false; }
void ContextMenuInput(const MouseSample& /*mouse*/) {}
void DrawContextMenu() {}

void PageInput(int buttons, int x, int y, int wheel) {
  StateMachine& machine = Machine();
  MainScreen& screen = Screen();
  std::int32_t event = InputEventCode(buttons, machine.lastHandledButtons, wheel, true);
  bool taken = screen.titlePanel && screen.titlePanel->DispatchInput(event, x, y);
  taken = (screen.editorPanel && screen.editorPanel->DispatchInput(event, x, y)) || taken;
  if (buttons != 0) {
    if (taken) machine.pointerTaken = 1;
  } else {
    machine.pointerTaken = 0;
  }
  if (Shell().appState != STATE_EDITING_APP) screen.editorPanel.reset();
  machine.lastHandledButtons = buttons;
}

void PageRender() {
  if (Screen().editorPanel) Screen().editorPanel->RenderChildren(255);
}

}  // namespace torq
