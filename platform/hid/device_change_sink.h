// Where a HID backend reports that a device interface appeared on the machine or left it.
// The backend's own watch (HidTransport::WatchDeviceChanges) calls it: a udev monitor on
// Linux, the system's device notifications elsewhere, the virtual bus in tests.
#pragma once

#include <string>

namespace torq {

class DeviceChangeSink {
 public:
  // Posting contract: both calls may come from any thread, the backend's own included, and
  // while the program's main thread is busy; an implementation only records the change
  // (under its own lock) and acts on it later on its own thread. It must not block, call
  // back into the transport or wait for the main thread: a backend may post while it holds
  // a lock of its own. One watch posts its changes in the order they happened.
  //
  // path is the device interface path that HidTransport::Open takes.
  virtual void DeviceArrived(const std::string& path) = 0;
  // path may be empty when the system no longer knows which node left.
  virtual void DeviceRemoved(const std::string& path) = 0;

 protected:
  DeviceChangeSink() = default;
  ~DeviceChangeSink() = default;
  DeviceChangeSink(const DeviceChangeSink&) = default;
  DeviceChangeSink& operator=(const DeviceChangeSink&) = default;
};

}  // namespace torq
