#include "device/connection.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "app/controller_fade.h"
#include "app/shell_state.h"
#include "config/configuration_record.h"
#include "config/record_log.h"
#include "device/controller_lock.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "firmware/firmware_layout.h"
#include "firmware/firmware_update.h"
#include "platform/hid/hid_transport.h"

namespace torq {
namespace {

struct ConnectionState {
  std::shared_ptr<HidDevice> device;
  ConnectionPause pause;
  // Held from a successful open until the device is dropped.
  ControllerLock lock;
  std::optional<LockHolder> refusedBy;
};

ConnectionState& State() {
  static ConnectionState state;
  return state;
}

void DropDevice() {
  State().device.reset();
  State().lock.Release();
  SetActiveHidDevice(nullptr);
}

// Input reports off and the host's queue emptied, so that nothing stale is read later.
void QuietDevice(HidDevice& device) {
  (void)DisableInputReports(device);
  if (device.HidDevHandle) device.HidDevHandle->FlushInputQueue();
}

void Pause(int ms) {
  if (State().pause) {
    State().pause(ms);
  } else {
    ControllerSleep(ms);
  }
}

// The controller carries an application installed by this tool when the first bytes of
// its application area are the firmware marker (the rest of the header is not looked at).
bool CarriesFirmwareMarker(HidDevice& device) {
  std::array<std::uint8_t, FIRMWARE_HEADER_SIZE> header{};
  if (!ReadMemory(device, FIRMWARE_FLASH_ADDRESS, header)) return false;
  return std::memcmp(header.data(), FIRMWARE_MARKER, FIRMWARE_MARKER_SIZE) == 0;
}

// Another program on this controller would interleave its reports with ours: leave it
// alone until that program lets go. A lock file that cannot be made does not stop us.
bool LockController(const std::string& path) {
  ConnectionState& state = State();
  state.refusedBy.reset();
  switch (state.lock.Acquire(path, program_invocation_short_name)) {
    case LockOutcome::HeldByOther:
      state.refusedBy = state.lock.Holder();
      LogLine("Controller in use by %s", DescribeLockHolder(*state.refusedBy).c_str());
      return false;
    case LockOutcome::Failed:
      LogLine("Controller lock: %s", state.lock.Error().c_str());
      return true;
    case LockOutcome::Taken:
    case LockOutcome::NotNeeded:
      return true;
  }
  return true;
}

}  // namespace

std::optional<LockHolder> ConnectionRefusedBy() { return State().refusedBy; }

bool RegisterControllerNotifications(WindowHandle /*window*/) {
  // The notifications reach the window through the engine, which owns it.
  const std::shared_ptr<HidTransport> transport = CurrentHidTransport();
  Engine* engine = Shell().engine;
  if (!transport || engine == nullptr || !transport->WatchDeviceChanges(*engine)) {
    LogLine("Notification failure");
    return false;
  }
  return true;
}

void SetConnectionPause(ConnectionPause pause) { State().pause = std::move(pause); }

std::shared_ptr<HidDevice> ConnectedDevice() { return State().device; }

void ResetConnection() {
  DropDevice();
  State().pause = nullptr;
}

void WriteRadioState(const char* path) {
  ShellState& shell = Shell();
  // A worker that still holds the old device keeps it alive until it ends; we only let go.
  DropDevice();
  auto device = std::make_shared<HidDevice>();
  const bool opened = path != nullptr ? OpenControllerPath(*device, path) : OpenController(*device);
  if (!opened) return;
  if (!LockController(device->path)) return;
  State().device = device;
  SetActiveHidDevice(device);

  if (!SendRadioState(*device)) {
    LogLine("WriteRadioState - FAIL");
    ShowErrorMessage(kRadioStateFailBox);
    ControllerRemoved();
    return;
  }
  std::uint16_t version = 0;
  if (!ReadFirmwareVersion(*device, version)) {
    LogLine("ERROR Reading firmware version");
    ControllerRemoved();
    return;
  }
  Pause(kVersionReadPauseMs);
  LogLine("Device Version = 0x%04x", static_cast<unsigned>(version));

  // During a firmware update the controller comes and goes with a boot program whose record
  // means nothing; the record is loaded again once the update has finished.
  int loaded = 1;
  if (!shell.firmwareBusy) {
    loaded = LoadConfiguration(*device, version);
    if (loaded == LOAD_READ_FAILED) {
      // The device stays open but does not count as connected; the next arrival replaces it.
      QuietDevice(*device);
      return;
    }
  }
  shell.controllerFirmware = version;
  shell.controllerConnected = true;
  if (loaded == 1) LogLine("Data mismatch - check version number");

  if (!EnableInputReports(*device)) {
    LogLine("Unable to enable Input Reports");
    QuietDevice(*device);
    return;
  }
  ControllerArrived();
  QuietDevice(*device);
  shell.alreadyUpgraded = false;
  if (CarriesFirmwareMarker(*device)) {
    LogLine("Device already upgraded");
    shell.alreadyUpgraded = true;
  }

  if (shell.autoUpdate) {
    LogLine("Auto update activated");
    shell.autoUpdate = false;
    StartFirmwareUpdate();
  } else if (version < REQUIRED_FIRMWARE_VERSION) {
    LogLine("Firmware %d < %d - update required", static_cast<int>(version), kRequiredFirmwareDecimal);
    shell.firmwareOutOfDate = true;
  }
  QuietDevice(*device);
}

void ControllerArrived() { BeginControllerFadeIn(); }

void ControllerRemoved() {
  ShellState& shell = Shell();
  if (std::shared_ptr<HidDevice> device = State().device) {
    QuietDevice(*device);
    DropDevice();
  }
  shell.controllerConnected = false;
  shell.controllerFirmware = 0;
  // The fade-out itself leaves the waiting state and the firmware states alone: there the
  // controller is expected to come and go.
  BeginControllerFadeOut();
}

}  // namespace torq
