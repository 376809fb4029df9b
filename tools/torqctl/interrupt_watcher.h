// Ctrl-C (SIGINT) and SIGTERM while torqctl talks to the controller: the signals are
// blocked in every thread and a watcher thread takes them, setting a flag that the
// transport checks before each report. A write is therefore never cut inside a report.
//
// Build it first in main, before any other thread starts, so that every thread inherits
// the blocked signals.
#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace torq::torqctl {

class InterruptWatcher {
 public:
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  [[nodiscard]] const std::atomic<bool>& Flag() const { return interrupted_; }
  [[nodiscard]] bool Interrupted() const { return interrupted_; }

 private:
  sigset_t signals_{};
  sigset_t previous_{};
  std::atomic<bool> interrupted_{false};
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace torq::torqctl
