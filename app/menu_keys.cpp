// The slot menu by keyboard: Up and Down move the highlight over the rows that do
// something, Return or Space chooses, Escape closes; on the colour row Right (or Return)
// opens the picker, whose swatches the arrows move through.
#include "app/context_menu.h"
#include "app/palette.h"
#include "config/configuration_record.h"

namespace torq {
namespace {

bool Choosable(const ContextMenuState& menu, int row) {
  return row >= 0 && row < MENU_ROWS && menu.items[static_cast<std::size_t>(row)].rowKind >= MENU_ROW_COMMAND;
}

void MoveHighlight(ContextMenuState& menu, int direction) {
  int row = menu.highlightedItem;
  for (int tried = 0; tried < MENU_ROWS; ++tried) {
    row = ((row < 0 ? (direction > 0 ? -1 : 0) : row) + direction + MENU_ROWS) % MENU_ROWS;
    if (Choosable(menu, row)) {
      menu.highlightedItem = row;
      return;
    }
  }
}

void MoveSwatch(ContextMenuState& menu, int dx, int dy) {
  int swatch = menu.hoveredSwatch < 0 ? 0 : menu.hoveredSwatch;
  const int column = swatch % PICKER_COLUMNS + dx;
  const int row = swatch / PICKER_COLUMNS + dy;
  if (column < 0 || column >= PICKER_COLUMNS || row < 0 || row > 1) return;
  menu.hoveredSwatch = row * PICKER_COLUMNS + column;
}

}  // namespace

void ContextMenu::OpenPickerFromKeyboard(int row) {
  OpenPicker(row);
  const int colour = live_.record.IconColour(state_.menuSlot);
  state_.hoveredSwatch = colour >= 0 && colour < ICON_COLOURS ? colour : 0;
}

void ContextMenu::ChooseFromKeyboard() {
  ContextMenuState& menu = state_;
  if (menu.pickerOpen) {
    ChooseRow(menu.pickerItem);
    Close();
    return;
  }
  const int row = menu.highlightedItem;
  if (!Choosable(menu, row)) return;
  if (menu.items[static_cast<std::size_t>(row)].rowKind == MENU_ROW_PICKER) {
    OpenPickerFromKeyboard(row);
    return;
  }
  // Closed first: a profile row opens a file chooser, and the menu is done with either way.
  Close();
  ChooseRow(row);
}

void ContextMenu::Key(KeyCommand command) {
  ContextMenuState& menu = state_;
  NoteKeyboardPointer();
  switch (command) {
    case KeyCommand::Cancel:
      if (menu.pickerOpen) {
        menu.pickerOpen = false;
        menu.hoveredSwatch = -1;
      } else {
        Close();
      }
      break;
    case KeyCommand::Up:
      if (menu.pickerOpen)
        MoveSwatch(menu, 0, -1);
      else
        MoveHighlight(menu, -1);
      break;
    case KeyCommand::Down:
      if (menu.pickerOpen)
        MoveSwatch(menu, 0, 1);
      else
        MoveHighlight(menu, 1);
      break;
    case KeyCommand::Left:
      if (menu.pickerOpen) MoveSwatch(menu, -1, 0);
      break;
    case KeyCommand::Right:
      if (menu.pickerOpen) {
        MoveSwatch(menu, 1, 0);
      } else if (Choosable(menu, menu.highlightedItem) &&
                 menu.items[static_cast<std::size_t>(menu.highlightedItem)].rowKind == MENU_ROW_PICKER) {
        OpenPickerFromKeyboard(menu.highlightedItem);
      }
      break;
    case KeyCommand::Confirm:
    case KeyCommand::Press: ChooseFromKeyboard(); break;
    default: break;
  }
}

}  // namespace torq
