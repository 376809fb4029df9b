// The keyboard in the window: each frame's key, turned into a command by the key table
// (app/key_bindings.h), goes to whatever is open: the slot menu, the editor page, or the
// main screen with its focus (app/keyboard_focus.h).
#pragma once

#include "app/key_bindings.h"
#include "status/program_status.h"

namespace torq {

class ContextMenu;
class EditorHost;
class MainScreen;

enum class KeyOutcome {
  Handled,   // the frame goes on
  AskToEnd,  // Escape reached the main screen: the exit question decides
};

// The screens a key can reach, and the state that says which of them is showing.
struct KeyTargets {
  AppState state;
  ContextMenu& slotMenu;
  EditorHost& editorHost;
  MainScreen& mainScreen;
};

[[nodiscard]] KeyOutcome HandleKeyCommand(const KeyTargets& targets, KeyCommand command);

}  // namespace torq
