// One program per controller: the lock itself, and the connection leaving a controller
// alone while another program holds it.
#include "device/controller_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/connection/link_fixture.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

// Points $XDG_RUNTIME_DIR at a folder of the test's own, and puts it back afterwards.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  ~RuntimeFolder() {
    if (previous_) {
      ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  [[nodiscard]] const testing::TempDir& Dir() const { return dir_; }

 private:
  testing::TempDir dir_{"torq-lock"};
  std::optional<std::string> previous_;
};

TEST(ControllerLock, SecondHolderIsRefusedAndToldWhoHoldsIt) {
  RuntimeFolder runtime;
  ControllerLock first;
  ASSERT_EQ(first.Acquire("/dev/hidraw3", "torq-customizer"), LockOutcome::Taken);
  ControllerLock second;
  ASSERT_EQ(second.Acquire("/dev/hidraw3", "torqctl"), LockOutcome::HeldByOther);
  EXPECT_EQ(second.Holder().pid, static_cast<long>(::getpid()));
  EXPECT_EQ(DescribeLockHolder(second.Holder()), "torq-customizer (pid " + std::to_string(::getpid()) + ")");

  // Paths that read alike once made into file names are still different controllers.
  ControllerLock other;
  EXPECT_EQ(other.Acquire("/dev/hidraw_3", "torqctl"), LockOutcome::Taken);

  first.Release();
  EXPECT_EQ(second.Acquire("/dev/hidraw3", "torqctl"), LockOutcome::Taken);
}

TEST(ControllerLock, NothingIsLockedWithoutARuntimeFolderOrForInProcessPaths) {
  {
    RuntimeFolder runtime;
    ControllerLock lock;
    EXPECT_EQ(lock.Acquire("virtual:hidraw0", "torqctl"), LockOutcome::NotNeeded);
  }
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> previous = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
  ::unsetenv("XDG_RUNTIME_DIR");
  ControllerLock lock;
  EXPECT_EQ(lock.Acquire("/dev/hidraw3", "torqctl"), LockOutcome::NotNeeded);
  if (previous) ::setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
}

TEST(ControllerLock, ALinkPlantedAsTheLockFileIsNotFollowed) {
  RuntimeFolder runtime;
  const std::string target = runtime.Dir().File("elsewhere");
  std::filesystem::create_symlink(target, ControllerLockFile(runtime.Dir().path().string(), "/dev/hidraw3"));
  ControllerLock lock;
  EXPECT_EQ(lock.Acquire("/dev/hidraw3", "torqctl"), LockOutcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(target));
}

// The virtual bus under a device path of the file system, as a hidraw node has.
class NodePathTransport final : public HidTransport {
 public:
  explicit NodePathTransport(std::shared_ptr<HidTransport> bus) : bus_(std::move(bus)) {}
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
    std::vector<HidDeviceInfo> found = bus_->Enumerate(vendorId, productId);
    for (HidDeviceInfo& info : found) info.path = kNodePrefix + info.path;
    return found;
  }
  std::unique_ptr<HidConnection> Open(const std::string& path) override {
    if (path.rfind(kNodePrefix, 0) != 0) return nullptr;
    return bus_->Open(path.substr(std::string(kNodePrefix).size()));
  }
  std::uint64_t NowMs() override { return bus_->NowMs(); }
  void SleepMs(int ms) override { bus_->SleepMs(ms); }

 private:
  static constexpr const char* kNodePrefix = "/dev/";
  std::shared_ptr<HidTransport> bus_;
};

class ConnectionLock : public testing::ConnectionFixture {};

TEST_F(ConnectionLock, ControllerHeldByAnotherProgramIsLeftAlone) {
  RuntimeFolder runtime;
  AddController();
  ASSERT_TRUE(setup.controller->Plug());
  program->connection.SetTransport(std::make_shared<NodePathTransport>(setup.transport));
  const std::string path = "/dev/" + setup.controller->DevicePath();

  ControllerLock other;
  ASSERT_EQ(other.Acquire(path, "torqctl"), LockOutcome::Taken);
  program->connection.WriteRadioState(path.c_str());
  EXPECT_FALSE(program->shell.controllerConnected);
  EXPECT_EQ(program->connection.Device(), nullptr);
  ASSERT_TRUE(program->connection.RefusedBy().has_value());
  EXPECT_EQ(program->connection.RefusedBy()->program, "torqctl");
  EXPECT_TRUE(Logged("Controller in use by torqctl (pid " + std::to_string(::getpid()) + ")"));
  EXPECT_TRUE(setup.controller->Trace().empty()) << "not one report to a controller another program holds";

  // Once it lets go, the next arrival connects, and the connection holds the lock itself.
  other.Release();
  program->connection.WriteRadioState(path.c_str());
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_FALSE(program->connection.RefusedBy().has_value());
  ControllerLock late;
  EXPECT_EQ(late.Acquire(path, "torqctl"), LockOutcome::HeldByOther);
  program->connection.ControllerRemoved();
  EXPECT_EQ(late.Acquire(path, "torqctl"), LockOutcome::Taken);
}

// A refusal speaks of the connect that met it: a later one that fails before the lock (the
// controller gone meanwhile) must not be reported as held by the other program again.
TEST_F(ConnectionLock, RefusalIsForgottenByTheNextConnect) {
  RuntimeFolder runtime;
  AddController();
  ASSERT_TRUE(setup.controller->Plug());
  program->connection.SetTransport(std::make_shared<NodePathTransport>(setup.transport));
  const std::string path = "/dev/" + setup.controller->DevicePath();
  ControllerLock other;
  ASSERT_EQ(other.Acquire(path, "torqctl"), LockOutcome::Taken);
  program->connection.WriteRadioState(path.c_str());
  ASSERT_TRUE(program->connection.RefusedBy().has_value());

  ASSERT_TRUE(setup.controller->Unplug());
  other.Release();
  EXPECT_FALSE(program->connection.Connect(path.c_str()).Ok());
  EXPECT_FALSE(program->connection.RefusedBy().has_value());
}

}  // namespace
}  // namespace torq
