/*
 * Carries out the profile and reset commands on the shared live configuration and starts its
 * upload to the controller. The load and save commands get a path from the shell's dialogs and
 * pass it to LoadProfileFrom or SaveProfileTo, which do the file work and report failures. Loads
 * and resets change only what the program holds; WritePendingChangesCommand later picks the kind
 * of write from the dirty marks and starts it by changing the shell's state.
 */
#include "profiles/profile_actions.h"

#include <cstring>
#include <optional>
#include <vector>

#include "app/program_services.h"
#include "app/shell_state.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "config/record_log.h"
#include "platform/dialogs/dialogs.h"
#include "profiles/atomic_file.h"
#include "profiles/picked_file.h"
#include "profiles/profile_file.h"

namespace torq {
namespace {

void ReportError(const char* text) {
  ShowErrorMessage(text);
  LogLine("%s", text);
}

}  // namespace

bool LoadProfileFrom(const std::string& path) {
  // One byte more than a profile is enough to tell that the size is wrong.
  const std::optional<std::vector<std::uint8_t>> bytes = ReadPickedFile(path, PROFILE_FILE_SIZE + 1);
  if (!bytes) {
    ReportError(kProfileReadError);
    return false;
  }
  const std::optional<ConfigurationRecord> record = ParseProfile(*bytes);
  if (!record) {
    ReportError(kProfileNotValid);
    return false;
  }
  // Reached only after the file was read and parsed, so a refused file leaves the live record as
  // it was. The version is stamped after this copy, which would otherwise overwrite it.
  LiveRecord() = *record;
  // A profile is loaded as belonging to the firmware this tool carries, so that the
  // controller accepts it once written.
  LiveRecord().SetFirmwareVersion(REQUIRED_FIRMWARE_VERSION);
  LiveConfig().MarkAllDirty();
  return true;
}

bool SaveProfileTo(const std::string& path) {
  const ProfileBytes file = BuildProfile(LiveRecord());
  if (!ReplaceFileContents(path, file)) {
    ReportError(kProfileSaveError);
    return false;
  }
  return true;
}

void LoadProfileCommand() {
  if (Dialogs* dialogs = Shell().dialogs) {
    if (const std::optional<std::string> path = dialogs->OpenFile(kProfileFilter, kProfileExtension))
      (void)LoadProfileFrom(*path);
  }
  LiveConfig().unsavedChanges = true;
}

void SaveProfileCommand() {
  Dialogs* dialogs = Shell().dialogs;
  if (dialogs == nullptr) return;
  if (const std::optional<std::string> path = dialogs->SaveFile(kProfileFilter, kProfileExtension))
    (void)SaveProfileTo(*path);
}

void ResetFeatureCommand(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return;
  // Read before the defaults go in, so the branches below act on the feature the slot had when the
  // command came.
  const int feature = LiveRecord().SlotFeature(slot);
  RestoreFeatureDefaults(slot);
  if (feature == FEATURE_COMBO_SEQUENCES) {
    ClearActiveCombos();
    Combos().checkedCount = 0;
    Combos().checkedBytes = 0;
  } else if (feature == FEATURE_CUSTOM_IMAGE) {
    if (const auto& discard = Services().discardImage) discard();
  }
  LiveConfig().unsavedChanges = true;
}

void ResetToDefaultsCommand() {
  if (!AskQuestion(kResetAllQuestion)) return;
  LiveRecord() = DefaultRecord();
  LiveConfig().MarkAllDirty();
}

void WritePendingChangesCommand() {
  LiveConfiguration& live = LiveConfig();
  if (!live.unsavedChanges) return;
  // Cleared as the write starts, so a second click returns above until something marks a change
  // again.
  live.unsavedChanges = false;
  ShellState& shell = Shell();
  if (live.configDirty) {
    // The current state has to be saved before it is replaced; the other way round, savedState
    // would hold the write state itself.
    shell.savedState = shell.appState.load();
    shell.appState = STATE_FLASH_WRITE_START;
  } else {
    shell.syncWriteRequested = true;
    shell.savedState = shell.appState.load();
    shell.appState = STATE_WRITING_FLASH;
  }
}

}  // namespace torq
