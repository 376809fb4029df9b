// Device changes posted from any thread and taken, in order, on the thread that owns the
// queue: the window takes them before each frame, so that a plug seen by the udev thread
// is acted on between frames, never under one.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/device_change_sink.h"

namespace torq {

struct DeviceChange {
  enum class Kind { Arrival, Removal };
  Kind kind = Kind::Arrival;
  std::string path;

  friend bool operator==(const DeviceChange&, const DeviceChange&) = default;
};

class DeviceChangeQueue final : public DeviceChangeSink {
 public:
  DeviceChangeQueue() = default;
  DeviceChangeQueue(const DeviceChangeQueue&) = delete;
  DeviceChangeQueue& operator=(const DeviceChangeQueue&) = delete;
  ~DeviceChangeQueue() = default;

  void DeviceArrived(const std::string& path) override;
  void DeviceRemoved(const std::string& path) override;

  // Every change posted so far, oldest first; the queue is empty afterwards.
  [[nodiscard]] std::vector<DeviceChange> TakeAll();

  // Called, on the posting thread, after each change is queued: the window wakes its loop
  // with it when the loop waits for events. Set before any watch posts.
  void SetWake(std::function<void()> wake);

 private:
  void Post(DeviceChange change);

  std::mutex mutex_;
  std::vector<DeviceChange> pending_;
  std::function<void()> wake_;
};

}  // namespace torq
