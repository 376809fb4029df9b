#include "app/keyboard_input.h"

#include "app/context_menu.h"
#include "app/editor_pages.h"
#include "app/main_screen.h"

namespace torq {

KeyOutcome HandleKeyCommand(const KeyTargets& targets, KeyCommand command) {
  const AppState state = targets.state;
  if (command == KeyCommand::Cancel) {
    // What is open closes first; only the bare main screen (and the screens without
    // controls) ask to end the program.
    if (targets.slotMenu.IsOpen()) {
      targets.slotMenu.Key(command);
      return KeyOutcome::Handled;
    }
    if (state == STATE_EDITING_APP) {
      targets.editorHost.Key(command);
      return KeyOutcome::Handled;
    }
    if (state == STATE_WORKING && targets.mainScreen.PutBackCarriedFeature()) return KeyOutcome::Handled;
    return KeyOutcome::AskToEnd;
  }
  if (targets.slotMenu.IsOpen()) {
    targets.slotMenu.Key(command);
  } else if (state == STATE_EDITING_APP) {
    targets.editorHost.Key(command);
  } else if (state == STATE_WORKING) {
    targets.mainScreen.Key(command);
  }
  return KeyOutcome::Handled;
}

}  // namespace torq
