#include "app/profile_commands.h"

#include <optional>
#include <string>

#include "app/program.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "profiles/profile_storage.h"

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
  if (slot < 0 || slot >= SLOT_COUNT) return;
  const int feature = program.live.record.SlotFeature(slot);
  RestoreFeatureDefaults(program.live, slot);
  if (feature == FEATURE_COMBO_SEQUENCES) {
    ClearActiveCombos(program.combos);
    program.combos.checkedCount = 0;
    program.combos.checkedBytes = 0;
  } else if (feature == FEATURE_CUSTOM_IMAGE) {
    if (const auto& discard = program.services.discardImage) discard();
  }
  program.live.unsavedChanges = true;
}

void ResetToDefaultsCommand(Program& program) {
  if (!program.reporter.Ask(kResetAllQuestion)) return;
  program.live.record = DefaultRecord();
  program.live.MarkAllDirty();
}

void WritePendingChangesCommand(Program& program) {
  LiveConfiguration& live = program.live;
  if (!live.unsavedChanges) return;
  live.unsavedChanges = false;
  ShellState& shell = program.shell;
  RequestState(shell, live.configDirty ? StateRequest::Write : StateRequest::RecordOnlyWrite);
}

}  // namespace torq
