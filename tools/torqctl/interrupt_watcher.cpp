#include "tools/torqctl/interrupt_watcher.h"

#include <pthread.h>

#include <ctime>

namespace torq::torqctl {

InterruptWatcher::InterruptWatcher() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  watcher_ = std::thread([this] {
    // Woken now and then to notice the end of the run.
    const timespec wait{0, 100 * 1000 * 1000};
    while (!stopping_) {
      if (sigtimedwait(&signals_, nullptr, &wait) > 0) interrupted_ = true;
    }
  });
}

InterruptWatcher::~InterruptWatcher() {
  stopping_ = true;
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace torq::torqctl
