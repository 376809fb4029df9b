/*
 * Keeps link events in a time-ordered queue and plays them against the controllers, on a virtual
 * clock that jumps or in real milliseconds since construction. A write waits for its frame and
 * hands the report to HandleRequest, which schedules the answer; running that event puts it in the
 * host queue, where a read picks it up. In instant mode the caller's own waits run the events,
 * while in USB mode a scheduler thread runs them too. Plugging and unplugging only collect notices
 * under the mutex; PostNotices delivers them once it is released.
 */
#include "sim/virtual_bus.h"

#include <algorithm>
#include <cstring>

namespace torq {

VirtualBus::VirtualBus(LinkMode linkMode)
    : mode(linkMode), defaultFirmwareRule(MarkerFirmwareRule(0x0233)), start_(std::chrono::steady_clock::now()) {
  // In real time nobody may be waiting when a reset controller is due to come back, so a
  // small thread runs the events as they fall due.
  if (mode == LinkMode::Usb) scheduler_ = std::thread([this] { SchedulerLoop(); });
}

VirtualBus::~VirtualBus() {
  {
    // Set under the mutex so that the scheduler cannot miss it between testing stopping_ and
    // starting to wait. The lock must end before the join, because the loop needs it to leave.
    std::lock_guard lock(mutex);
    stopping_ = true;
  }
  changed.notify_all();
  if (scheduler_.joinable()) scheduler_.join();
}

std::uint64_t VirtualBus::NowLocked() const {
  if (mode == LinkMode::Instant) return virtualNow_;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

void VirtualBus::Schedule(std::uint64_t time, BusEvent event) {
  // The sequence number keeps keys unique, so events due in the same millisecond all stay in the
  // map and run in the order they were scheduled.
  events_.emplace(std::make_pair(time, nextSequence_++), std::move(event));
  changed.notify_all();
}

bool VirtualBus::HasEventBefore(std::uint64_t time, std::uint64_t& eventTime) const {
  // An event due exactly at time counts as well, matching what ProcessUntilLocked would run.
  if (events_.empty() || events_.begin()->first.first > time) return false;
  eventTime = events_.begin()->first.first;
  return true;
}

void VirtualBus::ProcessUntilLocked(std::uint64_t time) {
  while (!events_.empty() && events_.begin()->first.first <= time) {
    const std::uint64_t eventTime = events_.begin()->first.first;
    // Taken out of the map before it runs, because RunEvent may schedule more. The loop looks at
    // the front again each round, so a new event that is already due runs in the same pass.
    BusEvent event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    if (mode == LinkMode::Instant) virtualNow_ = std::max(virtualNow_, eventTime);
    RunEvent(event, eventTime);
  }
}

void VirtualBus::WaitUntilLocked(std::unique_lock<std::mutex>& lock, std::uint64_t time) {
  if (mode == LinkMode::Instant) {
    ProcessUntilLocked(time);
    virtualNow_ = std::max(virtualNow_, time);
    return;
  }
  // A notification for something else can end the wait early, hence the loop around it. The lock
  // is released meanwhile, so callers must check the connection again afterwards.
  const auto wakeAt = start_ + std::chrono::milliseconds(time);
  while (!stopping_ && std::chrono::steady_clock::now() < wakeAt) changed.wait_until(lock, wakeAt);
  ProcessUntilLocked(NowLocked());
}

bool VirtualBus::ConnectionAlive(int controller, std::uint64_t appearance) const {
  const ControllerState& state = *controllers[static_cast<std::size_t>(controller)];
  return state.plugged && state.appearance == appearance;
}

void VirtualBus::RunEvent(const BusEvent& event, std::uint64_t time) {
  ControllerState& state = *controllers[static_cast<std::size_t>(event.controller)];
  switch (event.kind) {
    case BusEventKind::Deliver: {
      // An answer still in the controller when it left the bus is never sent.
      if (!state.plugged || state.appearance != event.appearance) return;
      TraceEntry entry{time, TraceDirection::In, event.report, false};
      // Counts reports that the full queue then drops, and the pad's own input reports as well as
      // answers.
      ++state.stats.answers;
      if (state.hostQueue.size() >= kHostInputQueueReports) {
        entry.dropped = true;
        ++state.stats.droppedByHost;
      } else {
        state.hostQueue.push_back(event.report);
        state.stats.maxHostQueueDepth =
            std::max(state.stats.maxHostQueueDepth, static_cast<int>(state.hostQueue.size()));
      }
      state.trace.push_back(std::move(entry));
      changed.notify_all();
      return;
    }
    case BusEventKind::LeaveAfterReset:
      if (state.plugGeneration != event.plugGeneration || !state.plugged) return;
      // Unplugging raises plugGeneration, so the return must be scheduled after it to carry the
      // new value. If the leave event carries 1, the return carries 2; a plug in between makes it
      // 3 and the return is ignored.
      UnplugLocked(state);
      // The reset is not an unplug by the user: the return stays scheduled.
      Schedule(time + static_cast<std::uint64_t>(std::max(0, state.options.resetReturnMs)),
               BusEvent{BusEventKind::ReturnAfterReset, event.controller, 0, state.plugGeneration, {}});
      return;
    case BusEventKind::InputReportTick: {
      if (!state.plugged || state.appearance != event.appearance || !state.inputReportsOn ||
          state.inputReportGeneration != event.plugGeneration) {
        return;
      }
      // The game pad's own input report: buttons released, sticks centred. It shares the
      // IN frames with the answers and carries no tag.
      std::vector<std::uint8_t> input(state.options.inputReportLength, 0);
      if (input.size() > 5) input[2] = input[3] = input[4] = input[5] = 0x80;
      // Moves past a frame already taken: a tick at 20 with lastInFrame 20 is delivered at 21. The
      // next tick still counts from 20, so the interval does not drift.
      const std::uint64_t frame = std::max(time, state.lastInFrame + 1);
      state.lastInFrame = frame;
      Schedule(frame, BusEvent{BusEventKind::Deliver, event.controller, state.appearance, 0, std::move(input)});
      Schedule(time + static_cast<std::uint64_t>(state.options.inputReportIntervalMs),
               BusEvent{BusEventKind::InputReportTick, event.controller, state.appearance, event.plugGeneration, {}});
      return;
    }
    case BusEventKind::ReturnAfterReset: {
      if (state.plugGeneration != event.plugGeneration || state.plugged) return;
      const FirmwareRule& rule = state.options.firmwareRule ? state.options.firmwareRule : defaultFirmwareRule;
      const FirmwareStatus status = rule(state.flash);
      state.applicationRuns = status.applicationRuns;
      state.runningVersion = status.applicationRuns ? status.version : state.options.bootProgramVersion;
      PlugLocked(state);
      return;
    }
  }
}

void VirtualBus::PlugLocked(ControllerState& state) {
  state.plugged = true;
  // Connections and undelivered reports of the previous appearance stop matching here. Unplugging
  // leaves the number alone, which is why ConnectionAlive tests plugged too.
  ++state.appearance;
  ++state.plugGeneration;
  state.stalled = false;
  state.inputReportsOn = false;
  state.hostQueue.clear();
  pendingNotices.push_back({DeviceChange::Kind::Arrival, state.path});
  changed.notify_all();
}

void VirtualBus::UnplugLocked(ControllerState& state) {
  state.plugged = false;
  ++state.plugGeneration;
  state.hostQueue.clear();
  pendingNotices.push_back({DeviceChange::Kind::Removal, state.path});
  changed.notify_all();
}

bool VirtualBus::WriteLocked(std::unique_lock<std::mutex>& lock, int controller, std::uint64_t appearance,
                             std::span<const std::uint8_t> report, int timeoutMs) {
  ProcessUntilLocked(NowLocked());
  if (!ConnectionAlive(controller, appearance)) return false;
  ControllerState& state = *controllers[static_cast<std::size_t>(controller)];
  const std::uint64_t now = NowLocked();
  // The next free frame after now, and not before the controller has started on the
  // previous command (it has room for one command waiting).
  const std::uint64_t frame = std::max({now + 1, state.lastOutFrame + 1, state.lastStart + 1});
  const std::uint64_t deadline = now + static_cast<std::uint64_t>(std::max(0, timeoutMs));
  if (frame > deadline) {
    WaitUntilLocked(lock, deadline);
    return false;
  }
  WaitUntilLocked(lock, frame);
  // The wait may have run a reset or let another thread unplug the controller.
  if (!ConnectionAlive(controller, appearance)) return false;
  state.lastOutFrame = frame;

  // Zero-padded or cut to the device's report length, whatever the caller passed.
  std::vector<std::uint8_t> whole(state.options.outputReportLength, 0);
  std::memcpy(whole.data(), report.data(), std::min(report.size(), whole.size()));
  HandleRequest(*this, controller, whole, frame);
  return true;
}

bool VirtualBus::ReadLocked(std::unique_lock<std::mutex>& lock, int controller, std::uint64_t appearance,
                            std::span<std::uint8_t> report, int timeoutMs) {
  const std::uint64_t deadline = NowLocked() + static_cast<std::uint64_t>(std::max(0, timeoutMs));
  for (;;) {
    ProcessUntilLocked(NowLocked());
    if (!ConnectionAlive(controller, appearance)) return false;
    ControllerState& state = *controllers[static_cast<std::size_t>(controller)];
    // Looked at before the deadline, so a timeout of 0 still returns a report that is already
    // queued.
    if (!state.hostQueue.empty()) {
      const std::vector<std::uint8_t>& front = state.hostQueue.front();
      std::memcpy(report.data(), front.data(), std::min(report.size(), front.size()));
      state.hostQueue.pop_front();
      return true;
    }
    const std::uint64_t now = NowLocked();
    if (now >= deadline || stopping_) return false;
    if (mode == LinkMode::Instant) {
      std::uint64_t next = 0;
      // Stops at the next event instead of the deadline: an answer due at 15 is returned at 15,
      // even when the read could wait until 100.
      WaitUntilLocked(lock, HasEventBefore(deadline, next) ? next : deadline);
    } else {
      changed.wait_until(lock, start_ + std::chrono::milliseconds(deadline));
    }
  }
}

void VirtualBus::PostNotices() {
  // Taken before the notices are swapped out, so two posting threads cannot deliver them out of
  // order. The sink is called with this mutex held, so it must not start or stop a watch, or call
  // Sleep, from its callback.
  std::lock_guard post(noticeMutex_);
  std::vector<DeviceChange> notices;
  {
    std::lock_guard lock(mutex);
    notices.swap(pendingNotices);
  }
  if (noticeSink_ == nullptr) return;
  for (const DeviceChange& notice : notices) {
    if (notice.kind == DeviceChange::Kind::Arrival) {
      noticeSink_->DeviceArrived(notice.path);
    } else {
      noticeSink_->DeviceRemoved(notice.path);
    }
  }
}

std::uint64_t VirtualBus::StartNotices(DeviceChangeSink& sink) {
  std::lock_guard post(noticeMutex_);
  noticeSink_ = &sink;
  return ++noticeToken_;
}

void VirtualBus::StopNotices(std::uint64_t token) {
  std::lock_guard post(noticeMutex_);
  // After watches 1 and 2 have started, stopping 1 leaves the sink of 2 in place.
  if (token == noticeToken_) noticeSink_ = nullptr;
}

void VirtualBus::Sleep(int ms) {
  {
    std::unique_lock lock(mutex);
    const std::uint64_t until = NowLocked() + static_cast<std::uint64_t>(std::max(0, ms));
    if (mode == LinkMode::Instant) {
      WaitUntilLocked(lock, until);
    } else {
      // Other threads need the mutex during a real sleep; the scheduler runs the events that fall
      // due.
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, ms)));
    }
  }
  PostNotices();
}

void VirtualBus::SchedulerLoop() {
  std::unique_lock lock(mutex);
  while (!stopping_) {
    ProcessUntilLocked(NowLocked());
    if (!pendingNotices.empty()) {
      lock.unlock();
      PostNotices();
      lock.lock();
      // The lock was dropped for the post, so stopping_ and the queue are examined afresh before
      // any wait.
      continue;
    }
    if (events_.empty()) {
      changed.wait(lock);
    } else {
      changed.wait_until(lock, start_ + std::chrono::milliseconds(events_.begin()->first.first));
    }
  }
}

int EraseBusyMs(ControllerState& state) {
  // xorshift32: deterministic for a given seed.
  std::uint32_t x = state.randomState;
  // A state of 0 would stay 0 through these shifts, so the seed must be nonzero for the times to
  // vary.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state.randomState = x;
  const VirtualControllerOptions& o = state.options;
  if (o.eraseWorstEvery > 0 && x % static_cast<std::uint32_t>(o.eraseWorstEvery) == 0) return o.eraseWorstMs;
  const int span = std::max(0, o.eraseMaxMs - o.eraseMinMs);
  // Both bounds can occur, and a maximum below the minimum gives the minimum. State 1 becomes
  // 270369, which shifted right by 8 is 1056; with bounds 20 and 29 that is 20 + 1056 % 10 = 26.
  return o.eraseMinMs + static_cast<int>((x >> 8) % static_cast<std::uint32_t>(span + 1));
}

}  // namespace torq
