#include "tools/torqctl/interrupt_watcher.h"

#include <pthread.h>

#include <ctime>

namespace torq::torqctl {
namespace {
constexpr int kWakeSignal = SIGUSR1;
}  // namespace

InterruptWatcher::InterruptWatcher() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  // SIGUSR1 only wakes the watcher at the end of the run.
  sigaddset(&signals_, kWakeSignal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  watcher_ = std::thread([this] {
    // The time-out only covers a wake signal sent before the wait began.
    const timespec wait{0, 100 * 1000 * 1000};
    while (!stopping_) {
      const int signal = sigtimedwait(&signals_, nullptr, &wait);
      if (signal == SIGINT || signal == SIGTERM) interrupted_ = true;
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
