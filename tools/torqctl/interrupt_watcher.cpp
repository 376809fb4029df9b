#include "tools/torqctl/interrupt_watcher.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

#include <ctime>

namespace torq::torqctl {
namespace {
constexpr int kWakeSignal = SIGUSR1;

// The process ends at once, without unwinding: other threads may be in the middle of
// anything. Only async-signal-safe calls.
[[noreturn]] void EndNow(const char* why) {
  const char head[] = "torqctl: stopped: ";
  (void)!write(STDERR_FILENO, head, sizeof head - 1);
  (void)!write(STDERR_FILENO, why, std::strlen(why));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(1);
}
}  // namespace

const char* InterruptName(int signal) { return signal == SIGTERM ? "SIGTERM" : "Ctrl-C"; }

InterruptWatcher::InterruptWatcher() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  // SIGUSR1 only wakes the watcher at the end of the run.
  sigaddset(&signals_, kWakeSignal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  watcher_ = std::thread([this] {
    // The time-out covers a wake signal sent before the wait began, and the grace period.
    const timespec wait{0, 100 * 1000 * 1000};
    std::time_t deadline = 0;
    while (!stopping_) {
      const int signal = sigtimedwait(&signals_, nullptr, &wait);
      if (signal == SIGINT || signal == SIGTERM) {
        if (interrupted_) EndNow("a second signal");
        signal_ = signal;
        interrupted_ = true;
        deadline = std::time(nullptr) + kGraceSeconds;
      }
      if (interrupted_ && !stopping_ && std::time(nullptr) > deadline) EndNow("the work in flight did not end in time");
    }
  });
}

InterruptWatcher::~InterruptWatcher() {
  stopping_ = true;
  pthread_kill(watcher_.native_handle(), kWakeSignal);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace torq::torqctl
