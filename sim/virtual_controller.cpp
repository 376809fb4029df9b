/*
 * Gives the host and the tests access to a simulated USB bus whose timing and command handling
 * live in VirtualBus. Controllers, connections and watches share that bus through a shared_ptr and
 * reach a controller's state under the bus mutex. Opening, listing and plugging first run the
 * events already due, then act on the state that results. Plug notices go out through PostNotices
 * once the mutex is released. Handles and connections keep a controller's position in the bus's
 * vector, so that vector may grow but must not be reordered or shortened.
 */
#include "sim/virtual_controller.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "device/protocol.h"
#include "firmware/firmware_layout.h"
#include "sim/virtual_bus.h"

namespace torq {
namespace {

// Paths match without regard to letter case, so "virtual:HIDRAW0" opens "virtual:hidraw0". The
// sizes are compared first because std::equal would otherwise read past a shorter b.
bool SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// An open handle on one appearance of a controller. The appearance number is fixed at Open and
// goes to the bus with each read, write and flush, so that the bus can tell whether this
// connection still counts. The options are a copy, so the ids and report lengths stay as they were
// at opening.
class VirtualConnection final : public HidConnection {
 public:
  VirtualConnection(std::shared_ptr<VirtualBus> bus, int controller, std::uint64_t appearance,
                    const VirtualControllerOptions& options)
      : bus_(std::move(bus)), controller_(controller), appearance_(appearance), options_(options) {}

  std::uint16_t VendorId() const override { return options_.vendorId; }
  std::uint16_t ProductId() const override { return options_.productId; }
  std::string SerialNumber() const override { return options_.serialNumber; }
  std::size_t InputReportLength() const override { return options_.inputReportLength; }
  std::size_t OutputReportLength() const override { return options_.outputReportLength; }

  bool WriteReport(std::span<const std::uint8_t> report, int timeoutMs) override {
    bool written = false;
    {
      // A unique_lock, because the bus call is handed the lock itself and can let go of it while
      // it waits for time to pass.
      std::unique_lock lock(bus_->mutex);
      written = bus_->WriteLocked(lock, controller_, appearance_, report, timeoutMs);
    }
    // Runs after the inner scope has released the mutex; the same order holds wherever this file
    // posts notices.
    bus_->PostNotices();
    return written;
  }

  bool ReadReport(std::span<std::uint8_t> report, int timeoutMs) override {
    bool read = false;
    {
      std::unique_lock lock(bus_->mutex);
      read = bus_->ReadLocked(lock, controller_, appearance_, report, timeoutMs);
    }
    bus_->PostNotices();
    return read;
  }

  void FlushInputQueue() override {
    {
      std::lock_guard lock(bus_->mutex);
      // Brings the queue up to the present before clearing it. A report due at 10 ms is thus
      // discarded by a flush at 12 ms instead of turning up after it as stale input.
      bus_->ProcessUntilLocked(bus_->NowLocked());
      // A connection that is no longer alive must not empty the queue that a newer one reads from.
      if (bus_->ConnectionAlive(controller_, appearance_)) State().hostQueue.clear();
    }
    bus_->PostNotices();
  }

  void SetNumInputBuffers(int count) override {
    std::lock_guard lock(bus_->mutex);
    // Only recorded for the tests; the host queue keeps its depth.
    State().stats.lastNumInputBuffers = count;
  }

 private:
  ControllerState& State() { return *bus_->controllers[static_cast<std::size_t>(controller_)]; }

  std::shared_ptr<VirtualBus> bus_;
  int controller_;
  std::uint64_t appearance_;
  VirtualControllerOptions options_;
};

// Plugs and unplugs on one bus reach one sink while this lives.
class VirtualDeviceChangeWatch final : public DeviceChangeWatch {
 public:
  // The sink is held by the bus until the destructor stops the notices, so it must outlive this
  // watch.
  VirtualDeviceChangeWatch(std::shared_ptr<VirtualBus> bus, DeviceChangeSink& sink)
      : bus_(std::move(bus)), token_(bus_->StartNotices(sink)) {}
  ~VirtualDeviceChangeWatch() override { bus_->StopNotices(token_); }
  // A copy would stop the same token a second time.
  VirtualDeviceChangeWatch(const VirtualDeviceChangeWatch&) = delete;
  VirtualDeviceChangeWatch& operator=(const VirtualDeviceChangeWatch&) = delete;

 private:
  std::shared_ptr<VirtualBus> bus_;
  // Declared after bus_ because members are initialised in declaration order and the token comes
  // from a call through bus_.
  std::uint64_t token_;
};

}  // namespace

// --- firmware rules ---

FirmwareRule MarkerFirmwareRule(std::uint16_t applicationVersion) {
  return [applicationVersion](std::span<const std::uint8_t> flash) {
    FirmwareStatus status;
    // Guards the subspan below, which is undefined beyond the end. A flash too small for the
    // header yields the default status: no application, version 0.
    if (flash.size() < FIRMWARE_FLASH_ADDRESS + FIRMWARE_HEADER_SIZE) return status;
    status.applicationRuns = IsFirmwareHeader(flash.subspan(FIRMWARE_FLASH_ADDRESS, FIRMWARE_HEADER_SIZE));
    status.version = status.applicationRuns ? applicationVersion : 0;
    return status;
  };
}

// --- faults and trace ---

bool ParseFaultKind(std::string_view name, FaultKind& kind) {
  static constexpr std::pair<std::string_view, FaultKind> kNames[] = {
      {"drop-answer", FaultKind::DropAnswer},
      {"corrupt-answer", FaultKind::CorruptAnswer},
      {"wrong-tag", FaultKind::WrongTag},
      {"wrong-command", FaultKind::WrongCommand},
      {"stall", FaultKind::Stall},
      {"unplug", FaultKind::Unplug},
      {"bad-crc", FaultKind::BadCrc},
      {"erase-fail", FaultKind::EraseFail},
      {"kill", FaultKind::Kill},
  };
  // The match is exact and case-sensitive. kind is written only on a hit, so a caller's earlier
  // value survives an unknown name.
  for (const auto& [text, value] : kNames) {
    if (text == name) {
      kind = value;
      return true;
    }
  }
  return false;
}

bool ParseCommandName(std::string_view name, std::uint8_t& command) {
  static constexpr std::pair<std::string_view, std::uint8_t> kNames[] = {
      {"enable-input-reports", CMD_ENABLE_INPUT_REPORTS},
      {"disable-input-reports", CMD_DISABLE_INPUT_REPORTS},
      {"read-firmware-version", CMD_READ_FIRMWARE_VERSION},
      {"read-memory", CMD_READ_MEMORY},
      {"write-memory", CMD_WRITE_MEMORY},
      {"erase-memory", CMD_ERASE_MEMORY},
      {"send-radio-state", CMD_SEND_RADIO_STATE},
      {"reset-controller", CMD_RESET_CONTROLLER},
      {"generate-checksum", CMD_GENERATE_CHECKSUM},
  };
  // As with fault names, command stays untouched when nothing matches.
  for (const auto& [text, value] : kNames) {
    if (text == name) {
      command = value;
      return true;
    }
  }
  return false;
}

// --- VirtualController ---

VirtualController::VirtualController(std::shared_ptr<VirtualBus> bus, int index, VirtualControllerOptions options)
    : bus_(std::move(bus)), index_(index), path_("virtual:hidraw" + std::to_string(index)) {
  auto state = std::make_unique<ControllerState>();
  state->path = path_;
  state->flash.assign(kVirtualFlashSize, 0xFF);
  state->runningVersion = options.firmwareVersion;
  // The first run does not consult the firmware rule. With the flash still erased, the controller
  // reports firmwareVersion until a reset; the marker rule then finds no header and the boot
  // program takes over.
  state->applicationRuns = true;
  // Seed 0 is replaced by 1, so both seeds give the same sequence.
  state->randomState = options.randomSeed != 0 ? options.randomSeed : 1;
  // Moved last, since the lines above still read options.
  state->options = std::move(options);
  std::lock_guard lock(bus_->mutex);
  bus_->controllers.push_back(std::move(state));
}

// Looks the state up by position. The mutex is needed even for the lookup, because adding a
// controller can reallocate the vector.
ControllerState& VirtualController::State() const { return *bus_->controllers[static_cast<std::size_t>(index_)]; }

bool VirtualController::Plug() {
  bool done = false;
  {
    std::lock_guard lock(bus_->mutex);
    // A return after a reset that is already due takes place first. If it was due at 1520 ms and
    // Plug comes at 1600 ms, the controller is already back and Plug returns false.
    bus_->ProcessUntilLocked(bus_->NowLocked());
    if (!State().plugged) {
      bus_->PlugLocked(State());
      done = true;
    }
  }
  bus_->PostNotices();
  return done;
}

bool VirtualController::Unplug() {
  bool done = false;
  {
    std::lock_guard lock(bus_->mutex);
    bus_->ProcessUntilLocked(bus_->NowLocked());
    if (State().plugged) {
      bus_->UnplugLocked(State());
      done = true;
    } else {
      // Also cancels a return after a reset that is still pending.
      ++State().plugGeneration;
    }
  }
  bus_->PostNotices();
  return done;
}

bool VirtualController::IsPlugged() const {
  std::lock_guard lock(bus_->mutex);
  return State().plugged;
}

void VirtualController::ProgramFlash(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(bus_->mutex);
  std::vector<std::uint8_t>& flash = State().flash;
  // Must come before the subtraction below, which is unsigned and would wrap for an address past
  // the end.
  if (address >= flash.size()) return;
  // Bytes past the end are cut off: 16 bytes at 0xFFFF8 store only 8, as the flash ends at
  // 0x100000.
  const std::size_t size = std::min(bytes.size(), flash.size() - address);
  std::copy_n(bytes.begin(), size, flash.begin() + address);
  // Reported after the copy, since the observer is given the bytes now stored.
  State().FlashChanged(address, size);
}

void VirtualController::FillFlash(std::uint32_t address, std::size_t length, std::uint8_t value) {
  std::lock_guard lock(bus_->mutex);
  std::vector<std::uint8_t>& flash = State().flash;
  if (address >= flash.size()) return;
  std::fill_n(flash.begin() + address, std::min(length, flash.size() - address), value);
  State().FlashChanged(address, length);
}

void VirtualController::SetFlashObserver(FlashObserver observer) {
  std::lock_guard lock(bus_->mutex);
  // Earlier contents are not replayed; a caller that mirrors the flash has to fetch its starting
  // point with ReadFlash.
  State().flashObserver = std::move(observer);
}

std::vector<std::uint8_t> VirtualController::ReadFlash(std::uint32_t address, std::size_t length) const {
  std::lock_guard lock(bus_->mutex);
  const std::vector<std::uint8_t>& flash = State().flash;
  if (address >= flash.size()) return {};
  // The result is shorter than length when the range crosses the end of the flash, so callers
  // should check its size.
  const std::size_t size = std::min(length, flash.size() - address);
  return std::vector<std::uint8_t>(flash.begin() + address,
                                   flash.begin() + address + static_cast<std::ptrdiff_t>(size));
}

void VirtualController::SetFirmwareMarker(bool present) {
  std::uint8_t header[FIRMWARE_HEADER_SIZE];
  // The zeros also fill the bytes after the marker, which the header needs in order to be
  // accepted.
  std::memset(header, present ? 0x00 : 0xFF, sizeof header);
  if (present) std::memcpy(header, FIRMWARE_MARKER, FIRMWARE_MARKER_SIZE);
  // Changes the flash only: the running program stays until a reset applies the rule. ProgramFlash
  // takes the mutex, so it must not be held here.
  ProgramFlash(FIRMWARE_FLASH_ADDRESS, header);
}

bool VirtualController::ApplicationRuns() const {
  std::lock_guard lock(bus_->mutex);
  return State().applicationRuns;
}

std::uint16_t VirtualController::RunningVersion() const {
  std::lock_guard lock(bus_->mutex);
  return State().runningVersion;
}

void VirtualController::SetRunningVersion(std::uint16_t version) {
  std::lock_guard lock(bus_->mutex);
  State().runningVersion = version;
}

bool VirtualController::InputReportsOn() const {
  std::lock_guard lock(bus_->mutex);
  return State().inputReportsOn;
}

void VirtualController::InjectFault(Fault fault) {
  // Counting starts at 1, so 0 or a negative count means the next matching event.
  fault.at = std::max(1, fault.at);
  std::lock_guard lock(bus_->mutex);
  State().faults.push_back(fault);
}

void VirtualController::ClearFaults() {
  std::lock_guard lock(bus_->mutex);
  State().faults.clear();
  // A stall that has fired lives on in this flag, so emptying the list alone would leave the
  // controller silent.
  State().stalled = false;
}

std::vector<TraceEntry> VirtualController::Trace() const {
  std::vector<TraceEntry> trace;
  {
    std::lock_guard lock(bus_->mutex);
    trace = State().trace;
  }
  // Sorted on the copy, after the lock is released. Entries recorded at 5, 7, 6 and 6 ms come out
  // as 5, 6, 6, 7, and the stable sort keeps the two at 6 in recorded order.
  std::stable_sort(trace.begin(), trace.end(),
                   [](const TraceEntry& a, const TraceEntry& b) { return a.timeMs < b.timeMs; });
  return trace;
}

void VirtualController::ClearTrace() {
  std::lock_guard lock(bus_->mutex);
  State().trace.clear();
}

VirtualControllerStats VirtualController::Stats() const {
  std::lock_guard lock(bus_->mutex);
  return State().stats;
}

// --- VirtualHidTransport ---

VirtualHidTransport::VirtualHidTransport(LinkMode mode) : bus_(std::make_shared<VirtualBus>(mode)) {}

// The bus itself lives on while a controller, connection or watch still shares it.
VirtualHidTransport::~VirtualHidTransport() = default;

std::shared_ptr<VirtualController> VirtualHidTransport::AddController(VirtualControllerOptions options) {
  int index = 0;
  {
    std::lock_guard lock(bus_->mutex);
    index = static_cast<int>(bus_->controllers.size());
  }
  return std::make_shared<VirtualController>(bus_, index, std::move(options));
}

LinkMode VirtualHidTransport::Mode() const { return bus_->mode; }

void VirtualHidTransport::AdvanceClock(std::uint64_t ms) {
  if (bus_->mode != LinkMode::Instant) return;
  bus_->Sleep(static_cast<int>(ms));
}

std::vector<HidDeviceInfo> VirtualHidTransport::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
  std::vector<HidDeviceInfo> found;
  {
    std::lock_guard lock(bus_->mutex);
    // Lets a controller whose return is due appear in this very listing.
    bus_->ProcessUntilLocked(bus_->NowLocked());
    for (const auto& state : bus_->controllers) {
      if (!state->plugged) continue;
      // An id of 0 matches any controller, so Enumerate(0, 0) lists all that are plugged.
      if (vendorId != 0 && state->options.vendorId != vendorId) continue;
      if (productId != 0 && state->options.productId != productId) continue;
      found.push_back(HidDeviceInfo{state->path, state->options.vendorId, state->options.productId});
    }
  }
  bus_->PostNotices();
  return found;
}

std::unique_ptr<HidConnection> VirtualHidTransport::Open(const std::string& path) {
  // Stays null when no plugged controller has this path.
  std::unique_ptr<HidConnection> connection;
  {
    std::lock_guard lock(bus_->mutex);
    bus_->ProcessUntilLocked(bus_->NowLocked());
    for (std::size_t i = 0; i < bus_->controllers.size(); ++i) {
      const ControllerState& state = *bus_->controllers[i];
      if (state.plugged && SamePath(state.path, path)) {
        connection = std::make_unique<VirtualConnection>(bus_, static_cast<int>(i), state.appearance, state.options);
        break;
      }
    }
  }
  bus_->PostNotices();
  return connection;
}

std::unique_ptr<DeviceChangeWatch> VirtualHidTransport::WatchDeviceChanges(DeviceChangeSink& sink) {
  return std::make_unique<VirtualDeviceChangeWatch>(bus_, sink);
}

std::uint64_t VirtualHidTransport::NowMs() {
  std::lock_guard lock(bus_->mutex);
  return bus_->NowLocked();
}

void VirtualHidTransport::SleepMs(int ms) { bus_->Sleep(ms); }

void VirtualHidTransport::SetDefaultFirmwareRule(FirmwareRule rule) {
  std::lock_guard lock(bus_->mutex);
  // An empty rule restores the marker rule, so the bus keeps a callable default. Programs already
  // running are unaffected until their next reset.
  bus_->defaultFirmwareRule = rule ? std::move(rule) : MarkerFirmwareRule(0x0233);
}

VirtualSetup CreateVirtualController(VirtualControllerOptions options, LinkMode mode, bool plug) {
  VirtualSetup setup;
  setup.transport = std::make_shared<VirtualHidTransport>(mode);
  setup.controller = setup.transport->AddController(std::move(options));
  // No watch can exist yet, so this arrival is dropped. To observe it, pass plug as false, start a
  // watch and then call Plug.
  if (plug) setup.controller->Plug();
  return setup;
}

}  // namespace torq
