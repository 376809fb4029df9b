/*
 * Opens a device node a second time to learn the errno, then sorts that into the causes callers
 * distinguish.
 */
#include "platform/hid/hidapi/device_open_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace torq {

DeviceOpenError ClassifyOpenErrno(int error) {
  switch (error) {
    case 0: return DeviceOpenError::None;
    case EACCES:
    case EPERM: return DeviceOpenError::PermissionDenied;
    case EBUSY: return DeviceOpenError::Busy;
    case ENOENT:
    case ENODEV:
    case ENXIO: return DeviceOpenError::Gone;
    default: return DeviceOpenError::Other;
  }
}

DeviceOpenDiagnosis DiagnoseDeviceOpen(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  // errno is copied before another call can overwrite it; a node held elsewhere that fails with
  // EBUSY yields {Busy, EBUSY}.
  const int error = errno;
  return {ClassifyOpenErrno(error), error};
}

}  // namespace torq
