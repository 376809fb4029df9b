// The slot context menu: a right press on a slot opens it with the slot's activation
// modes, the icon colour picker and the profile commands. While it is open it takes all
// pointer input; it closes after a command or a click outside it and the colour picker.
#pragma once

#include <array>
#include <cstdint>

#include "app/key_bindings.h"
#include "app/shell_state.h"

namespace torq {

struct LiveConfiguration;

enum MenuRowKind : int {
  MENU_ROW_SEPARATOR = 0,  // 16 pixels high, a 2-pixel line
  MENU_ROW_DISABLED = 1,
  MENU_ROW_TITLE = 2,
  MENU_ROW_COMMAND = 3,
  MENU_ROW_PICKER = 4,  // a command that opens the colour picker
};

struct MenuItem {
  int rowKind;
  const char* text;
};

constexpr int MENU_ROWS = 18;
constexpr int MENU_SEPARATOR_HEIGHT = 16;
constexpr int MENU_MIN_WIDTH = 200;
constexpr int PICKER_WIDTH = 296;
constexpr int PICKER_COLUMNS = 9;

// Rows with an action.
enum MenuRow : int {
  MENU_ROW_NOT_ACTIVE = 2,
  MENU_ROW_TOGGLE_F1 = 4,
  MENU_ROW_HOLD_F1 = 5,
  MENU_ROW_TOGGLE_F2 = 7,
  MENU_ROW_HOLD_F2 = 8,
  MENU_ROW_ALWAYS_ACTIVE = 10,
  MENU_ROW_ICON_COLOUR = 12,
  // 14, 15 and 17 are the profile rows (MENU_ROW_LOAD_PROFILE, MENU_ROW_SAVE_PROFILE and
  // MENU_ROW_RESET_FEATURE of app/profile_commands.h).
};

// What the menu shows: its rows, where it and its colour picker are, and what is
// highlighted. The menu keeps it; the state machine and tests read it.
struct ContextMenuState {
  std::array<MenuItem, MENU_ROWS> items{};
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool menuOpen = false;
  int highlightedItem = -2;  // -2 outside, -1 on nothing active, else the row
  int menuSlot = 0;
  bool pickerOpen = false;
  int pickerLeft = 0;
  int pickerTop = 0;
  int pickerWidth = 0;
  int pickerHeight = 0;
  int pickerItem = 0;
  int hoveredSwatch = -1;  // -1, or the colour 0..17 under the pointer
  // The keyboard moves the highlight: the pointer's look at the menu waits until it moves
  // away from where it was then, or presses.
  bool keyboardDriven = false;
  int keyboardPointerX = 0;
  int keyboardPointerY = 0;
};

// What the profile rows ask of the rest of the program.
class SlotMenuCommands {
 public:
  virtual void LoadProfile() = 0;
  virtual void SaveProfile() = 0;
  // "Reset feature to default setting" on `slot`.
  virtual void ResetFeature(int slot) = 0;

 protected:
  ~SlotMenuCommands() = default;
};

// The one menu of the screen.
class ContextMenu {
 public:
  // shell: the small font and the atlas it is measured and drawn with, and the pointer a
  // key leaves it at. live: the slot modes and icon colours its rows set.
  ContextMenu(const ShellState& shell, LiveConfiguration& live, SlotMenuCommands& commands);

  // Sets the rows for `slot`: its feature's name as the title, and the activation modes the
  // feature supports.
  void Prepare(int slot);
  // Opens the prepared menu with its top-left corner at (x, y), moved inside the window.
  void Open(int x, int y);
  // Prepares and opens the menu of `slot` at (x, y); a slot holding no feature this program
  // knows has no modes to offer, and gets none. True when the menu opened.
  bool OpenForSlot(int slot, int x, int y);
  // The same from the keyboard, with the first row highlighted.
  void OpenFromKeyboard(int slot, int x, int y);
  // Closes the menu and its colour picker without applying anything.
  void Close();

  [[nodiscard]] bool IsOpen() const { return state_.menuOpen; }
  [[nodiscard]] const ContextMenuState& State() const { return state_; }

  // The frame's pointer while the menu is open: it takes all of it.
  void Input(const MouseSample& mouse);
  // Up and Down move the highlight over the rows that do something, Return or Space
  // chooses, Escape closes; on the colour row Right (or Return) opens the picker, whose
  // swatches the arrows move through (app/menu_keys.cpp).
  void Key(KeyCommand command);
  void Draw() const;

 private:
  // What a click on `row` does (the colour row takes the hovered swatch); the menu stays
  // open for the caller to close.
  void ChooseRow(int row);
  // Opens the colour picker beside `row` (the picker row), where the pointer would open it.
  void OpenPicker(int row);
  void OpenPickerFromKeyboard(int row);
  void ChooseFromKeyboard();
  void NoteKeyboardPointer();

  const ShellState& shell_;
  LiveConfiguration& live_;
  SlotMenuCommands& commands_;
  ContextMenuState state_;
};

}  // namespace torq
