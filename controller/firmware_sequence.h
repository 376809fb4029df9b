// The firmware update's own steps around the reprogramming, shared by the window's states
// and the controller service, so that both start and finish an update the same way:
//
//   1. StartFirmwareSequence: the update counts as busy; a controller that runs an
//      application this tool installed drops it (header cleared, reset) and must come back
//      in its boot program before the reprogramming; any other is reprogrammed at once.
//   2. The reprogramming (FirmwareUpdater), after which the controller restarts.
//   3. LoadDefaultsAfterFirmware once it is back: the new firmware starts from the built-in
//      configuration, which the full update then writes.
//
// Both front ends run the steps through ControllerService::UpdateFirmware: torqctl on its
// main thread, the window on its controller worker while its states show how far it is.
#pragma once

#include <memory>

#include "config/configuration_record.h"
#include "controller/controller_error.h"
#include "controller/progress_sink.h"

namespace torq {

struct HidDevice;
struct ProgramStatus;

enum class FirmwareStart {
  Reprogram,         // start the reprogramming now
  AwaitBootProgram,  // the controller was reset; the reprogramming starts when it is back
};

// Step 1 on device. Fails (stage ClearIdentity) when the installed application could not
// be dropped; progressStep then says why.
[[nodiscard]] ControllerResult<FirmwareStart> StartFirmwareSequence(ProgramStatus& status,
                                                                    const std::shared_ptr<HidDevice>& device,
                                                                    ProgressSink& progress);

// Step 3: the built-in record replaces the live one, everything marked for the full update.
void LoadDefaultsAfterFirmware(LiveConfiguration& live);

}  // namespace torq
