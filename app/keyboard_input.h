// The keyboard in the window: each frame's key, turned into a command by the key table
// (app/key_bindings.h), goes to whatever is open: the slot menu, the editor page, or the
// main screen with its focus (app/keyboard_focus.h).
#pragma once

#include "app/key_bindings.h"

namespace torq {

struct Program;
class UIBase;

enum class KeyOutcome {
  Handled,   // the frame goes on
  AskToEnd,  // Escape reached the main screen: the exit question decides
};

[[nodiscard]] KeyOutcome HandleKeyCommand(Program& program, KeyCommand command);

// Opens the focused slot's menu from the keyboard, the first row highlighted.
void OpenSlotMenuFromKeyboard(Program& program, int slot);

// After the frame's pointer input on the main screen: with the pointer over nothing, the
// focused palette entry or slot shows its help and tooltip as a hovered one does.
void ShowFocusAsHover(Program& program);

// The focus ring over the main screen's focused control.
void DrawMainScreenFocus(const Program& program);

}  // namespace torq
