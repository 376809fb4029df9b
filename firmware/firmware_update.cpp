#include "firmware/firmware_update.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell_state.h"
#include "config/record_log.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "device/crc32.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "platform/hid/hid_transport.h"

namespace torq {
namespace {

struct FirmwareWorkerData {
  std::mutex mutex;
  std::thread thread;
  // Earlier workers that may still be in their closing pause (up to 15 s after a failure).
  // A new update does not wait for them: they touch nothing shared any more, and the main
  // thread that starts the update must not stall. Joined at shutdown.
  std::vector<std::thread> finishing;
  // The controller a successful update reset. Held (not only remembered) so that a new
  // connection can never reuse its address and look like the old one.
  std::shared_ptr<HidDevice> resetDevice;
  // Firmware threads started and not yet ended.
  std::atomic<int> running{0};

  ~FirmwareWorkerData() {
    if (thread.joinable()) thread.join();
    for (std::thread& earlier : finishing) {
      if (earlier.joinable()) earlier.join();
    }
  }
};

FirmwareWorkerData& Data() {
  static FirmwareWorkerData data;
  return data;
}

// The checksum command names the body by its address in the controller's own address space.
static_assert(kChecksumStartAddress == kControllerFlashBase + FIRMWARE_BODY_ADDRESS);

// The image rounded up to whole words, the extra bytes zero.
using WorkImage = std::array<std::uint8_t, FIRMWARE_IMAGE_SIZE + 4>;

// The steps of the update; the first that fails names the text shown and logged.
const char* RunUpdateSteps(HidDevice& device, const WorkImage& image) {
  ShellState& shell = Shell();
  const std::span<const std::uint8_t> header(image.data(), FIRMWARE_HEADER_SIZE);
  const std::span<const std::uint8_t> body(image.data() + FIRMWARE_HEADER_SIZE, FIRMWARE_BODY_LENGTH);

  if (!SendRadioState(device)) return kFirmwareRadioStateFailed;

  shell.progressStep = kFirmwareStepErasing;
  if (!EraseMemory(device, FIRMWARE_FLASH_ADDRESS, FIRMWARE_AREA_SIZE)) return kFirmwareEraseFailed;

  shell.progressStep = kFirmwareStepWriting;
  if (!WriteMemory(device, FIRMWARE_BODY_ADDRESS, body, true)) return kFirmwareWriteFailed;

  shell.progressStep = kFirmwareStepChecking;
  std::uint32_t controllerCrc = 0;
  if (!GenerateChecksum(device, FIRMWARE_BODY_LENGTH, controllerCrc)) return kFirmwareChecksumFailed;
  if (controllerCrc != ControllerCrc32(body)) return kFirmwareChecksumMismatch;

  // The header goes last: only a controller that holds a checked body may start it.
  if (!WriteMemory(device, FIRMWARE_FLASH_ADDRESS, header, false)) return kFirmwareHeaderFailed;

  LogLine("ReprogramFirmwareComplete - Reset");
  if (!ResetController(device, true)) return kFirmwareResetFailed;
  return nullptr;
}

}  // namespace

bool ClearFirmwareId() {
  ShellState& shell = Shell();
  const std::shared_ptr<HidDevice> device = ActiveHidDevice();
  // Zeros can be written over the header without an erase: a write only clears bits.
  const std::uint8_t zeros[FIRMWARE_HEADER_SIZE] = {};
  if (!device || !SendRadioState(*device) || !WriteMemory(*device, FIRMWARE_FLASH_ADDRESS, zeros, false)) {
    shell.progressStep = kClearIdWriteFailed;
    return false;
  }
  if (!ResetController(*device, true)) {
    shell.progressStep = kClearIdResetFailed;
    return false;
  }
  shell.progressPercent = 0;
  shell.progressStep = "";
  return true;
}

int ReprogramFirmwareComplete(std::shared_ptr<HidDevice> device) {
  ShellState& shell = Shell();
  shell.progressPercent = 0;
  shell.progressStep = kFirmwareStepInitialising;
  ControllerSleep(kFirmwareStartPauseMs);

  const auto carried = FirmwareImage();
  WorkImage image{};
  std::copy(carried.begin(), carried.end(), image.begin());
  int pauseMs = kFirmwareFailurePauseMs;

  const char* failure = kFirmwareRadioStateFailed;
  if (device) {
    // The body write shows its own percentage, not a share of an overall upload.
    device->overallProgress = false;
    failure = RunUpdateSteps(*device, image);
  }

  if (failure == nullptr) {
    LogLine("Reset complete");
    pauseMs = kFirmwareSuccessPauseMs;
    shell.progressPercent = 100;
    shell.progressStep = "";
    shell.progressHeading = kFirmwareDoneHeading;
    {
      std::lock_guard lock(Data().mutex);
      Data().resetDevice = device;
    }
    shell.firmwareBusy = false;
  } else {
    // firmwareBusy stays set: the progress panel keeps the failure on screen.
    shell.progressStep = failure;
    LogLine("%s", failure);
  }

  ControllerSleep(pauseMs);
  return 0;
}

void StartFirmwareUpdate() {
  ShellState& shell = Shell();
  shell.progressHeading = kFirmwareHeading;
  shell.appState = STATE_FIRMWARE_UPDATE;

  {
    std::lock_guard lock(Data().mutex);
    Data().resetDevice.reset();
    if (Data().thread.joinable()) Data().finishing.push_back(std::move(Data().thread));
  }
  Data().running.fetch_add(1);
  std::thread worker([device = ActiveHidDevice()]() mutable {
    (void)ReprogramFirmwareComplete(std::move(device));
    Data().running.fetch_sub(1);
  });
  std::lock_guard lock(Data().mutex);
  Data().thread = std::move(worker);
}

bool FirmwareResetConnectionGone() {
  std::shared_ptr<HidDevice> reset;
  {
    std::lock_guard lock(Data().mutex);
    reset = Data().resetDevice;
  }
  return reset != nullptr && ActiveHidDevice() != reset;
}

bool FirmwareUpdateWorkerRunning() { return Data().running.load() > 0; }

void JoinFirmwareUpdateWorker() {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(Data().mutex);
    finished = std::move(Data().finishing);
    Data().finishing.clear();
    if (Data().thread.joinable()) finished.push_back(std::move(Data().thread));
  }
  for (std::thread& worker : finished) worker.join();
}

void ResetFirmwareUpdateState() {
  JoinFirmwareUpdateWorker();
  std::lock_guard lock(Data().mutex);
  Data().resetDevice.reset();
}

}  // namespace torq
