#include "controller/controller_service.h"

#include <algorithm>
#include <array>

#include "combos/combo_block.h"
#include "connection/controller_connection.h"
#include "controller/firmware_sequence.h"
#include "controller/firmware_update.h"
#include "controller/update_worker.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "profiles/profile_storage.h"
#include "status/program_status.h"
#include "status/reporter.h"

namespace torq {

// With 563 carried, a reported 562 is UpdateAvailable and 564 is Newer; UpdateFirmware treats
// Newer like UpToDate and leaves the controller alone.
FirmwareState CompareFirmware(std::uint16_t reported, std::uint16_t carried) {
  if (reported == carried) return FirmwareState::UpToDate;
  return reported < carried ? FirmwareState::UpdateAvailable : FirmwareState::Newer;
}

// An image that yields no version falls back to the required one, so callers have a number to
// compare in either case.
std::uint16_t CarriedFirmwareVersion() {
  return InstalledApplicationVersion(FirmwareImage()).value_or(REQUIRED_FIRMWARE_VERSION);
}

ControllerResult<ControllerSnapshot> ControllerService::Connect(const std::string& path) {
  ControllerConnection& connection = parts_.connection;
  if (Result<void> connected = connection.Connect(path.empty() ? nullptr : path.c_str()); !connected.Ok()) {
    ControllerStage stage = ControllerStage::NoAnswer;
    // Tested before the device, because a refused lock also leaves the connection without one and
    // would otherwise be reported as NotOpened.
    if (connection.RefusedBy()) {
      stage = ControllerStage::Locked;
    } else if (!connection.Device()) {
      stage = ControllerStage::NotOpened;
    }
    return Fail(ControllerError{stage, std::move(connected).GetError()});
  }
  if (!parts_.status.controllerConnected) {
    return Fail(ControllerError::At(ControllerStage::NoAnswer, "the controller did not answer the connect sequence"));
  }
  return Snapshot();
}

// Copies what the last connect and later edits left in memory; nothing is requested from the
// controller here.
ControllerSnapshot ControllerService::Snapshot() const {
  ControllerSnapshot snapshot;
  snapshot.reportedFirmware = static_cast<std::uint16_t>(parts_.status.controllerFirmware.load());
  snapshot.carriedFirmware = CarriedFirmwareVersion();
  snapshot.firmwareHeader = parts_.status.alreadyUpgraded;
  // The load refuses a record that fails its checks and marks the defaults that replace it
  // for upload; a record it accepted leaves nothing to upload.
  snapshot.recordValid = !parts_.live.configDirty;
  snapshot.record = parts_.live.record;
  const ActiveCombos& active = parts_.combos.active;
  for (int i = 0; i < active.count; ++i) snapshot.activeComboIds.push_back(active.ids[static_cast<std::size_t>(i)]);
  return snapshot;
}

// Compares flash with the live record as it is now, so it has to run after the write and before
// anything edits that record. Having no device counts as a failed read-back.
ControllerResult<void> ControllerService::VerifyRecord() const {
  const std::shared_ptr<HidDevice> device = parts_.connection.Device();
  std::array<std::uint8_t, CONFIG_RECORD_SIZE> stored{};
  if (!device || !ReadMemory(*device, CONFIG_RECORD_ADDRESS, stored)) {
    return Fail(
        ControllerError::At(ControllerStage::ReadBack, "the record could not be read back", "", CONFIG_RECORD_ADDRESS));
  }
  const auto written = parts_.live.record.Bytes();
  const auto differs = std::mismatch(written.begin(), written.end(), stored.begin());
  if (differs.first != written.end()) {
    // Only the first differing byte is reported: a difference at index 16 gives the record's
    // address plus 16.
    const auto offset = static_cast<std::uint32_t>(differs.first - written.begin());
    return Fail(ControllerError::At(ControllerStage::ReadBackDiffers,
                                    "the record read back differs from the one written", "",
                                    CONFIG_RECORD_ADDRESS + offset));
  }
  return Success<ControllerError>();
}

ControllerResult<void> ControllerService::WriteRecordChecked() {
  // A record is written for the firmware this tool carries; older firmware would refuse it
  // at the next connect, so the window never gets this far without the update.
  if (parts_.status.firmwareOutOfDate) {
    return Fail(ControllerError::At(ControllerStage::FirmwareTooOld,
                                    "the controller's firmware is older than the carried one"));
  }
  // A failed write returns here, so the read-back only follows a write that reported success.
  TORQ_TRY(parts_.updater.WriteRecordOnly(parts_.connection.Device()));
  return VerifyRecord();
}

ControllerResult<void> ControllerService::WriteRecordAlone() {
  return parts_.updater.WriteRecordOnly(parts_.connection.Device());
}

ControllerResult<void> ControllerService::WriteEverything(ProgressSink& progress) {
  return parts_.updater.WriteAll(parts_.connection.Device(), progress);
}

// The full update also writes the picture areas, but the read-back covers the record alone. Commit
// checks the firmware's age before coming here.
ControllerResult<void> ControllerService::WriteFull(ProgressSink& progress) {
  progress.Heading(kWriteHeading);
  TORQ_TRY(parts_.updater.WriteAll(parts_.connection.Device(), progress));
  return VerifyRecord();
}

// The dirty mark chooses the route: clear, the record alone is written; set, everything is. The
// age check is repeated below because the full route does not pass through WriteRecordChecked.
ControllerResult<void> ControllerService::Commit(ProgressSink& progress) {
  if (!parts_.live.configDirty) return WriteRecordChecked();
  if (parts_.status.firmwareOutOfDate) {
    return Fail(ControllerError::At(ControllerStage::FirmwareTooOld,
                                    "the controller's firmware is older than the carried one"));
  }
  TORQ_TRY(WriteFull(progress));
  // Reached only once the read-back matched; after a failure the changes still count as unsaved.
  parts_.live.unsavedChanges = false;
  return Success<ControllerError>();
}

ControllerResult<void> ControllerService::WriteDefaults() {
  // Replaced before the write because the read-back compares against the live record; the defaults
  // stay in memory even if the write fails.
  parts_.live.record = DefaultRecord();
  return WriteRecordChecked();
}

ControllerResult<void> ControllerService::Backup(const std::string& file) {
  // The live record then holds defaults that replaced a refused one, and saving them would pass
  // them off as the controller's own settings.
  if (parts_.live.configDirty) {
    return Fail(ControllerError::At(ControllerStage::NothingToBackUp, "the controller's record is not valid"));
  }
  if (Result<void> saved = SaveProfileTo(file, parts_.live.record, parts_.reporter); !saved.Ok())
    return Fail(ControllerError{ControllerStage::ProfileWrite, std::move(saved).GetError()});
  return Success<ControllerError>();
}

ControllerResult<void> ControllerService::Restore(const std::string& file) {
  if (Result<void> loaded = LoadProfileFrom(file, parts_.live, parts_.reporter); !loaded.Ok()) {
    // The two causes are told apart by the reason's text, so the profile loader must hand
    // kProfileNotValid on unchanged; every other reason counts as a read failure.
    const ControllerStage stage =
        loaded.GetError().reason == kProfileNotValid ? ControllerStage::ProfileInvalid : ControllerStage::ProfileRead;
    return Fail(ControllerError{stage, std::move(loaded).GetError()});
  }
  return WriteRecordChecked();
}

void ControllerReturn::LoadDefaults(LiveConfiguration& live) { LoadDefaultsAfterFirmware(live); }

bool ControllerReturn::BeforeDefaultsWrite(ProgressSink& progress) {
  progress.Heading(kWriteHeading);
  return true;
}

ControllerResult<FirmwareUpdateOutcome> ControllerService::UpdateFirmware(ControllerReturn& returns,
                                                                          ProgressSink& progress,
                                                                          FirmwareUpdatePlan plan) {
  ProgramStatus& status = parts_.status;
  const std::uint16_t carried = CarriedFirmwareVersion();
  if (plan.onlyWhenBehind && CompareFirmware(static_cast<std::uint16_t>(status.controllerFirmware.load()), carried) !=
                                 FirmwareState::UpdateAvailable)
    return FirmwareUpdateOutcome::NotNeeded;

  if (!plan.startsInBootProgram) {
    TORQ_TRY_ASSIGN(const FirmwareStart start, StartFirmwareSequence(status, parts_.connection.Device(), progress));
    if (start == FirmwareStart::AwaitBootProgram) TORQ_TRY(returns.AwaitReconnect(ControllerStage::AwaitBootProgram));
  }

  ControllerResult<void> reprogrammed =
      parts_.firmware.Run(parts_.connection.Device(), [&returns] { returns.ReprogrammingStarts(); });
  if (!reprogrammed.Ok()) {
    if (plan.failureEndsBusy) status.firmwareBusy = false;
    return Fail(std::move(reprogrammed).GetError());
  }
  TORQ_TRY(returns.AwaitReconnect(ControllerStage::AwaitRestart));

  // The new firmware starts from the built-in configuration; the full update writes it.
  LiveConfiguration& live = parts_.live;
  returns.LoadDefaults(live);
  if (!returns.BeforeDefaultsWrite(progress)) {
    return Fail(ControllerError::At(ControllerStage::WriteDefaults, "the update was stopped before its write"));
  }
  ControllerResult<void> written = parts_.updater.WriteAll(parts_.connection.Device(), progress);
  returns.AfterDefaultsWrite(written.Ok());
  if (!written.Ok()) {
    ControllerError error = std::move(written).GetError();
    error.stage = ControllerStage::WriteDefaults;
    return Fail(std::move(error));
  }
  live.unsavedChanges = false;
  if (plan.checksVersionAfter && status.controllerFirmware != carried) {
    return Fail(
        ControllerError::At(ControllerStage::VersionCheck, "the controller reports another version after the update"));
  }
  return FirmwareUpdateOutcome::Updated;
}

}  // namespace torq
