// The virtual controller: a software Torq controller behind the same HidTransport interface
// as real hardware, for the tests, the benchmarks and torq-demo.
//
// VirtualHidTransport is the USB bus with its host side: it holds one or more
// VirtualControllers, enumerates the plugged ones, opens them, and runs the link model on
// its clock. Hand it to the program as its transport and the tool talks to it.
//
// The controller:
// - 1 MiB of NOR flash, erased (0xFF) when created. An erase sets a 4096-byte page to
//   0xFF; a write ANDs into it, so a missing erase shows up as corrupted data.
// - Firmware: it reports its version, keeps the application area at 0x20000, computes the
//   controller CRC-32 over a requested range, and on a reset leaves the bus and comes back
//   after a delay, then runs the installed application when the FirmwareRule accepts the
//   flash, else a boot program that still answers every command.
// - Link model: one report per 1 ms USB frame in each direction; an answer never in the
//   frame of its request; a command is taken only once the previous one has started;
//   erases keep the controller busy (30 to 45 ms a page, now and then 400 ms); the host
//   queues at most 63 input reports and drops the newest beyond that.
// - Clock: LinkMode::Instant runs a virtual clock that jumps to the next event whenever
//   the host waits (unit tests take no real time); LinkMode::Usb runs in real time.
// - Input reports: between the enable and disable commands the controller also sends its
//   game pad state every few ms; the protocol skips those while it waits for an answer.
// - Faults on demand (InjectFault) and a trace of every report in both directions.
//
// Plugging and unplugging post an arrival (with the device path) or a removal to the sink
// of the current WatchDeviceChanges watch, like the hot-plug monitor of the real backend;
// without a watch they are dropped.
//
// Everything is thread-safe: one mutex per bus guards all controllers of that bus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/hid_transport.h"

namespace torq {

class VirtualBus;  // the shared state behind a VirtualHidTransport (sim/virtual_bus.h)
struct ControllerState;

constexpr std::size_t kVirtualFlashSize = 1024 * 1024;
// Where the tool keeps its configuration record (for tests that read it back).
constexpr std::uint32_t kConfigurationRecordAddress = 0x8C000;

enum class LinkMode {
  Instant,  // virtual clock: waits jump ahead, the link still keeps its frame timing
  Usb,      // real time
};

// What the controller runs after a reset, decided from its flash.
struct FirmwareStatus {
  bool applicationRuns = false;  // false: the boot program runs
  std::uint16_t version = 0;     // the version the running program reports
};
using FirmwareRule = std::function<FirmwareStatus(std::span<const std::uint8_t> flash)>;

// The rule a bus uses until another is set: the application runs when its 16-byte header
// at 0x20000 holds the marker "QUARN_DFU" followed by zeros; it then reports
// applicationVersion (0x0233 on a new bus). The firmware image's own rule (how its body
// yields its version) can replace it for one bus with
// VirtualHidTransport::SetDefaultFirmwareRule.
[[nodiscard]] FirmwareRule MarkerFirmwareRule(std::uint16_t applicationVersion);

enum class FaultKind {
  DropAnswer,     // the Nth answer is never sent
  CorruptAnswer,  // the Nth answer has its argument and data bytes (6-31) inverted
  WrongTag,       // the Nth answer carries another tag
  WrongCommand,   // the Nth answer carries another command code
  Stall,          // from the Nth request on, nothing is answered (until unplugged or reset)
  Unplug,         // the controller leaves the bus when the Nth request arrives
  BadCrc,         // the Nth checksum command answers a wrong value
  EraseFail,      // the Nth erase request leaves its page as it was and is not answered
  Kill,           // the program is killed (SIGKILL) when the Nth request arrives, before the
                  // controller acts on it: a crash in the middle of a write, for the runner
};

// Runner names: "drop-answer", "corrupt-answer", "wrong-tag", "wrong-command", "stall",
// "unplug", "bad-crc", "erase-fail", "kill". False for an unknown name.
[[nodiscard]] bool ParseFaultKind(std::string_view name, FaultKind& kind);

// Runner names of the commands the controller knows: "enable-input-reports",
// "disable-input-reports", "read-firmware-version", "read-memory", "write-memory",
// "erase-memory", "send-radio-state", "reset-controller", "generate-checksum". False for
// an unknown name.
[[nodiscard]] bool ParseCommandName(std::string_view name, std::uint8_t& command);

// The request addresses a fault waits for, both ends included. One address alone matches
// exactly that address (the first chunk of an area, say).
struct AddressRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0xFFFFFFFF;

  constexpr AddressRange() = default;
  constexpr AddressRange(std::uint32_t address) : first(address), last(address) {}  // NOLINT: one address
  constexpr AddressRange(std::uint32_t from, std::uint32_t to) : first(from), last(to) {}
  [[nodiscard]] constexpr bool Contains(std::uint32_t address) const { return address >= first && address <= last; }
};

// A fault armed on a controller, e.g. Fault{FaultKind::DropAnswer, CMD_WRITE_MEMORY,
// CUSTOM_IMAGE_ADDRESS}: the answer to the first write at that address is lost.
//
// It waits for the events of its kind (answers for the answer faults, requests for Stall,
// Unplug and Kill, checksum commands for BadCrc, erase requests for EraseFail) whose request
// carries `command` (any when not given) and an address in `addresses`; it fires on the
// at-th of those from the moment it is armed, 1 being the next. Each fault fires once.
struct Fault {
  FaultKind kind = FaultKind::DropAnswer;
  std::optional<std::uint8_t> command;
  AddressRange addresses;
  int at = 1;

  constexpr Fault() = default;
  // The at-th event of its kind, whatever the request.
  constexpr Fault(FaultKind faultKind, int count) : kind(faultKind), at(count) {}
  // The at-th event of its kind whose request carries `code` at an address in `range`.
  constexpr Fault(FaultKind faultKind, std::uint8_t code, AddressRange range = {}, int count = 1)
      : kind(faultKind), command(code), addresses(range), at(count) {}
};

// Told of every change to a controller's flash, as it happens: the address and the bytes
// now stored there (a written chunk as the flash holds it after the AND, an erased page).
// Called with the bus's lock held, on whichever thread made the change; it must not call
// back into the bus. The runner and torqctl keep a file of the flash up to date with it,
// so that a program killed in the middle of a write leaves exactly the flash the controller
// was left with.
using FlashObserver = std::function<void(std::uint32_t address, std::span<const std::uint8_t> bytes)>;

enum class TraceDirection { Out, In };

// One report on the wire. Out: a request the controller took; In: an answer it sent to the
// host (dropped: the host queue was full and it was lost).
struct TraceEntry {
  std::uint64_t timeMs = 0;
  TraceDirection direction = TraceDirection::Out;
  std::vector<std::uint8_t> report;  // whole report, report id first
  bool dropped = false;
};

struct VirtualControllerOptions {
  std::uint16_t vendorId = kControllerVendorId;
  std::uint16_t productId = kControllerProductId;
  std::string serialNumber;            // empty: the controller reports none
  std::size_t inputReportLength = 33;  // report id + 32 payload bytes
  std::size_t outputReportLength = 33;
  // The version of the application the controller runs when first plugged in.
  std::uint16_t firmwareVersion = 0x0233;
  // The version the boot program reports.
  std::uint16_t bootProgramVersion = 0x0100;
  // Empty: the bus's default rule at the time of each reset.
  FirmwareRule firmwareRule;
  // After a reset answer: gone from the bus after resetLeaveMs, back resetReturnMs later.
  int resetLeaveMs = 20;
  int resetReturnMs = 1500;
  // Erase busy time of one page: uniform in [eraseMinMs, eraseMaxMs]; one page in
  // eraseWorstEvery (0: never) takes eraseWorstMs.
  int eraseMinMs = 30;
  int eraseMaxMs = 45;
  int eraseWorstMs = 400;
  int eraseWorstEvery = 256;
  // While input reports are on, the controller sends its game pad state (an input report
  // without the tag) every inputReportIntervalMs; 0 never.
  int inputReportIntervalMs = 4;
  // Time the controller spends on the checksum command.
  int checksumBusyMs = 20;
  std::uint32_t randomSeed = 1;
};

// Counters for tests.
struct VirtualControllerStats {
  int requests = 0;             // requests taken from the bus
  int answers = 0;              // answers sent (including ones the host dropped)
  int droppedByHost = 0;        // answers lost to a full host queue
  int maxHostQueueDepth = 0;    // most unread answers queued at once
  int resets = 0;               // resets performed
  int lastNumInputBuffers = 0;  // the host's last SetNumInputBuffers request
};

class VirtualController {
 public:
  // Use VirtualHidTransport::AddController.
  VirtualController(std::shared_ptr<VirtualBus> bus, int index, VirtualControllerOptions options);
  VirtualController(const VirtualController&) = delete;
  VirtualController& operator=(const VirtualController&) = delete;

  // Device path, unique per controller on its bus, e.g. "virtual:hidraw0".
  [[nodiscard]] const std::string& DevicePath() const { return path_; }

  // Puts the controller on the bus (posts an arrival). False when already plugged.
  bool Plug();
  // Takes it off the bus (posts a removal); open connections fail from now on.
  // False when not plugged.
  bool Unplug();
  [[nodiscard]] bool IsPlugged() const;

  // Flash access for setting up and checking, bypassing the erase-and-AND rules.
  void ProgramFlash(std::uint32_t address, std::span<const std::uint8_t> bytes);
  void FillFlash(std::uint32_t address, std::size_t length, std::uint8_t value);
  [[nodiscard]] std::vector<std::uint8_t> ReadFlash(std::uint32_t address, std::size_t length) const;
  // Writes the 16-byte application header at 0x20000: "QUARN_DFU" and seven zeros, or an
  // erased header (0xFF) for none.
  void SetFirmwareMarker(bool present);
  // Every change of the flash from now on goes to observer (none: an empty function).
  void SetFlashObserver(FlashObserver observer);

  // What runs now and the version it reports.
  [[nodiscard]] bool ApplicationRuns() const;
  [[nodiscard]] std::uint16_t RunningVersion() const;
  // Replaces the running program's version at once (tests of the connect sequence).
  void SetRunningVersion(std::uint16_t version);
  [[nodiscard]] bool InputReportsOn() const;

  void InjectFault(Fault fault);
  void ClearFaults();

  // Every report both ways, in time order.
  [[nodiscard]] std::vector<TraceEntry> Trace() const;
  void ClearTrace();
  [[nodiscard]] VirtualControllerStats Stats() const;

 private:
  // This controller's state on its bus; use with the bus mutex held.
  [[nodiscard]] ControllerState& State() const;

  std::shared_ptr<VirtualBus> bus_;
  int index_;
  std::string path_;
};

class VirtualHidTransport final : public HidTransport {
 public:
  explicit VirtualHidTransport(LinkMode mode = LinkMode::Instant);
  ~VirtualHidTransport() override;

  // A new controller on this bus, not plugged yet, flash erased.
  [[nodiscard]] std::shared_ptr<VirtualController> AddController(VirtualControllerOptions options = {});

  [[nodiscard]] LinkMode Mode() const;
  // The rule of every controller on this bus whose options name none.
  void SetDefaultFirmwareRule(FirmwareRule rule);
  // Virtual clock only: moves time on, running whatever falls due (answers reaching the
  // host queue, a reset controller leaving or coming back). The runner calls it once per
  // frame. Ignored in real time.
  void AdvanceClock(std::uint64_t ms);

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  std::unique_ptr<HidConnection> Open(const std::string& path) override;
  // Plugs and unplugs (the user's and a reset's) are posted to sink while the watch lives.
  std::unique_ptr<DeviceChangeWatch> WatchDeviceChanges(DeviceChangeSink& sink) override;
  std::uint64_t NowMs() override;
  void SleepMs(int ms) override;

  [[nodiscard]] const std::shared_ptr<VirtualBus>& Bus() const { return bus_; }

 private:
  std::shared_ptr<VirtualBus> bus_;
};

// Convenience for tests and the runner: a new transport in mode with one controller built
// from options (plugged when plug is set).
struct VirtualSetup {
  std::shared_ptr<VirtualHidTransport> transport;
  std::shared_ptr<VirtualController> controller;
};
[[nodiscard]] VirtualSetup CreateVirtualController(VirtualControllerOptions options = {},
                                                   LinkMode mode = LinkMode::Instant, bool plug = true);

}  // namespace torq
