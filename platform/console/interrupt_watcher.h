// Ctrl-C (and, where the system has it, a request to terminate) while a command-line tool
// talks to the controller: instead of ending the process, the interruption sets a flag that
// the tool checks between reports, so that a write is never cut inside a report.
//
// Build it first in main, before any other thread starts: on POSIX systems the signals are
// blocked in every thread and a watcher thread takes them, which only holds for threads
// started after it.
#pragma once

#include <atomic>
#include <memory>

namespace torq {

class InterruptWatcher {
 public:
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  [[nodiscard]] const std::atomic<bool>& Flag() const { return interrupted_; }
  [[nodiscard]] bool Interrupted() const { return interrupted_; }

 private:
  // How the system delivers the interruption (a signal thread, a console handler).
  struct Source;

  std::atomic<bool> interrupted_{false};
  std::unique_ptr<Source> source_;
};

}  // namespace torq
