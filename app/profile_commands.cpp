/*
 * Carries out the menu and button commands by changing the live configuration and its flags or by
 * passing work on. Loading and saving go through a file dialog. Writing to the controller is not
 * done here, only requested from the shell's state machine.
 */
#include "app/profile_commands.h"

#include <optional>
#include <string>

#include "app/program.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "profiles/profile_storage.h"
#include "setup/slot_settings.h"

namespace torq {

void LoadProfileCommand(Program& program) {
  if (Dialogs* dialogs = program.shell.dialogs) {
    if (const std::optional<std::string> path = dialogs->OpenFile(kProfileFilter, kProfileExtension))
      (void)LoadProfileFrom(*path, program.live, program.reporter);
  }
  program.live.unsavedChanges = true;
}

void SaveProfileCommand(Program& program) {
  Dialogs* dialogs = program.shell.dialogs;
  if (dialogs == nullptr) return;
  if (const std::optional<std::string> path = dialogs->SaveFile(kProfileFilter, kProfileExtension))
    (void)SaveProfileTo(*path, program.live.record, program.reporter);
}

void ResetFeatureCommand(Program& program, int slot) {
  // The picture is discarded only when ResetSlotFeature returns true; an empty discardImage entry
  // is skipped, since calling an empty std::function throws.
  if (ResetSlotFeature(program.live, &program.combos, slot)) {
    if (const auto& discard = program.services.discardImage) discard();
  }
}

void ResetToDefaultsCommand(Program& program) {
  if (!program.reporter.Ask(kResetAllQuestion)) return;
  program.live.record = DefaultRecord();
  program.live.MarkAllDirty();
}

void WritePendingChangesCommand(Program& program) {
  LiveConfiguration& live = program.live;
  if (!live.unsavedChanges) return;
  // Cleared before the request, so a second click without a new change returns above and asks for
  // no second write.
  live.unsavedChanges = false;
  ShellState& shell = program.shell;
  RequestState(shell, live.configDirty ? StateRequest::Write : StateRequest::RecordOnlyWrite);
}

}  // namespace torq
