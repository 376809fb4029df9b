/*
 * Turns menu rows and buttons into changes of the live configuration and into write requests. Load
 * and Save first ask for a path, then start a file job whose end callback reports a failure. Load
 * also sets unsavedChanges, the flag WritePendingChanges consumes. The two resets work on the live
 * configuration at once, without a file job.
 */
#include "app/profile_commands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/program_services.h"
#include "app/state_requests.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "platform/jobs/file_worker.h"
#include "platform/result/result.h"
#include "profiles/profile_file.h"
#include "profiles/profile_storage.h"
#include "setup/slot_settings.h"
#include "status/reporter.h"

namespace torq {

void ProfileCommands::Load() {
  const std::optional<std::string> path =
      parts_.dialogs != nullptr ? parts_.dialogs->OpenFile(kProfileFilter, kProfileExtension) : std::nullopt;
  if (!path) {
    parts_.live.unsavedChanges = true;
    return;
  }
  // The file is read on the file worker; the record changes, and a refusal is shown, on the
  // frame thread once the read has ended.
  parts_.fileJobs.Start<Result<std::vector<std::uint8_t>>>([path = *path] { return ReadProfileFile(path); },
                                                           [parts = parts_](Result<std::vector<std::uint8_t>> bytes) {
                                                             // parts is a copy, but its references still name the
                                                             // program's own objects, so the loaded record lands
                                                             // in the live configuration.
                                                             if (bytes) {
                                                               (void)LoadProfileBytes(*bytes, parts.live,
                                                                                      parts.reporter);
                                                             } else {
                                                               ReportProfileError(parts.reporter, bytes.GetError());
                                                             }
                                                             // Set once the read has ended: set earlier, a
                                                             // WritePendingChanges in between could clear it
                                                             // before the loaded record is there.
                                                             parts.live.unsavedChanges = true;
                                                           },
                                                           FileWorker::AtEnd::Abandon);
}

void ProfileCommands::Save() {
  if (parts_.dialogs == nullptr) return;
  const std::optional<std::string> path = parts_.dialogs->SaveFile(kProfileFilter, kProfileExtension);
  if (!path) return;
  // The profile is the record as it stands now; the worker writes that copy.
  parts_.fileJobs.Start<Result<void>>(
      [path = *path, file = BuildProfile(parts_.live.record)] { return WriteProfileFile(path, file); },
      [&reporter = parts_.reporter](const Result<void>& written) {
        // A successful save shows nothing and leaves unsavedChanges as it was.
        if (!written) ReportProfileError(reporter, written.GetError());
      },
      FileWorker::AtEnd::Finish);
}

void ProfileCommands::ResetFeature(int slot) {
  if (ResetSlotFeature(parts_.live, &parts_.combos, slot)) {
    // The service can be empty, so it is tested before the call.
    if (const auto& discard = parts_.services.discardImage) discard();
  }
}

void ProfileCommands::ResetToDefaults() {
  if (!parts_.reporter.Ask(kResetAllQuestion)) return;
  parts_.live.record = DefaultRecord();
  parts_.live.MarkAllDirty();
}

void ProfileCommands::WritePendingChanges() {
  LiveConfiguration& live = parts_.live;
  if (!live.unsavedChanges) return;
  // Cleared before the request, so a second click with no new change stops at the check above.
  // After a cancelled Load with configDirty false, the first click asks for RecordOnlyWrite.
  live.unsavedChanges = false;
  parts_.stateRequests.Request(live.configDirty ? StateRequest::Write : StateRequest::RecordOnlyWrite);
}

}  // namespace torq
