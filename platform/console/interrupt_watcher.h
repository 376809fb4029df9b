// Ctrl-C (and, where the system has it, a request to terminate) while a command-line tool
// talks to the controller: instead of ending the process, the interruption sets a flag that
// the tool checks between reports, so that a write is never cut inside a report.
//
// An interruption always stops the tool: should the run not end within kGraceSeconds of the
// first one (something that does not look at the flag), or should a second one come, the
// watcher ends the process itself (exit 1), after one line on standard error. The virtual
// controller's flash file is kept as the controller goes, so nothing is lost by that.
//
// Build it first in main, before any other thread starts: on POSIX systems the signals are
// blocked in every thread and a watcher thread takes them, which only holds for threads
// started after it.
#pragma once

#include <atomic>
#include <memory>

namespace torq {

// How an interruption is named in messages: "SIGTERM", else "Ctrl-C" (SIGINT).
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
  // The interruption that came first (SIGINT, or SIGTERM for a request to terminate), 0
  // before any.
  [[nodiscard]] const std::atomic<int>& Signal() const { return signal_; }

 private:
  // How the system delivers the interruption (a signal thread, a console handler).
  struct Source;

  std::atomic<bool> interrupted_{false};
  std::atomic<int> signal_{0};
  std::unique_ptr<Source> source_;
};

}  // namespace torq
