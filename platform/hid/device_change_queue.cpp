/*
 * Collects device changes under a mutex, hands the whole batch over in one exchange and runs a
 * wake callback after each post.
 */
#include "platform/hid/device_change_queue.h"

#include <utility>

namespace torq {

void DeviceChangeQueue::DeviceArrived(const std::string& path) { Post({DeviceChange::Kind::Arrival, path}); }

void DeviceChangeQueue::DeviceRemoved(const std::string& path) { Post({DeviceChange::Kind::Removal, path}); }

std::vector<DeviceChange> DeviceChangeQueue::TakeAll() {
  std::lock_guard lock(mutex_);
  return std::exchange(pending_, {});
}

void DeviceChangeQueue::SetWake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void DeviceChangeQueue::Post(DeviceChange change) {
  // The callback is copied under the lock but runs after its release, so it can call TakeAll
  // without deadlocking on mutex_.
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(change));
    wake = wake_;
  }
  if (wake) wake();
}

}  // namespace torq
