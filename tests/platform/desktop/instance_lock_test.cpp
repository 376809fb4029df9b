// The one-copy lock: a second taker is refused while the first holds it, and the lock is
// free again as soon as its holder is gone; no lock is taken where it would not be private.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/desktop/instance_lock.h"
#include "tests/support/temp_dir.h"

namespace torq::test {
namespace {

TEST(InstanceLock, SecondTakerIsRefusedUntilTheFirstIsGone) {
  testing::TempDir dir;
  const std::string file = dir.File("torq-customizer.lock");
  {
    InstanceLock first = InstanceLock::TryAcquire(file);
    ASSERT_EQ(first.state(), InstanceLockState::Acquired);
    EXPECT_EQ(InstanceLock::TryAcquire(file).state(), InstanceLockState::HeldByAnother);
    // Moving the lock keeps it held.
    InstanceLock moved = std::move(first);
    EXPECT_EQ(InstanceLock::TryAcquire(file).state(), InstanceLockState::HeldByAnother);
  }
  EXPECT_EQ(InstanceLock::TryAcquire(file).state(), InstanceLockState::Acquired);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(InstanceLock, UnusableFilesAreReportedWithTheirError) {
  testing::TempDir dir;
  InstanceLock missingFolder = InstanceLock::TryAcquire(dir.File("no-such-folder/torq.lock"));
  EXPECT_EQ(missingFolder.state(), InstanceLockState::Unavailable);
  EXPECT_EQ(missingFolder.error(), ENOENT);

  // A link planted where the lock file goes is not followed.
  ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("torq.lock").c_str()), 0);
  InstanceLock link = InstanceLock::TryAcquire(dir.File("torq.lock"));
  EXPECT_EQ(link.state(), InstanceLockState::Unavailable);
  EXPECT_EQ(link.error(), ELOOP);
}

TEST(InstanceLock, LockFileIsOnlyPlacedInAnAbsoluteRuntimeFolder) {
  EXPECT_EQ(RuntimeLockFile("/run/user/1000", "torq-customizer"),
            std::optional<std::string>("/run/user/1000/torq-customizer.lock"));
  EXPECT_EQ(RuntimeLockFile(nullptr, "torq-customizer"), std::nullopt);
  EXPECT_EQ(RuntimeLockFile("", "torq-customizer"), std::nullopt);
  EXPECT_EQ(RuntimeLockFile("run/user/1000", "torq-customizer"), std::nullopt);
}

}  // namespace
}  // namespace torq::test
