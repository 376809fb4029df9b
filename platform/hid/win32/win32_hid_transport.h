// The real HID backend on Windows: SetupAPI finds the HID device interfaces, hid.dll reads
// their attributes and capabilities, and reports move through overlapped file I/O. Arrivals
// and removals come from device notifications (DeviceNotificationWatch).
#pragma once

#include <memory>
#include <string>

#include "platform/hid/device_open_failure.h"
#include "platform/hid/hid_transport.h"

namespace torq {

class DeviceChangeSink;

[[nodiscard]] std::shared_ptr<HidTransport> CreateWin32HidTransport();

// GetLastError of a failed CreateFileW on a device interface, in the terms of the waiting
// screen: the sharing violation of a controller another program holds open is Busy.
[[nodiscard]] DeviceOpenError ClassifyOpenError(unsigned long error);

// Posts every arrival of a HID device interface (with its path, which is what Open takes)
// and every removal to a sink, from RegisterDeviceNotificationW on a message-only window
// that a thread of its own runs, from Start until destruction.
class DeviceNotificationWatch final : public DeviceChangeWatch {
 public:
  DeviceNotificationWatch();
  ~DeviceNotificationWatch() override;
  DeviceNotificationWatch(const DeviceNotificationWatch&) = delete;
  DeviceNotificationWatch& operator=(const DeviceNotificationWatch&) = delete;

  // False when the window or the notification cannot be set up.
  [[nodiscard]] bool Start(DeviceChangeSink& sink);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torq
