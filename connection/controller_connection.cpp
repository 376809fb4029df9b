#include "connection/controller_connection.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "firmware/firmware_layout.h"
#include "platform/hid/hid_transport.h"
#include "status/program_status.h"
#include "status/reporter.h"

namespace torq {
namespace {

// Input reports off and the host's queue emptied, so that nothing stale is read later.
void QuietDevice(HidDevice& device) {
  (void)DisableInputReports(device);
  if (device.HidDevHandle) device.HidDevHandle->FlushInputQueue();
}

// The controller carries an application installed by this tool when the first bytes of
// its application area are the firmware marker (the rest of the header is not looked at).
bool CarriesFirmwareMarker(HidDevice& device) {
  std::array<std::uint8_t, FIRMWARE_HEADER_SIZE> header{};
  if (!ReadMemory(device, FIRMWARE_FLASH_ADDRESS, header)) return false;
  return std::memcmp(header.data(), FIRMWARE_MARKER, FIRMWARE_MARKER_SIZE) == 0;
}

}  // namespace

std::unique_ptr<DeviceChangeWatch> ControllerConnection::RegisterControllerNotifications(DeviceChangeSink& sink) {
  std::unique_ptr<DeviceChangeWatch> watch;
  if (link_.transport) watch = link_.transport->WatchDeviceChanges(sink);
  if (!watch) target_.reporter.Log("Notification failure");
  return watch;
}

std::shared_ptr<HidDevice> ControllerConnection::Device() const {
  std::lock_guard lock(deviceMutex_);
  return device_;
}

void ControllerConnection::SetDevice(std::shared_ptr<HidDevice> device) {
  if (!device) lock_.Release();
  std::shared_ptr<HidDevice> previous;
  {
    std::lock_guard lock(deviceMutex_);
    previous = std::exchange(device_, std::move(device));
  }
  // previous is released outside the lock: closing a device may take a moment. A worker
  // that still holds it keeps it alive until it ends; the connection only lets go.
}

// The path the bus lists for path: an arrival's path is upper-cased by the hot-plug hook,
// and the lock belongs to the node itself, which every other program names as listed.
std::string ControllerConnection::ListedPath(const std::string& path) const {
  if (link_.transport) {
    for (const HidDeviceInfo& info : link_.transport->Enumerate(kControllerVendorId, kControllerProductId))
      if (SameDevicePath(info.path, path)) return info.path;
  }
  return path;
}

// Another program on this controller would interleave its reports with ours: leave it
// alone until that program lets go.
bool ControllerConnection::LockController(const std::string& path) {
  refusedBy_.reset();
  switch (lock_.Acquire(ListedPath(path), CurrentProgramName())) {
    case LockOutcome::HeldByOther:
      refusedBy_ = lock_.Holder();
      target_.reporter.Log("Controller in use by %s", DescribeLockHolder(*refusedBy_).c_str());
      return false;
    case LockOutcome::Failed: target_.reporter.Log("Controller lock: %s", lock_.Error().c_str()); return true;
    case LockOutcome::Taken:
    case LockOutcome::NotNeeded: return true;
  }
  return true;
}

void ControllerConnection::ReportOpenFailure(const char* path) {
  const std::shared_ptr<HidTransport>& transport = link_.transport;
  if (!transport || !events_.openRefused) return;
  // Arrivals name every HID node that comes; only a controller's is worth a word. The
  // hot-plug hook upper-cases paths, so the node is named as the system lists it.
  for (const HidDeviceInfo& info : transport->Enumerate(kControllerVendorId, kControllerProductId)) {
    if (path != nullptr && !SameDevicePath(info.path, path)) continue;
    const DeviceOpenDiagnosis diagnosis = transport->DiagnoseOpen(info.path);
    if (diagnosis.kind == DeviceOpenError::PermissionDenied || diagnosis.kind == DeviceOpenError::Busy) {
      events_.openRefused(OpenRefusal{info.path, diagnosis});
    }
    return;
  }
}

void ControllerConnection::Pause(int ms) const {
  if (pause_) {
    pause_(ms);
  } else {
    link_.Sleep(ms);
  }
}

void ControllerConnection::WriteRadioState(const char* path) { (void)Connect(path); }

Result<void> ControllerConnection::Connect(const char* path) {
  ProgramStatus& status = target_.status;
  const Reporter& reporter = target_.reporter;
  SetDevice(nullptr);
  // RefusedBy speaks of this connect only, also when it fails before reaching the lock.
  refusedBy_.reset();
  auto device = std::make_shared<HidDevice>(link_);
  const bool opened = path != nullptr ? OpenControllerPath(*device, path) : OpenController(*device);
  const auto failed = [](const char* reason) { return Fail(Error::Because(reason)); };
  if (!opened) {
    ReportOpenFailure(path);
    return failed("the controller could not be opened");
  }
  if (!LockController(device->path)) return failed("the controller is in use");
  SetDevice(device);

  if (!SendRadioState(*device)) {
    reporter.Log("WriteRadioState - FAIL");
    reporter.ShowError(kRadioStateFailBox);
    ControllerRemoved();
    return failed(kRadioStateFailBox);
  }
  std::uint16_t version = 0;
  if (!ReadFirmwareVersion(*device, version)) {
    reporter.Log("ERROR Reading firmware version");
    ControllerRemoved();
    return failed("ERROR Reading firmware version");
  }
  Pause(kVersionReadPauseMs);
  reporter.Log("Device Version = 0x%04x", static_cast<unsigned>(version));

  // During a firmware update the controller comes and goes with a boot program whose record
  // means nothing; the record is loaded again once the update has finished.
  // After an update has failed the controller is taken as it comes: its version decides.
  const bool recordRead = !status.firmwareBusy || status.firmwareFailed;
  if (recordRead) {
    const LoadResult loaded = LoadConfiguration(*device, version, target_.live, target_.combos, reporter);
    if (loaded == LoadResult::ReadFailed) {
      // The device stays open but does not count as connected; the next arrival replaces it.
      QuietDevice(*device);
      return failed("the record could not be read");
    }
    // The controller's own record has nothing the controller lacks; defaults that replaced
    // an invalid one stay marked until they are written.
    if (loaded == LoadResult::Usable) target_.live.unsavedChanges = false;
    if (events_.recordLoaded) events_.recordLoaded(loaded);
  }
  status.controllerFirmware = version;
  status.controllerConnected = true;
  if (!recordRead) reporter.Log("Data mismatch - check version number");

  if (!EnableInputReports(*device)) {
    reporter.Log("Unable to enable Input Reports");
    QuietDevice(*device);
    // The controller is connected all the same; only its input reports stay off.
    return Success();
  }
  if (events_.arrived) events_.arrived();
  QuietDevice(*device);
  status.alreadyUpgraded = false;
  if (CarriesFirmwareMarker(*device)) {
    reporter.Log("Device already upgraded");
    status.alreadyUpgraded = true;
  }

  if (status.autoUpdate) {
    reporter.Log("Auto update activated");
    status.autoUpdate = false;
    // The worker owns the controller from its first request on: the closing quiet comes
    // first, or its request and the flush would fall among the worker's answers.
    QuietDevice(*device);
    if (events_.firmwareUpdateNeeded) events_.firmwareUpdateNeeded(device);
    return Success();
  }
  if (version < REQUIRED_FIRMWARE_VERSION) {
    reporter.Log("Firmware %d < %d - update required", static_cast<int>(version), kRequiredFirmwareDecimal);
    status.firmwareOutOfDate = true;
  }
  QuietDevice(*device);
  return Success();
}

void ControllerConnection::ControllerRemoved() {
  if (std::shared_ptr<HidDevice> device = Device()) {
    QuietDevice(*device);
    SetDevice(nullptr);
  }
  target_.status.controllerConnected = false;
  target_.status.controllerFirmware = 0;
  // The fade-out itself leaves the waiting state and the firmware states alone: there the
  // controller is expected to come and go.
  if (events_.removed) events_.removed();
}

void ControllerConnection::CloseAtExit() {
  std::shared_ptr<HidDevice> device = Device();
  if (!device || !device->isOpen) return;
  device->inputReportsOn = false;
  // The program is ending: a controller that does not answer changes nothing.
  (void)DisableInputReports(*device);
  if (device->HidDevHandle) device->HidDevHandle->FlushInputQueue();
  (void)ResetController(*device, false);
  // Let go of the connection's reference; the handle closes with the last one.
  device.reset();
  SetDevice(nullptr);
  pause_ = nullptr;
}

}  // namespace torq
