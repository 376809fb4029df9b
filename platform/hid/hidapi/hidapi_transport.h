// The real HID backend: hidapi's hidraw backend for the reports and a libudev monitor on
// the hidraw subsystem for hot-plug.
#pragma once

#include <memory>

#include "platform/hid/hid_transport.h"

namespace torq {

// The hidapi transport. hid_init is called on creation and hid_exit when the last
// transport is gone. Its WatchDeviceChanges starts a UdevHotplugMonitor and hands it out.
[[nodiscard]] std::shared_ptr<HidTransport> CreateHidapiTransport();

// Watches the hidraw subsystem and posts every arrival (with the device node path, which
// is what Open takes) and removal to a device-change sink. Runs a thread from Start to
// destruction, which joins it.
class UdevHotplugMonitor final : public DeviceChangeWatch {
 public:
  UdevHotplugMonitor();
  ~UdevHotplugMonitor() override;
  UdevHotplugMonitor(const UdevHotplugMonitor&) = delete;
  UdevHotplugMonitor& operator=(const UdevHotplugMonitor&) = delete;

  // False when udev cannot be reached (then no arrivals or removals are seen).
  [[nodiscard]] bool Start(DeviceChangeSink& sink);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torq
