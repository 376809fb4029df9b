// Why a controller's device node could not be opened. hidapi only says that an open failed;
// the waiting screen needs to tell a missing permission (the udev rule is not installed) from
// a controller another program holds, so the node is tried once more here to learn the cause.
#pragma once

#include <string>

namespace torq {

enum class DeviceOpenError {
  None,              // the node opens
  PermissionDenied,  // EACCES / EPERM: the user may not open it (no udev rule)
  Busy,              // EBUSY: another program holds it
  Gone,              // ENOENT / ENODEV / ENXIO: unplugged in the meantime
  Other,
};

struct DeviceOpenDiagnosis {
  DeviceOpenError kind = DeviceOpenError::None;
  int error = 0;  // the errno behind kind, 0 for None
};

[[nodiscard]] DeviceOpenError ClassifyOpenErrno(int error);

// Opens `path` for reading and writing as the transport does, closes it again, and says why
// that failed (None when it did not).
[[nodiscard]] DeviceOpenDiagnosis DiagnoseDeviceOpen(const std::string& path);

}  // namespace torq
