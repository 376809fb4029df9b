/*
 * Prepares a controller for reprogramming, telling the caller whether to start now or await a
 * reset, and later loads the default configuration.
 */
#include "controller/firmware_sequence.h"

#include "controller/firmware_update.h"
#include "status/program_status.h"

namespace torq {

ControllerResult<FirmwareStart> StartFirmwareSequence(ProgramStatus& status, const std::shared_ptr<HidDevice>& device,
                                                      ProgressSink& progress) {
  status.firmwareBusy = true;
  progress.Percent(0);
  progress.Step(nullptr);
  progress.Heading(nullptr);
  // With no installed application to drop, autoUpdate is left as it was and the caller starts the
  // reprogramming itself.
  if (!status.alreadyUpgraded) return FirmwareStart::Reprogram;
  // The connect that finds the controller back in its boot program starts the
  // reprogramming (autoUpdate).
  status.autoUpdate = true;
  progress.Heading(kResettingHeading);
  if (ControllerResult<void> cleared = ClearFirmwareId(device, status); !cleared.Ok()) {
    progress.Heading(nullptr);
    return Fail(std::move(cleared).GetError());
  }
  progress.Step("");
  return FirmwareStart::AwaitBootProgram;
}

void LoadDefaultsAfterFirmware(LiveConfiguration& live) {
  live.record = DefaultRecord();
  live.configDirty = true;
  // UploadFeatureData skips unmarked slots, so each needs its mark to get new pictures.
  for (auto& dirty : live.slotDirty) dirty = true;
}

}  // namespace torq
