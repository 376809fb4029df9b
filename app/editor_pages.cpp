#include "app/editor_pages.h"

#include "app/main_screen.h"
#include "app/program.h"
#include "app/state_machine.h"
#include "editors/editor_framework.h"
#include "platform/dialogs/dialogs.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

PageContext OpenPageContext(Program& program) {
  const MouseSample& mouse = program.shell.mouse;
  return PageContext{.editor = program.editor,
                     .record = program.live.record,
                     .smallFont = program.shell.smallFont,
                     .atlas = program.shell.uiAtlas,
                     .live = &program.live,
                     .dialogs = program.shell.dialogs,
                     .customImage = program.customImageEditor.get(),
                     .combos = &program.combos,
                     .comboDatabase = &program.comboDatabase,
                     .pointerX = mouse.x,
                     .pointerY = mouse.y};
}

void EnableActionPanel(Program& program, bool enable) {
  if (UIPanel* panel = program.mainScreen.actionPanel.get()) panel->SetState(enable, true);
}

}  // namespace

void OpenEditorPage(Program& program, int slot, int feature) {
  ShellState& shell = program.shell;
  EnableActionPanel(program, false);
  RequestState(shell, StateRequest::OpenPage);
  const PageOpenResult opened = OpenPage(OpenPageContext(program), slot, feature,
                                         [&program](std::int32_t userData) { OnPageButton(program, userData); });
  if (opened == PageOpenResult::UnknownFeature) {
    if (shell.dialogs != nullptr) shell.dialogs->ShowError(kUnknownAppType);
    // There is no page to show or feed: back to the main screen as a closed page would leave it.
    EnableActionPanel(program, true);
    RequestState(shell, StateRequest::ClosePage);
  }
}

void OnPageButton(Program& program, std::int32_t userData) {
  if (userData == PAGE_BUTTON_CONFIRM) {
    ApplyPage(OpenPageContext(program));
    program.live.unsavedChanges = true;
  }
  RunPageClosedHook(program.editor);
  EnableActionPanel(program, true);
  program.mainScreen.hoverTarget = HOVER_NOTHING;
  program.mainScreen.helpFeature = -1;
  RequestState(program.shell, StateRequest::ClosePage);
}

void EditorPageInput(Program& program, const MouseSample& mouse) {
  StateMachine& machine = program.machine;
  EditorState& editor = program.editor;
  const std::int32_t event = InputEventCode(mouse.buttons, machine.lastHandledButtons, mouse.wheel, true);
  bool taken = program.titleBar.DispatchInput(event, mouse.x, mouse.y);
  // Both panels see every event, also when the title bar took it.
  if (editor.editorPanel && editor.editorPanel->DispatchInput(event, mouse.x, mouse.y)) taken = true;
  if (mouse.buttons != 0) {
    if (taken) machine.pointerTaken = 1;
  } else {
    machine.pointerTaken = 0;
  }
  if (program.shell.appState != STATE_EDITING_APP) {
    DestroyEditorPanel(editor);
  } else if (machine.pointerTaken == 0) {
    RunPageInputHook(OpenPageContext(program), mouse.buttons, mouse.x, mouse.y);
  }
  machine.lastHandledButtons = mouse.buttons;
}

void RenderEditorPage(Program& program) { RenderPage(OpenPageContext(program)); }

void AbandonEditorPage(Program& program) { AbandonPage(program.editor); }

}  // namespace torq
