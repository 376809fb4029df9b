/*
 * Passes each controller operation straight on to the update worker or the firmware update and
 * returns any result unchanged.
 */
#include "app/controller_operations.h"

#include "config/update_worker.h"
#include "firmware/firmware_update.h"

namespace torq {

void StartWriteWorker() { StartControllerUpdate(); }

void StartFirmwareWorker() { StartFirmwareUpdate(); }

bool ClearControllerFirmwareId() { return ClearFirmwareId(); }

bool WriteRecordOnlyNow() { return WriteRecordOnly(); }

}  // namespace torq
