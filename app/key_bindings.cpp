/*
 * Ties each key to a runner name, an engine code with its Shift and Ctrl bits, and a command, all
 * in one table that is searched from the top by code or by name. Two rows may share a command, but
 * a repeated code or name would hide the later row.
 */
#include "app/key_bindings.h"

#include <array>

#include "platform/engine/engine.h"

namespace torq {
namespace {

struct KeyBinding {
  const char* name;
  int key;
  KeyCommand command;
};

constexpr int kShift = HGEK_SHIFT_HELD;
constexpr int kCtrl = HGEK_CTRL_HELD;

constexpr std::array<KeyBinding, 17> kBindings = {{
    {"tab", HGEK_TAB, KeyCommand::NextControl},
    {"shift+tab", HGEK_TAB | kShift, KeyCommand::PreviousControl},
    {"left", HGEK_LEFT, KeyCommand::Left},
    {"right", HGEK_RIGHT, KeyCommand::Right},
    {"up", HGEK_UP, KeyCommand::Up},
    {"down", HGEK_DOWN, KeyCommand::Down},
    {"return", HGEK_ENTER, KeyCommand::Confirm},
    {"space", HGEK_SPACE, KeyCommand::Press},
    {"shift+f10", HGEK_F10 | kShift, KeyCommand::OpenMenu},
    {"menu", HGEK_APPS, KeyCommand::OpenMenu},
    {"escape", HGEK_ESCAPE, KeyCommand::Cancel},
    {"ctrl+z", 'Z' | kCtrl, KeyCommand::Undo},
    {"ctrl+shift+z", 'Z' | kCtrl | kShift, KeyCommand::Redo},
    {"ctrl+y", 'Y' | kCtrl, KeyCommand::Redo},
    {"ctrl+s", 'S' | kCtrl, KeyCommand::Write},
    {"ctrl+o", 'O' | kCtrl, KeyCommand::LoadProfile},
    {"ctrl+shift+s", 'S' | kCtrl | kShift, KeyCommand::SaveProfile},
}};

}  // namespace

// The exact code is tried before Shift is dropped, so Ctrl+Shift+S saves a profile instead of
// writing. Ctrl+Shift+Y has no row and falls back to Ctrl+Y, Redo. Ctrl is never dropped: Ctrl+Tab
// gives None.
KeyCommand CommandForKey(int engineKey) {
  for (const KeyBinding& binding : kBindings) {
    if (binding.key == engineKey) return binding.command;
  }
  // Shift changes only the keys that have a Shift binding of their own: Shift+Return is
  // still Return.
  if ((engineKey & kShift) != 0) return CommandForKey(engineKey & ~kShift);
  return KeyCommand::None;
}

std::optional<int> KeyNamed(std::string_view name) {
  for (const KeyBinding& binding : kBindings) {
    if (name == binding.name) return binding.key;
  }
  return std::nullopt;
}

}  // namespace torq
