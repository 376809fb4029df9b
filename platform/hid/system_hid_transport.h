// The transport to the real controller on the system the program was built for: hidapi's
// hidraw backend on Linux, SetupAPI and hid.dll on Windows. The build links one backend,
// which defines this.
#pragma once

#include <memory>
#include <string>

#include "platform/hid/hid_transport.h"

namespace torq {

[[nodiscard]] std::shared_ptr<HidTransport> CreateSystemHidTransport();

// Opens a device path for reading and writing as that transport does, closes it again, and
// says why that failed (None when it did not).
[[nodiscard]] DeviceOpenDiagnosis DiagnoseDeviceOpen(const std::string& path);

}  // namespace torq
