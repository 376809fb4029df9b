// The long controller operations the state machine starts: the full update worker, the
// firmware update worker and the clearing of an upgraded controller's firmware identity.
// These forward to the update worker and the firmware update.
#pragma once

namespace torq {

// Sets the write heading, STATE_FLASH_WRITE_WAIT and workerBusy, and starts the update
// worker thread; the worker clears workerBusy when it ends.
void StartWriteWorker();

// Starts the firmware worker (which sets its heading and STATE_FIRMWARE_UPDATE).
void StartFirmwareWorker();

// Overwrites the controller's firmware header and resets it; false on failure (the
// progress step then says why).
[[nodiscard]] bool ClearControllerFirmwareId();

// Writes only the configuration record, on the calling thread; true when written.
[[nodiscard]] bool WriteRecordOnlyNow();

}  // namespace torq
