// Ctrl-C (SIGINT) and SIGTERM while torqctl talks to the controller: the signals are
// blocked in every thread and a watcher thread takes them, setting a flag that the
// transport checks before each report. A write is therefore never cut inside a report.
//
// A signal always stops torqctl: should the run not end within kGraceSeconds of the first
// signal (something that does not look at the flag), or should a second signal come, the
// watcher ends the process itself (exit 1), after one line on standard error. The virtual
// controller's flash file is kept as the controller goes, so nothing is lost by that.
//
// Build it first in main, before any other thread starts, so that every thread inherits
// the blocked signals.
#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace torq::torqctl {

// How a signal is named in messages: "SIGTERM", else "Ctrl-C" (SIGINT).
[[nodiscard]] const char* InterruptName(int signal);

class InterruptWatcher {
 public:
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  static constexpr int kGraceSeconds = 10;

  [[nodiscard]] const std::atomic<bool>& Flag() const { return interrupted_; }
  [[nodiscard]] bool Interrupted() const { return interrupted_; }
  // The signal that came first (SIGINT or SIGTERM), 0 before any.
  [[nodiscard]] const std::atomic<int>& Signal() const { return signal_; }

 private:
  sigset_t signals_{};
  sigset_t previous_{};
  std::atomic<bool> interrupted_{false};
  std::atomic<int> signal_{0};
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace torq::torqctl
