// Reprogramming the controller with the firmware image the tool carries.
//
// The update runs on the caller's thread: erase the application area, write the body, let the
// controller compute the checksum of what it received and compare it with ours, write the
// header last and reset the controller. Without the header the controller's boot code never
// starts the application, so an update that fails anywhere leaves a controller that comes
// back in its boot program and can be updated again.
//
// A controller that already runs an application with the header is first made to drop it
// (ClearFirmwareId): its header is overwritten with zeros and it is reset; when it comes
// back in its boot program the connection starts the update by itself (autoUpdate).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "controller/controller_error.h"

namespace torq {

struct HidDevice;
struct ProgramStatus;
class Reporter;

// Progress texts and failure texts, shown in the progress panel (failures are logged too).
inline constexpr const char* kFirmwareHeading = "Updating Controller Firmware";
inline constexpr const char* kResettingHeading = "Controller resetting please wait!";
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

// Overwrites the controller's header with zeros and resets it (waiting for the restart).
// Fails when either fails; progressStep then says which, as the error does.
[[nodiscard]] ControllerResult<void> ClearFirmwareId(const std::shared_ptr<HidDevice>& device, ProgramStatus& status);

// Runs firmware updates on the caller's thread (the window's controller worker, or torqctl)
// and remembers the controller a successful one reset. It reads and writes only the
// program's status and log, which outlive it. The window and torqctl run the whole update
// through ControllerService::UpdateFirmware, which calls Run.
class FirmwareUpdater {
 public:
  FirmwareUpdater(ProgramStatus& status, const Reporter& reporter) : status_(status), reporter_(reporter) {}
  FirmwareUpdater(const FirmwareUpdater&) = delete;
  FirmwareUpdater& operator=(const FirmwareUpdater&) = delete;

  // The update on the calling thread. begun (when given) runs once the heading is set and
  // the update counts as running, before its first request.
  [[nodiscard]] ControllerResult<void> Run(const std::shared_ptr<HidDevice>& device,
                                           const std::function<void()>& begun = {});

  // The reprogramming itself, which Run wraps (tests call it alone): reports through the
  // progress values, the log and firmwareBusy, which it clears only when the update
  // succeeded, and returns the failed step with its address. Ends after the closing pause.
  [[nodiscard]] ControllerResult<void> Reprogram(const std::shared_ptr<HidDevice>& device);

  // True once a successful update has reset the controller and the connection it reset is
  // gone (`connected` is the connection's controller now): the controller has left the bus
  // since, whether or not it is already back. The state that waits for the controller to
  // leave uses it, because the controller may return before the worker's pause after the
  // reset ends.
  [[nodiscard]] bool ResetConnectionGone(const std::shared_ptr<HidDevice>& connected) const;

  // True while Run runs (on another thread than the one asking), its closing pause included.
  [[nodiscard]] bool Running() const { return running_.load() > 0; }

 private:
  // Sets the heading, clears the last failure and forgets the last reset controller.
  void Begin();

  ProgramStatus& status_;
  const Reporter& reporter_;
  mutable std::mutex mutex_;  // guards resetDevice_
  // The controller a successful update reset. Held (not only remembered) so that a new
  // connection can never reuse its address and look like the old one.
  std::shared_ptr<HidDevice> resetDevice_;
  std::atomic<int> running_{0};
};

}  // namespace torq
