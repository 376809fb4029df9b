#include "platform/console/interrupt_watcher.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <thread>

namespace torq {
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

struct InterruptWatcher::Source {
  sigset_t signals{};
  sigset_t previous{};
  std::atomic<bool> stopping{false};
  std::thread watcher;
};

InterruptWatcher::InterruptWatcher() : source_(std::make_unique<Source>()) {
  Source& source = *source_;
  sigemptyset(&source.signals);
  sigaddset(&source.signals, SIGINT);
  sigaddset(&source.signals, SIGTERM);
  // SIGUSR1 only wakes the watcher at the end of the run.
  sigaddset(&source.signals, kWakeSignal);
  pthread_sigmask(SIG_BLOCK, &source.signals, &source.previous);
  source.watcher = std::thread([this, &source] {
    // The time-out covers a wake signal sent before the wait began, and the grace period.
    const timespec wait{0, 100 * 1000 * 1000};
    std::time_t deadline = 0;
    while (!source.stopping) {
      const int signal = sigtimedwait(&source.signals, nullptr, &wait);
      if (signal == SIGINT || signal == SIGTERM) {
        if (interrupted_) EndNow("a second signal");
        signal_ = signal;
        interrupted_ = true;
        deadline = std::time(nullptr) + kGraceSeconds;
      }
      if (interrupted_ && !source.stopping && std::time(nullptr) > deadline)
        EndNow("the work in flight did not end in time");
    }
  });
}

InterruptWatcher::~InterruptWatcher() {
  source_->stopping = true;
  pthread_kill(source_->watcher.native_handle(), kWakeSignal);
  source_->watcher.join();
  pthread_sigmask(SIG_SETMASK, &source_->previous, nullptr);
}

}  // namespace torq
