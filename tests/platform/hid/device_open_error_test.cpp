// The cause of a failed device open, as the waiting screen will report it.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/hid/hidapi/device_open_error.h"
#include "tests/support/temp_dir.h"

namespace torq::test {
namespace {

TEST(DeviceOpenError, ErrnoValuesMapOntoTheCausesThePlayerCanActOn) {
  // EACCES and EPERM share one cause, as do the three errors for a node that is no longer there;
  // EIO stands for an errno with no cause of its own.
  const struct {
    int error;
    DeviceOpenError kind;
  } cases[] = {
      {0, DeviceOpenError::None},
      {EACCES, DeviceOpenError::PermissionDenied},
      {EPERM, DeviceOpenError::PermissionDenied},
      {EBUSY, DeviceOpenError::Busy},
      {ENOENT, DeviceOpenError::Gone},
      {ENODEV, DeviceOpenError::Gone},
      {ENXIO, DeviceOpenError::Gone},
      {EIO, DeviceOpenError::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyOpenErrno(c.error), c.kind) << c.error;
}

TEST(DeviceOpenError, DiagnosisTriesTheNodeItself) {
  testing::TempDir dir;
  const DeviceOpenDiagnosis missing = DiagnoseDeviceOpen(dir.File("hidraw9"));
  EXPECT_EQ(missing.kind, DeviceOpenError::Gone);
  EXPECT_EQ(missing.error, ENOENT);
  // The folder exists, yet a read-only open of it would succeed: EISDIR comes only when write
  // access is asked for.
  EXPECT_EQ(DiagnoseDeviceOpen(dir.path().string()).kind, DeviceOpenError::Other);  // a folder: EISDIR
  // Opens without being a hidraw node, so None says only that the open worked.
  EXPECT_EQ(DiagnoseDeviceOpen("/dev/null").kind, DeviceOpenError::None);
}

}  // namespace
}  // namespace torq::test
