// Why a controller's device node could not be opened: the causes the waiting screen tells
// the player about, because each has its own remedy.
#pragma once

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

}  // namespace torq
