#include "platform/hid/device_change_queue.h"

#include <utility>

namespace torq {

void DeviceChangeQueue::DeviceArrived(const std::string& path) { Post({DeviceChange::Kind::Arrival, path}); }

void DeviceChangeQueue::DeviceRemoved(const std::string& path) { Post({DeviceChange::Kind::Removal, path}); }

std::vector<DeviceChange> DeviceChangeQueue::TakeAll() {
  std::lock_guard lock(mutex_);
  return std::exchange(pending_, {});
}

void DeviceChangeQueue::Post(DeviceChange change) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(change));
}

}  // namespace torq
