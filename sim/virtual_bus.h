// The shared state behind a VirtualHidTransport: the controllers on the bus, the clock, the
// pending link events and the host's input queues. Internal to sim/; everything here is
// used with `mutex` held unless a function says otherwise.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/hid/device_change_queue.h"
#include "sim/virtual_controller.h"

namespace torq {

// The host keeps this many unread input reports per device and drops the newest beyond.
constexpr std::size_t kHostInputQueueReports = 63;

// One controller: its flash, its firmware state, its side of the link.
struct ControllerState {
  VirtualControllerOptions options;
  std::string path;
  std::vector<std::uint8_t> flash;
  FlashObserver flashObserver;

  // Tells the observer that flash[address, address + length) changed.
  void FlashChanged(std::uint64_t address, std::size_t length) const {
    if (!flashObserver || address >= flash.size()) return;
    const std::size_t size = std::min<std::size_t>(length, flash.size() - static_cast<std::size_t>(address));
    flashObserver(static_cast<std::uint32_t>(address),
                  std::span<const std::uint8_t>(flash).subspan(static_cast<std::size_t>(address), size));
  }

  bool plugged = false;
  // Changes every time the controller appears on the bus; a connection opened on an older
  // appearance is dead.
  std::uint64_t appearance = 0;
  // Changes on every plug and unplug, so a pending return after a reset is cancelled.
  std::uint64_t plugGeneration = 0;

  bool applicationRuns = true;
  std::uint16_t runningVersion = 0;
  bool inputReportsOn = false;
  // Changes whenever input reports are switched on or off, so older ticks stop.
  std::uint64_t inputReportGeneration = 0;
  bool stalled = false;

  // Link timing, in ms frames.
  std::uint64_t lastOutFrame = 0;
  std::uint64_t lastInFrame = 0;
  std::uint64_t lastStart = 0;
  std::uint64_t busyUntil = 0;

  std::deque<std::vector<std::uint8_t>> hostQueue;
  std::vector<Fault> faults;  // armed; `at` counts down the matching events still to come
  std::vector<TraceEntry> trace;
  VirtualControllerStats stats;
  std::uint32_t randomState = 1;
};

enum class BusEventKind { Deliver, LeaveAfterReset, ReturnAfterReset, InputReportTick };

struct BusEvent {
  BusEventKind kind = BusEventKind::Deliver;
  int controller = 0;
  std::uint64_t appearance = 0;      // Deliver: the appearance the answer belongs to
  std::uint64_t plugGeneration = 0;  // reset events: cancelled by a plug or unplug;
                                     // input report ticks: the input report generation
  std::vector<std::uint8_t> report;  // Deliver: the whole input report
};

class VirtualBus {
 public:
  explicit VirtualBus(LinkMode linkMode);
  ~VirtualBus();
  VirtualBus(const VirtualBus&) = delete;
  VirtualBus& operator=(const VirtualBus&) = delete;

  const LinkMode mode;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<ControllerState>> controllers;
  // What a controller without a rule of its own runs after a reset (guarded by mutex).
  FirmwareRule defaultFirmwareRule;

  // --- with mutex held ---
  [[nodiscard]] std::uint64_t NowLocked() const;
  // Runs every event due at or before time, in time order.
  void ProcessUntilLocked(std::uint64_t time);
  // Lets time pass until time (virtual: jumps; real: waits, releasing the lock).
  void WaitUntilLocked(std::unique_lock<std::mutex>& lock, std::uint64_t time);
  void Schedule(std::uint64_t time, BusEvent event);
  [[nodiscard]] bool HasEventBefore(std::uint64_t time, std::uint64_t& eventTime) const;
  [[nodiscard]] bool ConnectionAlive(int controller, std::uint64_t appearance) const;

  void PlugLocked(ControllerState& state);
  void UnplugLocked(ControllerState& state);

  // The host side of one connection.
  [[nodiscard]] bool WriteLocked(std::unique_lock<std::mutex>& lock, int controller, std::uint64_t appearance,
                                 std::span<const std::uint8_t> report, int timeoutMs);
  [[nodiscard]] bool ReadLocked(std::unique_lock<std::mutex>& lock, int controller, std::uint64_t appearance,
                                std::span<std::uint8_t> report, int timeoutMs);

  // Device changes waiting to be posted once the lock is released.
  std::vector<DeviceChange> pendingNotices;

  // --- without the lock ---
  // Posts the pending device changes to the watching sink (dropped when none).
  void PostNotices();
  // From now on notices go to sink; the token names this watch for StopNotices.
  [[nodiscard]] std::uint64_t StartNotices(DeviceChangeSink& sink);
  // Ends the watch named by token (a later watch stays). When it returns, no post to its
  // sink is under way.
  void StopNotices(std::uint64_t token);
  // Advances the virtual clock by ms (real time: sleeps).
  void Sleep(int ms);

 private:
  void RunEvent(const BusEvent& event, std::uint64_t time);
  void SchedulerLoop();

  std::uint64_t virtualNow_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::uint64_t nextSequence_ = 0;
  std::map<std::pair<std::uint64_t, std::uint64_t>, BusEvent> events_;
  bool stopping_ = false;

  // Held for the whole of a post, so that StopNotices waits for one under way. Taken
  // before `mutex`, never while holding it.
  std::mutex noticeMutex_;
  DeviceChangeSink* noticeSink_ = nullptr;
  std::uint64_t noticeToken_ = 0;

  std::thread scheduler_;
};

// The controller firmware's handling of one request that arrived in frame `frame`: applies
// its effect on flash and firmware state, and schedules the answer (if any) on the link.
void HandleRequest(VirtualBus& bus, int controller, std::span<const std::uint8_t> report, std::uint64_t frame);

// Pseudo-random busy time of one page erase.
[[nodiscard]] int EraseBusyMs(ControllerState& state);

}  // namespace torq
