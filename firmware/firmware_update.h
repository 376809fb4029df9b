// Reprogramming the controller with the firmware image the tool carries.
//
// The update runs on a worker thread: erase the application area, write the body, let the
// controller compute the checksum of what it received and compare it with ours, write the
// header last and reset the controller. Without the header the controller's boot code never
// starts the application, so an update that fails anywhere leaves a controller that comes
// back in its boot program and can be updated again.
//
// A controller that already runs an application with the header is first made to drop it
// (ClearFirmwareId): its header is overwritten with zeros and it is reset; when it comes
// back in its boot program the connection starts the update by itself (autoUpdate).
#pragma once

#include <cstdint>
#include <memory>

namespace torq {

struct HidDevice;

// Progress texts and failure texts, shown in the progress panel (failures are logged too).
inline constexpr const char* kFirmwareHeading = "Updating Controller Firmware";
inline constexpr const char* kFirmwareDoneHeading = "Please Wait";
inline constexpr const char* kFirmwareStepInitialising = "Initialising Firmware Upgrade";
inline constexpr const char* kFirmwareStepErasing = "Erasing Flash";
inline constexpr const char* kFirmwareStepWriting = "Reprogramming firmware...";
inline constexpr const char* kFirmwareStepChecking = "Checking data...";
inline constexpr const char* kFirmwareRadioStateFailed = "Write Radio state failed";
inline constexpr const char* kFirmwareEraseFailed = "Erasing flash failed";
inline constexpr const char* kFirmwareWriteFailed = "Reprogramming firmware failed";
inline constexpr const char* kFirmwareChecksumFailed = "CRC generation failed";
inline constexpr const char* kFirmwareChecksumMismatch = "CRC check failed";
inline constexpr const char* kFirmwareHeaderFailed = "Writing signature failed";
inline constexpr const char* kFirmwareResetFailed = "Software reset failed";
inline constexpr const char* kClearIdWriteFailed = "ID clear - flash write error";
inline constexpr const char* kClearIdResetFailed = "Unable to reset device";

// Pauses of the update: before it starts, and at its end (short after a success; long
// after a failure, so the failure text stays readable while the controller settles).
constexpr int kFirmwareStartPauseMs = 750;
constexpr int kFirmwareSuccessPauseMs = 1000;
constexpr int kFirmwareFailurePauseMs = 15000;

// Overwrites the connected controller's header with zeros and resets it (waiting for the
// restart). False when either fails; progressStep then says which.
[[nodiscard]] bool ClearFirmwareId();

// Sets the firmware heading and STATE_FIRMWARE_UPDATE and starts ReprogramFirmwareComplete
// on its own thread with the connected controller. Called by the state machine (controller
// without the header) and by the connection (autoUpdate set).
void StartFirmwareUpdate();

// The thread body. Always returns 0; reports through the progress values, the log and
// firmwareBusy, which it clears only when the update succeeded.
int ReprogramFirmwareComplete(std::shared_ptr<HidDevice> device);

// True once a successful update has reset the controller and the connection it reset is
// gone: the controller has left the bus since, whether or not it is already back. The
// state that waits for the controller to leave uses it, because the controller may
// return before the worker's pause after the reset ends.
[[nodiscard]] bool FirmwareResetConnectionGone();

// True while a firmware thread is running, its closing pause included.
[[nodiscard]] bool FirmwareUpdateWorkerRunning();

// Waits until every started firmware thread has ended, earlier ones still in their closing
// pause included (shutdown and tests).
void JoinFirmwareUpdateWorker();

// Forgets the reset connection (tests).
void ResetFirmwareUpdateState();

}  // namespace torq
