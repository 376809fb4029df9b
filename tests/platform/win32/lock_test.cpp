// The Windows lock files (held open without write sharing) and the HID backend's reading
// of the system's open errors.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/desktop/instance_lock.h"
#include "platform/hid/system_hid_transport.h"
#include "platform/hid/win32/win32_hid_transport.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

// The refused attempts are temporaries that end with their statement, so they cannot hold the file
// for the next check. What holds it is first and then moved, until the inner block ends.
TEST(Win32InstanceLock, SecondTakerIsRefusedUntilTheFirstIsGone) {
  testing::TempDir dir;
  const std::string file = dir.File("torq-customizer.lock");
  {
    InstanceLock first = InstanceLock::TryAcquire(file);
    ASSERT_EQ(first.state(), InstanceLockState::Acquired);
    EXPECT_EQ(InstanceLock::TryAcquire(file).state(), InstanceLockState::HeldByAnother);
    // The move has to carry the hold over without a gap: the file stays refused, although first is
    // now an emptied object that is still to be destroyed.
    InstanceLock moved = std::move(first);
    EXPECT_EQ(InstanceLock::TryAcquire(file).state(), InstanceLockState::HeldByAnother);
    // The note of who holds it can be read while it is held.
    ASSERT_TRUE(moved.WriteNote("4242 torqctl\n"));
    // A second note replaces the first instead of being appended, so the read gives just the line
    // with 77.
    ASSERT_TRUE(moved.WriteNote("77 torq-customizer\n"));
    EXPECT_EQ(ReadLockNote(file), "77 torq-customizer\n");
  }
  EXPECT_EQ(InstanceLock::TryAcquire(file).state(), InstanceLockState::Acquired);
}

TEST(Win32InstanceLock, UnusableFilesAreReportedWithTheirError) {
  testing::TempDir dir;
  const InstanceLock missingFolder = InstanceLock::TryAcquire(dir.File("no-such-folder\\torq.lock"));
  EXPECT_EQ(missingFolder.state(), InstanceLockState::Unavailable);
  // The error is the system's own code. A missing folder gives ERROR_PATH_NOT_FOUND, where a
  // missing file in an existing folder would be ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(missingFolder.error(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(LockErrorText(missingFolder.error()).empty());
  EXPECT_EQ(ReadLockNote(dir.File("no-such.lock")), "");
}

// The result is the folder, a backslash, the name and ".lock". A null folder, as getenv gives for
// an unset variable, an empty one and a relative one give nullopt; a relative folder would make
// the lock depend on the current directory, so two instances could miss each other.
TEST(Win32InstanceLock, LockFileIsOnlyPlacedInAnAbsoluteFolder) {
  EXPECT_EQ(RuntimeLockFile("C:\\Users\\p\\AppData\\Local\\Temp", "torq-customizer"),
            std::optional<std::string>("C:\\Users\\p\\AppData\\Local\\Temp\\torq-customizer.lock"));
  EXPECT_EQ(RuntimeLockFile(nullptr, "torq-customizer"), std::nullopt);
  EXPECT_EQ(RuntimeLockFile("", "torq-customizer"), std::nullopt);
  EXPECT_EQ(RuntimeLockFile("Temp", "torq-customizer"), std::nullopt);
}

// The expected name is that of this test executable, so renaming the build target means changing
// it here too.
TEST(Win32Process, NamesItselfWithoutFolderOrExtension) {
  EXPECT_EQ(CurrentProgramName(), "torq_tests_platform_win32");
  EXPECT_EQ(CurrentProcessId(), static_cast<long>(GetCurrentProcessId()));
}

// Two different codes count as Gone, a code without a meaning of its own falls to Other, and
// ERROR_SUCCESS gives None. The failing code is printed, as the rows have no names.
TEST(Win32Hid, OpenErrorsReadAsTheWaitingScreenTellsThem) {
  const struct {
    DWORD error;
    DeviceOpenError kind;
  } cases[] = {
      {ERROR_SHARING_VIOLATION, DeviceOpenError::Busy},  {ERROR_ACCESS_DENIED, DeviceOpenError::PermissionDenied},
      {ERROR_FILE_NOT_FOUND, DeviceOpenError::Gone},     {ERROR_DEVICE_NOT_CONNECTED, DeviceOpenError::Gone},
      {ERROR_INVALID_PARAMETER, DeviceOpenError::Other}, {ERROR_SUCCESS, DeviceOpenError::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyOpenError(c.error), c.kind) << c.error;
}

// Needs a machine with no such controller attached, since it asks the real system. The path has
// the form of a device interface but names nothing present, so Open gives null and the diagnosis
// is Gone.
TEST(Win32Hid, AMachineWithoutTheControllerListsNone) {
  const std::shared_ptr<HidTransport> transport = CreateSystemHidTransport();
  EXPECT_TRUE(transport->Enumerate(kControllerVendorId, kControllerProductId).empty());
  EXPECT_EQ(transport->Open("\\\\?\\hid#vid_1c1a&pid_0272#0&0000&0#{4d1e55b2-f16f-11cf-88cb-001111000030}"), nullptr);
  EXPECT_EQ(DiagnoseDeviceOpen("\\\\?\\hid#vid_1c1a&pid_0272#0&0000&0#{4d1e55b2-f16f-11cf-88cb-001111000030}").kind,
            DeviceOpenError::Gone);
}

}  // namespace
}  // namespace torq
