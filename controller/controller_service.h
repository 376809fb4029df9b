// The operations a user performs on a controller, for every front end: connect and read,
// commit the pending changes, write the defaults, back up to a profile and restore from one,
// and the whole firmware update with the write of the defaults after it.
//
// Each runs on the calling thread (the window's worker, or torqctl's main thread), reports
// how far it has come through the caller's progress sink and ends with a typed result that
// names the stage, the step and the address where it failed. The service owns nothing: it
// works on the connection, the live configuration and the writers its owner hands it, all
// of which outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "controller/controller_error.h"
#include "controller/progress_sink.h"

namespace torq {

class ControllerConnection;
class ControllerUpdater;
class FirmwareUpdater;
class Reporter;
struct ComboState;
struct ProgramStatus;

// What a connect read from the controller.
struct ControllerSnapshot {
  std::uint16_t reportedFirmware = 0;
  std::uint16_t carriedFirmware = 0;
  bool firmwareHeader = false;  // the application area starts with this tool's marker
  bool recordValid = false;     // false: the controller's record was refused (defaults shown)
  ConfigurationRecord record{};
  std::vector<std::uint32_t> activeComboIds;
};

// How the firmware the controller reports stands to the one the tool carries.
enum class FirmwareState { UpToDate, UpdateAvailable, Newer };
[[nodiscard]] FirmwareState CompareFirmware(std::uint16_t reported, std::uint16_t carried);
// The version of the firmware image the tool carries.
[[nodiscard]] std::uint16_t CarriedFirmwareVersion();

// How a firmware update waits for the controller it reset: the controller leaves the bus and
// comes back (perhaps under another path), and must be connected again through the
// service's connection before the update goes on. The front end knows how to wait (torqctl
// polls the bus; the window follows its device notices).
//
// The other calls are the points where the window does its own part of the update between
// the shared steps (its states, its write journal); a front end without one keeps them as
// they are.
class ControllerReturn {
 public:
  virtual ~ControllerReturn() = default;
  // stage: AwaitBootProgram after the identity was cleared, AwaitRestart after the
  // reprogramming. Fails with that stage when the controller did not come back connected.
  [[nodiscard]] virtual ControllerResult<void> AwaitReconnect(ControllerStage stage) = 0;
  // The reprogramming has its heading and is about to send its first request.
  virtual void ReprogrammingStarts() {}
  // The controller is back with the new firmware: the built-in configuration replaces the
  // live one (LoadDefaultsAfterFirmware).
  virtual void LoadDefaults(LiveConfiguration& live);
  // Around the full update that writes those defaults; false from Before stops the update
  // before it starts (the front end is ending). After gets whether the write went through.
  [[nodiscard]] virtual bool BeforeDefaultsWrite(ProgressSink& progress);
  virtual void AfterDefaultsWrite(bool written) { (void)written; }
};

// Where an update starts and how it ends for each front end.
struct FirmwareUpdatePlan {
  // Only a controller behind the carried firmware is updated (else NotNeeded).
  bool onlyWhenBehind = true;
  // The controller is already back in its boot program (a connect found it there with
  // autoUpdate set): the update starts with the reprogramming.
  bool startsInBootProgram = false;
  // A failed reprogramming ends the update's busy state (the window keeps it: its failure
  // stays on screen until a controller arrives).
  bool failureEndsBusy = true;
  // The version the controller reports after the write must be the carried one.
  bool checksVersionAfter = true;

  // The plan of the player's window: it updates whatever the player agreed to update, as
  // it always has.
  [[nodiscard]] static FirmwareUpdatePlan Window(bool inBootProgram) {
    return FirmwareUpdatePlan{false, inBootProgram, false, false};
  }
};

enum class FirmwareUpdateOutcome { NotNeeded, Updated };

// The parts the service works on; they belong to its owner.
struct ControllerServiceParts {
  ControllerConnection& connection;
  LiveConfiguration& live;
  ComboState& combos;
  ProgramStatus& status;
  const Reporter& reporter;
  ControllerUpdater& updater;
  FirmwareUpdater& firmware;
};

class ControllerService {
 public:
  explicit ControllerService(ControllerServiceParts parts) : parts_(parts) {}

  // The connect sequence on the controller at path (empty: the first one found); the live
  // record then holds the controller's (or the defaults, when its own was refused).
  [[nodiscard]] ControllerResult<ControllerSnapshot> Connect(const std::string& path);
  // What the last connect read, as the live state holds it now.
  [[nodiscard]] ControllerSnapshot Snapshot() const;

  // Writes the pending changes: the full update when something the controller shows has
  // changed (configDirty), else the record alone; then reads the record back and compares.
  [[nodiscard]] ControllerResult<void> Commit(ProgressSink& progress);
  // The window's two writes, which send the controller exactly what the window always has:
  // the record alone (with the closing version read and settle pause) and the full update,
  // neither read back. A failed transfer is the error.
  [[nodiscard]] ControllerResult<void> WriteRecordAlone();
  [[nodiscard]] ControllerResult<void> WriteEverything(ProgressSink& progress);
  // The built-in record, written alone and read back.
  [[nodiscard]] ControllerResult<void> WriteDefaults();
  // The controller's record into a profile file.
  [[nodiscard]] ControllerResult<void> Backup(const std::string& file);
  // A profile file's record into the controller, written alone and read back.
  [[nodiscard]] ControllerResult<void> Restore(const std::string& file);
  // The whole update for a controller behind the carried firmware: drop an installed
  // application, reprogram, and write the built-in configuration with the full update.
  [[nodiscard]] ControllerResult<FirmwareUpdateOutcome> UpdateFirmware(ControllerReturn& returns,
                                                                       ProgressSink& progress,
                                                                       FirmwareUpdatePlan plan = {});

 private:
  [[nodiscard]] ControllerResult<void> WriteRecordChecked();
  [[nodiscard]] ControllerResult<void> VerifyRecord() const;
  [[nodiscard]] ControllerResult<void> WriteFull(ProgressSink& progress);

  ControllerServiceParts parts_;
};

}  // namespace torq
