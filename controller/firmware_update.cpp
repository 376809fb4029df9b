#include "controller/firmware_update.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "device/crc32.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "platform/hid/hid_transport.h"
#include "status/program_status.h"
#include "status/reporter.h"

namespace torq {
namespace {

// The checksum command names the body by its address in the controller's own address space.
static_assert(kChecksumStartAddress == kControllerFlashBase + FIRMWARE_BODY_ADDRESS);

// The image rounded up to whole words, the extra bytes zero.
using WorkImage = std::array<std::uint8_t, FIRMWARE_IMAGE_SIZE + 4>;

// The steps of the update; the first that fails names the text shown and logged, the step
// it failed in and the address it worked on.
ControllerResult<void> RunUpdateSteps(HidDevice& device, const WorkImage& image, ProgramStatus& shell,
                                      const Reporter& reporter) {
  const std::span<const std::uint8_t> header(image.data(), FIRMWARE_HEADER_SIZE);
  const std::span<const std::uint8_t> body(image.data() + FIRMWARE_HEADER_SIZE, FIRMWARE_BODY_LENGTH);
  const auto failed = [](const char* reason, const char* step, std::uint32_t address) {
    return Fail(ControllerError::At(ControllerStage::Reprogram, reason, step, address));
  };

  if (!SendRadioState(device))
    return failed(kFirmwareRadioStateFailed, kFirmwareStepInitialising, FIRMWARE_FLASH_ADDRESS);

  shell.progressStep = kFirmwareStepErasing;
  if (!EraseMemory(device, FIRMWARE_FLASH_ADDRESS, FIRMWARE_AREA_SIZE))
    return failed(kFirmwareEraseFailed, kFirmwareStepErasing, FIRMWARE_FLASH_ADDRESS);

  shell.progressStep = kFirmwareStepWriting;
  if (!WriteMemory(device, FIRMWARE_BODY_ADDRESS, body, true))
    return failed(kFirmwareWriteFailed, kFirmwareStepWriting, FIRMWARE_BODY_ADDRESS);

  shell.progressStep = kFirmwareStepChecking;
  std::uint32_t controllerCrc = 0;
  if (!GenerateChecksum(device, FIRMWARE_BODY_LENGTH, controllerCrc))
    return failed(kFirmwareChecksumFailed, kFirmwareStepChecking, FIRMWARE_BODY_ADDRESS);
  if (controllerCrc != ControllerCrc32(body))
    return failed(kFirmwareChecksumMismatch, kFirmwareStepChecking, FIRMWARE_BODY_ADDRESS);

  // The header goes last: only a controller that holds a checked body may start it.
  if (!WriteMemory(device, FIRMWARE_FLASH_ADDRESS, header, false))
    return failed(kFirmwareHeaderFailed, kFirmwareStepChecking, FIRMWARE_FLASH_ADDRESS);

  reporter.Log("ReprogramFirmwareComplete - Reset");
  if (!ResetController(device, true))
    return failed(kFirmwareResetFailed, kFirmwareStepChecking, FIRMWARE_FLASH_ADDRESS);
  return Success<ControllerError>();
}

// The literal among the failure texts that reason holds (the progress values keep pointers).
const char* FailureText(const ControllerError& error) {
  for (const char* text :
       {kFirmwareRadioStateFailed, kFirmwareEraseFailed, kFirmwareWriteFailed, kFirmwareChecksumFailed,
        kFirmwareChecksumMismatch, kFirmwareHeaderFailed, kFirmwareResetFailed}) {
    if (error.Reason() == text) return text;
  }
  return kFirmwareRadioStateFailed;
}

}  // namespace

ControllerResult<void> ClearFirmwareId(const std::shared_ptr<HidDevice>& device, ProgramStatus& shell) {
  // Zeros can be written over the header without an erase: a write only clears bits.
  const std::uint8_t zeros[FIRMWARE_HEADER_SIZE] = {};
  if (!device || !SendRadioState(*device) || !WriteMemory(*device, FIRMWARE_FLASH_ADDRESS, zeros, false)) {
    shell.progressStep = kClearIdWriteFailed;
    return Fail(ControllerError::At(ControllerStage::ClearIdentity, kClearIdWriteFailed, "", FIRMWARE_FLASH_ADDRESS));
  }
  if (!ResetController(*device, true)) {
    shell.progressStep = kClearIdResetFailed;
    return Fail(ControllerError::At(ControllerStage::ClearIdentity, kClearIdResetFailed, "", FIRMWARE_FLASH_ADDRESS));
  }
  shell.progressPercent = 0;
  shell.progressStep = "";
  return Success<ControllerError>();
}

ControllerResult<void> FirmwareUpdater::Reprogram(const std::shared_ptr<HidDevice>& device) {
  ProgramStatus& shell = status_;
  shell.progressPercent = 0;
  shell.progressStep = kFirmwareStepInitialising;
  if (device) device->link.Sleep(kFirmwareStartPauseMs);

  const auto carried = FirmwareImage();
  WorkImage image{};
  std::copy(carried.begin(), carried.end(), image.begin());
  int pauseMs = kFirmwareFailurePauseMs;

  ControllerResult<void> result = Fail(ControllerError::At(ControllerStage::Reprogram, kFirmwareRadioStateFailed,
                                                           kFirmwareStepInitialising, FIRMWARE_FLASH_ADDRESS));
  if (device) {
    // The body write shows its own percentage, not a share of an overall upload.
    device->overallProgress = false;
    result = RunUpdateSteps(*device, image, shell, reporter_);
  }

  if (result.Ok()) {
    reporter_.Log("Reset complete");
    pauseMs = kFirmwareSuccessPauseMs;
    shell.progressPercent = 100;
    shell.progressStep = "";
    shell.progressHeading = kFirmwareDoneHeading;
    {
      std::lock_guard lock(mutex_);
      resetDevice_ = device;
    }
    shell.firmwareBusy = false;
  } else {
    // firmwareBusy stays set: the progress panel keeps the failure on screen. The texts are
    // literals, so the pointer stays good after the result is gone.
    shell.progressStep = FailureText(result.GetError());
    shell.firmwareFailed = true;
    reporter_.Log("%s", result.GetError().Reason().c_str());
  }

  if (device) device->link.Sleep(pauseMs);
  return result;
}

void FirmwareUpdater::Begin() {
  status_.progressHeading = kFirmwareHeading;
  status_.firmwareFailed = false;
  std::lock_guard lock(mutex_);
  resetDevice_.reset();
}

ControllerResult<void> FirmwareUpdater::Run(const std::shared_ptr<HidDevice>& device,
                                            const std::function<void()>& begun) {
  Begin();
  running_.fetch_add(1);
  if (begun) begun();
  ControllerResult<void> result = Reprogram(device);
  running_.fetch_sub(1);
  return result;
}

bool FirmwareUpdater::ResetConnectionGone(const std::shared_ptr<HidDevice>& connected) const {
  std::shared_ptr<HidDevice> reset;
  {
    std::lock_guard lock(mutex_);
    reset = resetDevice_;
  }
  return reset != nullptr && connected != reset;
}

}  // namespace torq
