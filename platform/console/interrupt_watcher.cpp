#include "platform/console/interrupt_watcher.h"

#include <pthread.h>

#include <csignal>
#include <ctime>
#include <thread>

namespace torq {
namespace {
constexpr int kWakeSignal = SIGUSR1;
}  // namespace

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
    // The time-out only covers a wake signal sent before the wait began.
    const timespec wait{0, 100 * 1000 * 1000};
    while (!source.stopping) {
      const int signal = sigtimedwait(&source.signals, nullptr, &wait);
      if (signal == SIGINT || signal == SIGTERM) interrupted_ = true;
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
