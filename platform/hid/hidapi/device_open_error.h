// Why a controller's device node could not be opened. hidapi only says that an open failed;
// the waiting screen needs to tell a missing permission (the udev rule is not installed) from
// a controller another program holds, so the node is tried once more here to learn the cause.
#pragma once

#include <string>

#include "platform/hid/device_open_failure.h"

namespace torq {

[[nodiscard]] DeviceOpenError ClassifyOpenErrno(int error);

// Opens `path` for reading and writing as the transport does, closes it again, and says why
// that failed (None when it did not).
[[nodiscard]] DeviceOpenDiagnosis DiagnoseDeviceOpen(const std::string& path);

}  // namespace torq
