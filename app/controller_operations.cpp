#include "app/controller_operations.h"

#include "app/shell_state.h"
#include "app/state_machine.h"
#include "config/configuration_record.h"

#if __has_include("config/update_worker.h")
#include "config/update_worker.h"
#define TORQ_HAS_UPDATE_WORKER 1
#endif
#if __has_include("firmware/firmware_update.h")
#include "firmware/firmware_update.h"
#define TORQ_HAS_FIRMWARE_UPDATE 1
#endif

namespace torq {
namespace {
[[maybe_unused]] void Log(const char* text) {
  if (Shell().engine != nullptr) Shell().engine->System_Log("%s", text);
}
}  // namespace

void StartWriteWorker() {
#ifdef TORQ_HAS_UPDATE_WORKER
  StartControllerUpdate();
#else
  ShellState& shell = Shell();
  shell.progressHeading = kWriteHeading;
  shell.appState = STATE_FLASH_WRITE_WAIT;
  // Without the worker nothing can be written: report it as the worker reports a failure.
  Log("The controller update worker is not part of this build");
  shell.stopAfterError = true;
  shell.workerBusy = false;
#endif
}

void StartFirmwareWorker() {
#ifdef TORQ_HAS_FIRMWARE_UPDATE
  StartFirmwareUpdate();
#else
  ShellState& shell = Shell();
  shell.progressHeading = "Updating Controller Firmware";
  shell.appState = STATE_FIRMWARE_UPDATE;
  // firmwareBusy stays set: the update never completes, as after a failed one.
  shell.progressStep = "Write Radio state failed";
  Log("Write Radio state failed");
#endif
}

bool ClearControllerFirmwareId() {
#ifdef TORQ_HAS_FIRMWARE_UPDATE
  return ClearFirmwareId();
#else
  Shell().progressStep = "ID clear - flash write error";
  return false;
#endif
}

bool WriteRecordOnlyNow() {
#ifdef TORQ_HAS_UPDATE_WORKER
  return WriteRecordOnly();
#else
  bool written = WriteConfiguration();
  LiveConfiguration& live = LiveConfig();
  live.configDirty = false;
  for (auto& dirty : live.slotDirty) dirty = false;
  return written;
#endif
}

}  // namespace torq
