#include "app/keyboard_input.h"

#include "app/context_menu.h"
#include "app/editor_pages.h"
#include "app/keyboard_focus.h"
#include "app/main_screen.h"
#include "app/palette.h"
#include "app/profile_commands.h"
#include "app/program.h"
#include "app/setup_undo.h"
#include "app/title_bar.h"
#include "config/configuration_record.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

// The title buttons in the focus order, left to right.
constexpr TitleButtonId kTitleButtonOrder[] = {TITLE_BUTTON_SUPPORT, TITLE_BUTTON_ABOUT, TITLE_BUTTON_MINIMISE,
                                               TITLE_BUTTON_CLOSE};

UIBase* ButtonWithId(UIPanel* panel, int id) {
  if (panel == nullptr) return nullptr;
  for (UIBase* child = panel->FirstChild(); child != nullptr; child = child->next.get()) {
    if (child->id == id) return child;
  }
  return nullptr;
}

// The button of a focus target past the palette, or nullptr.
UIBase* FocusedButton(Program& program) {
  const int target = program.focus.target;
  MainScreenState& screen = program.mainScreen;
  if (target == FOCUS_RESET) return ButtonWithId(screen.actionPanel.get(), ACTION_BUTTON_RESET);
  if (target == FOCUS_WRITE) return ButtonWithId(screen.actionPanel.get(), ACTION_BUTTON_WRITE);
  if (target >= FOCUS_FIRST_TITLE_BUTTON && target < FOCUS_TARGETS) {
    return program.titleBar.Button(kTitleButtonOrder[target - FOCUS_FIRST_TITLE_BUTTON]);
  }
  return nullptr;
}

void PressButton(UIBase* button) {
  if (button != nullptr && button->enabled && button->visible && button->callback) {
    button->callback(button, UI_EVENT_RELEASE, button->userData);
  }
}

void DropCarriedFeature(Program& program) {
  KeyboardFocus& focus = program.focus;
  focus.carrying = false;
  const int slot = focus.target - FOCUS_FIRST_SLOT;
  AssignFeature(program.live, slot, focus.carriedFeature);
}

void ActivateFocused(Program& program) {
  KeyboardFocus& focus = program.focus;
  if (focus.carrying) {
    DropCarriedFeature(program);
    return;
  }
  if (FocusOnPalette(focus.target)) {
    // Picked up as a drag picks it up; the slots take it from slot 1 on.
    focus.carrying = true;
    focus.carriedFeature = focus.target - FOCUS_FIRST_PALETTE;
    focus.target = FOCUS_FIRST_SLOT;
    return;
  }
  if (FocusOnSlot(focus.target)) {
    const int slot = focus.target - FOCUS_FIRST_SLOT;
    OpenPageFromMainScreen(program, slot, program.live.record.SlotFeature(slot));
    return;
  }
  PressButton(FocusedButton(program));
}

void MainScreenKey(Program& program, KeyCommand command) {
  KeyboardFocus& focus = program.focus;
  switch (command) {
    case KeyCommand::NextControl:
    case KeyCommand::PreviousControl:
      // The carried feature stays over the slots until it is dropped or put back.
      if (!focus.carrying) focus.target = NextFocus(focus.target, command == KeyCommand::PreviousControl);
      break;
    case KeyCommand::Left: focus.target = MoveFocusInGrid(focus.target, -1, 0); break;
    case KeyCommand::Right: focus.target = MoveFocusInGrid(focus.target, 1, 0); break;
    case KeyCommand::Up: focus.target = MoveFocusInGrid(focus.target, 0, -1); break;
    case KeyCommand::Down: focus.target = MoveFocusInGrid(focus.target, 0, 1); break;
    case KeyCommand::Confirm:
    case KeyCommand::Press: ActivateFocused(program); break;
    case KeyCommand::OpenMenu:
      if (!focus.carrying && FocusOnSlot(focus.target)) OpenSlotMenuFromKeyboard(program, focus.target);
      break;
    case KeyCommand::Undo:
      if (!focus.carrying) (void)UndoSetupChange(program);
      break;
    case KeyCommand::Redo:
      if (!focus.carrying) (void)RedoSetupChange(program);
      break;
    case KeyCommand::Write: WritePendingChangesCommand(program); break;
    case KeyCommand::LoadProfile: LoadProfileCommand(program); break;
    case KeyCommand::SaveProfile: SaveProfileCommand(program); break;
    default: break;
  }
}

}  // namespace

KeyOutcome HandleKeyCommand(Program& program, KeyCommand command) {
  const AppState state = program.shell.appState;
  if (command == KeyCommand::Cancel) {
    // What is open closes first; only the bare main screen (and the screens without
    // controls) ask to end the program.
    if (program.slotMenu.IsOpen()) {
      program.slotMenu.Key(command);
      return KeyOutcome::Handled;
    }
    if (state == STATE_EDITING_APP) {
      program.editorHost.Key(command);
      return KeyOutcome::Handled;
    }
    if (state == STATE_WORKING && program.focus.carrying) {
      program.focus.carrying = false;
      program.focus.target = FOCUS_FIRST_PALETTE + program.focus.carriedFeature;
      return KeyOutcome::Handled;
    }
    return KeyOutcome::AskToEnd;
  }
  if (program.slotMenu.IsOpen()) {
    program.slotMenu.Key(command);
  } else if (state == STATE_EDITING_APP) {
    program.editorHost.Key(command);
  } else if (state == STATE_WORKING) {
    MainScreenKey(program, command);
  }
  return KeyOutcome::Handled;
}

void OpenSlotMenuFromKeyboard(Program& program, int slot) {
  const SlotArea& area = program.mainScreen.slotAreas[static_cast<std::size_t>(slot)];
  program.slotMenu.OpenFromKeyboard(slot, area.left + area.width / 2, area.top + area.height / 2);
}

void ShowFocusAsHover(Program& program) {
  KeyboardFocus& focus = program.focus;
  MainScreenState& screen = program.mainScreen;
  const bool pointerIdle = program.shell.mouse.buttons == 0 && screen.hoverTarget == HOVER_NOTHING && !screen.dragging;
  const int target = focus.target;
  int hover = HOVER_NOTHING;
  if (FocusOnPalette(target)) hover = target - FOCUS_FIRST_PALETTE;
  if (FocusOnSlot(target)) hover = HOVER_FIRST_SLOT + target - FOCUS_FIRST_SLOT;
  if (!pointerIdle || hover == HOVER_NOTHING) {
    focus.hoverShown = HOVER_NOTHING;
    return;
  }
  if (focus.hoverShown != hover) {
    focus.hoverShown = hover;
    focus.hoverFrames = 0;
  } else if (focus.hoverFrames < TOOLTIP_MAX_FRAMES) {
    ++focus.hoverFrames;
  }
  screen.hoverTarget = hover;
  if (focus.carrying) {
    screen.helpFeature = focus.carriedFeature;
  } else if (hover < PALETTE_ENTRIES) {
    screen.helpFeature = hover;
    screen.tooltipFeature = hover;
    screen.tooltipFrames = focus.hoverFrames;
  } else {
    screen.helpFeature = -1;
  }
}

}  // namespace torq
