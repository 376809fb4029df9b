// The main screen by keyboard: Tab and the arrows move the focus over the slots, the
// palette and the buttons (app/keyboard_focus.h); Return or Space picks a palette entry up
// and drops it on a slot, opens a slot's page or presses a button.
#include "app/context_menu.h"
#include "app/editor_pages.h"
#include "app/main_screen.h"
#include "app/palette.h"
#include "app/title_bar.h"
#include "config/configuration_record.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

// The title buttons in the focus order, left to right.
constexpr TitleButtonId kTitleButtonOrder[] = {TITLE_BUTTON_SUPPORT, TITLE_BUTTON_ABOUT, TITLE_BUTTON_MINIMISE,
                                               TITLE_BUTTON_CLOSE};

UIBase* ButtonWithId(const UIPanel* panel, int id) {
  if (panel == nullptr) return nullptr;
  for (UIBase* child = panel->FirstChild(); child != nullptr; child = child->next.get()) {
    if (child->id == id) return child;
  }
  return nullptr;
}

void PressButton(UIBase* button) {
  if (button != nullptr && button->enabled && button->visible && button->callback) {
    button->callback(button, UI_EVENT_RELEASE, button->userData);
  }
}

}  // namespace

// The button of a focus target past the palette, or nullptr.
UIBase* MainScreen::FocusedButton() const {
  const int target = focus_.target;
  if (target == FOCUS_RESET) return ButtonWithId(actionPanel_.get(), ACTION_BUTTON_RESET);
  if (target == FOCUS_WRITE) return ButtonWithId(actionPanel_.get(), ACTION_BUTTON_WRITE);
  if (target >= FOCUS_FIRST_TITLE_BUTTON && target < FOCUS_TARGETS) {
    return titleBar_.Button(kTitleButtonOrder[target - FOCUS_FIRST_TITLE_BUTTON]);
  }
  return nullptr;
}

void MainScreen::DropCarriedFeature() {
  focus_.carrying = false;
  const int slot = focus_.target - FOCUS_FIRST_SLOT;
  AssignFeature(live_, slot, focus_.carriedFeature);
}

void MainScreen::ActivateFocused() {
  KeyboardFocus& focus = focus_;
  if (focus.carrying) {
    DropCarriedFeature();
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
    OpenPage(slot, live_.record.SlotFeature(slot));
    return;
  }
  PressButton(FocusedButton());
}

void MainScreen::OpenSlotMenuFromKeyboard(int slot) {
  const SlotArea& area = screen_.slotAreas[static_cast<std::size_t>(slot)];
  slotMenu_.OpenFromKeyboard(slot, area.left + area.width / 2, area.top + area.height / 2);
}

void MainScreen::Key(KeyCommand command) {
  KeyboardFocus& focus = focus_;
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
    case KeyCommand::Press: ActivateFocused(); break;
    case KeyCommand::OpenMenu:
      if (!focus.carrying && FocusOnSlot(focus.target)) OpenSlotMenuFromKeyboard(focus.target);
      break;
    case KeyCommand::Undo:
      if (!focus.carrying) commands_.UndoSetupChange();
      break;
    case KeyCommand::Redo:
      if (!focus.carrying) commands_.RedoSetupChange();
      break;
    case KeyCommand::Write: commands_.WritePendingChanges(); break;
    case KeyCommand::LoadProfile: commands_.LoadProfile(); break;
    case KeyCommand::SaveProfile: commands_.SaveProfile(); break;
    default: break;
  }
}

bool MainScreen::PutBackCarriedFeature() {
  if (!focus_.carrying) return false;
  focus_.carrying = false;
  focus_.target = FOCUS_FIRST_PALETTE + focus_.carriedFeature;
  return true;
}

// After the frame's pointer input: with the pointer over nothing, the focused palette entry
// or slot shows its help and tooltip as a hovered one does.
void MainScreen::ShowFocusAsHover() {
  KeyboardFocus& focus = focus_;
  MainScreenState& screen = screen_;
  const bool pointerIdle = shell_.mouse.buttons == 0 && screen.hoverTarget == HOVER_NOTHING && !screen.dragging;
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
