// What each key does in the window, and the names the scenario runner's `key` lines use.
// One table, so that the keyboard help in the README, the runner and the window agree.
#pragma once

#include <optional>
#include <string_view>

namespace torq {

enum class KeyCommand {
  None,
  NextControl,      // Tab
  PreviousControl,  // Shift+Tab
  Left,
  Right,
  Up,
  Down,
  Confirm,      // Return: the focused control, or the open page's confirm
  Press,        // Space: the focused control
  OpenMenu,     // Shift+F10 or the Menu key: the focused slot's menu
  Cancel,       // Escape: closes what is open, else asks to end the program
  Undo,         // Ctrl+Z
  Redo,         // Ctrl+Shift+Z or Ctrl+Y
  Write,        // Ctrl+S: the write button
  LoadProfile,  // Ctrl+O
  SaveProfile,  // Ctrl+Shift+S
};

// The command of an engine key code (with its HGEK_SHIFT_HELD and HGEK_CTRL_HELD bits).
[[nodiscard]] KeyCommand CommandForKey(int engineKey);

// The engine key code of a runner key name ("tab", "shift+tab", "ctrl+z", ...); none for a
// name that is not in the table.
[[nodiscard]] std::optional<int> KeyNamed(std::string_view name);

}  // namespace torq
