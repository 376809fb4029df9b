#include "app/profile_commands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "platform/jobs/file_worker.h"
#include "platform/result/result.h"
#include "profiles/profile_file.h"
#include "profiles/profile_storage.h"
#include "setup/slot_settings.h"

namespace torq {

void LoadProfileCommand(Program& program) {
  Dialogs* dialogs = program.shell.dialogs;
  const std::optional<std::string> path =
      dialogs != nullptr ? dialogs->OpenFile(kProfileFilter, kProfileExtension) : std::nullopt;
  if (!path) {
    program.live.unsavedChanges = true;
    return;
  }
  // The file is read on the file worker; the record changes, and a refusal is shown, on the
  // frame thread once the read has ended.
  program.fileJobs.Start<Result<std::vector<std::uint8_t>>>([path = *path] { return ReadProfileFile(path); },
                                                            [&program](Result<std::vector<std::uint8_t>> bytes) {
                                                              if (bytes) {
                                                                (void)LoadProfileBytes(*bytes, program.live,
                                                                                       program.reporter);
                                                              } else {
                                                                ReportProfileError(program.reporter, bytes.GetError());
                                                              }
                                                              program.live.unsavedChanges = true;
                                                            },
                                                            FileWorker::AtEnd::Abandon);
}

void SaveProfileCommand(Program& program) {
  Dialogs* dialogs = program.shell.dialogs;
  if (dialogs == nullptr) return;
  const std::optional<std::string> path = dialogs->SaveFile(kProfileFilter, kProfileExtension);
  if (!path) return;
  // The profile is the record as it stands now; the worker writes that copy.
  program.fileJobs.Start<Result<void>>(
      [path = *path, file = BuildProfile(program.live.record)] { return WriteProfileFile(path, file); },
      [&program](const Result<void>& written) {
        if (!written) ReportProfileError(program.reporter, written.GetError());
      },
      FileWorker::AtEnd::Finish);
}

void ResetFeatureCommand(Program& program, int slot) {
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
  live.unsavedChanges = false;
  ShellState& shell = program.shell;
  RequestState(shell, live.configDirty ? StateRequest::Write : StateRequest::RecordOnlyWrite);
}

}  // namespace torq
