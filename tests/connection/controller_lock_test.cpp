// One program per controller: the lock itself, and the connection leaving a controller
// alone while another program holds it.
#include "device/controller_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/connection_fixture.h"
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

// A file of the test's own stands for a device node: the lock is taken on it.
std::string MakeNode(const testing::TempDir& dir, const std::string& name) {
  std::string node = dir.File(name);
  std::ofstream(node) << "";
  return node;
}

TEST(ControllerLock, SecondHolderIsRefusedAndToldWhoHoldsIt) {
  RuntimeFolder runtime;
  testing::TempDir nodes{"torq-nodes"};
  const std::string node = MakeNode(nodes, "hidraw3");
  ControllerLock first;
  ASSERT_EQ(first.Acquire(node, "torq-customizer"), LockOutcome::Taken);
  ControllerLock second;
  ASSERT_EQ(second.Acquire(node, "torqctl"), LockOutcome::HeldByOther);
  EXPECT_EQ(second.Holder().pid, static_cast<long>(::getpid()));
  EXPECT_EQ(DescribeLockHolder(second.Holder()), "torq-customizer (pid " + std::to_string(::getpid()) + ")");

  // Another controller is another lock.
  ControllerLock other;
  EXPECT_EQ(other.Acquire(MakeNode(nodes, "hidraw_3"), "torqctl"), LockOutcome::Taken);

  first.Release();
  EXPECT_EQ(second.Acquire(node, "torqctl"), LockOutcome::Taken);
  // A note left by a holder that has let go names nobody.
  ControllerLock third;
  second.Release();
  ASSERT_EQ(third.Acquire(node, "torqctl"), LockOutcome::Taken);
}

TEST(ControllerLock, InProcessPathsAreNotLockedAndMissingNodesFail) {
  RuntimeFolder runtime;
  ControllerLock lock;
  EXPECT_EQ(lock.Acquire("virtual:hidraw0", "torqctl"), LockOutcome::NotNeeded);
  EXPECT_EQ(lock.Acquire(runtime.Dir().File("no-such-node"), "torqctl"), LockOutcome::Failed);
  EXPECT_NE(lock.Error().find("No such file"), std::string::npos) << lock.Error();
}

// The holder's note is not written through a link planted in its place; the lock itself
// still holds.
TEST(ControllerLock, ALinkPlantedAsTheNoteIsNotFollowed) {
  RuntimeFolder runtime;
  testing::TempDir nodes{"torq-nodes"};
  const std::string node = MakeNode(nodes, "hidraw3");
  const std::string target = runtime.Dir().File("elsewhere");
  std::filesystem::create_symlink(target, ControllerLockFile(runtime.Dir().path().string(), node));
  ControllerLock lock;
  EXPECT_EQ(lock.Acquire(node, "torqctl"), LockOutcome::Taken);
  EXPECT_FALSE(std::filesystem::exists(target));
  ControllerLock second;
  EXPECT_EQ(second.Acquire(node, "torqctl"), LockOutcome::HeldByOther);
  EXPECT_EQ(DescribeLockHolder(second.Holder()), "another program");
}

// What the holder wrote reaches a terminal: control characters in it are masked.
TEST(ControllerLock, HoldersNoteIsMaskedForTheTerminal) {
  RuntimeFolder runtime;
  testing::TempDir nodes{"torq-nodes"};
  const std::string node = MakeNode(nodes, "hidraw3");
  ControllerLock first;
  ASSERT_EQ(first.Acquire(node, "evil\x1b]0;owned\x07\r\nname"), LockOutcome::Taken);
  ControllerLock second;
  ASSERT_EQ(second.Acquire(node, "torqctl"), LockOutcome::HeldByOther);
  for (const char c : second.Holder().program)
    EXPECT_GE(static_cast<unsigned char>(c), 0x20) << second.Holder().program;
}

// Sets or unsets $XDG_RUNTIME_DIR for a scope and puts the old value back.
class RuntimeVariable {
 public:
  explicit RuntimeVariable(const char* value) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
    if (value != nullptr) {
      ::setenv("XDG_RUNTIME_DIR", value, 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  ~RuntimeVariable() {
    if (previous_) {
      ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

 private:
  std::optional<std::string> previous_;
};

// The lock is taken on the device itself, which every program and every user sees: it holds
// without a runtime folder (where it used to be skipped), and between two programs whose
// runtime folders differ (a window and `sudo torqctl`).
TEST(ControllerLock, HoldsWithoutARuntimeFolderAndAcrossRuntimeFolders) {
  testing::TempDir dir{"torq-node-lock"};
  const std::string node = dir.File("hidraw3");  // stands for the device node
  { std::ofstream(node) << ""; }
  {
    RuntimeVariable none(nullptr);
    ControllerLock first;
    ASSERT_EQ(first.Acquire(node, "torqctl"), LockOutcome::Taken);
    ControllerLock second;
    EXPECT_EQ(second.Acquire(node, "torqctl"), LockOutcome::HeldByOther);
    // No note of who holds it could be kept.
    EXPECT_EQ(DescribeLockHolder(second.Holder()), "another program");
  }
  std::filesystem::create_directories(dir.path() / "user");
  std::filesystem::create_directories(dir.path() / "root");
  ControllerLock window;
  {
    RuntimeVariable user(dir.File("user").c_str());
    ASSERT_EQ(window.Acquire(node, "torq-customizer"), LockOutcome::Taken);
  }
  {
    RuntimeVariable root(dir.File("root").c_str());
    ControllerLock sudo;
    EXPECT_EQ(sudo.Acquire(node, "torqctl"), LockOutcome::HeldByOther);
  }
  window.Release();
  RuntimeVariable root(dir.File("root").c_str());
  ControllerLock sudo;
  EXPECT_EQ(sudo.Acquire(node, "torqctl"), LockOutcome::Taken);
}

// The virtual bus under a device path of the file system, as a hidraw node has.
class NodePathTransport final : public HidTransport {
 public:
  // Each controller's node is a file in `folder`, made when it is listed.
  NodePathTransport(std::shared_ptr<HidTransport> bus, std::string folder)
      : bus_(std::move(bus)), prefix_(std::move(folder) + "/") {}
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
    std::vector<HidDeviceInfo> found = bus_->Enumerate(vendorId, productId);
    for (HidDeviceInfo& info : found) {
      info.path = prefix_ + info.path;
      std::ofstream(info.path, std::ios::app).flush();
    }
    return found;
  }
  std::unique_ptr<HidConnection> Open(const std::string& path) override {
    // As the hidapi backend does: a path the hot-plug hook upper-cased names its node.
    for (const HidDeviceInfo& info : Enumerate(0, 0))
      if (SameDevicePath(info.path, path)) return bus_->Open(info.path.substr(prefix_.size()));
    return nullptr;
  }
  std::uint64_t NowMs() override { return bus_->NowMs(); }
  void SleepMs(int ms) override { bus_->SleepMs(ms); }

 private:
  std::shared_ptr<HidTransport> bus_;
  std::string prefix_;
};

class ConnectionLock : public testing::ConnectionFixture {};

TEST_F(ConnectionLock, ControllerHeldByAnotherProgramIsLeftAlone) {
  RuntimeFolder runtime;
  AddController();
  ASSERT_TRUE(setup.controller->Plug());
  testing::TempDir nodes{"torq-nodes"};
  connection.SetTransport(std::make_shared<NodePathTransport>(setup.transport, nodes.path().string()));
  const std::string path = nodes.File(setup.controller->DevicePath());
  std::ofstream(path).flush();

  ControllerLock other;
  ASSERT_EQ(other.Acquire(path, "torqctl"), LockOutcome::Taken);
  connection.WriteRadioState(path.c_str());
  EXPECT_FALSE(status.controllerConnected);
  EXPECT_EQ(connection.Device(), nullptr);
  ASSERT_TRUE(connection.RefusedBy().has_value());
  EXPECT_EQ(connection.RefusedBy()->program, "torqctl");
  EXPECT_TRUE(Logged("Controller in use by torqctl (pid " + std::to_string(::getpid()) + ")"));
  EXPECT_TRUE(setup.controller->Trace().empty()) << "not one report to a controller another program holds";

  // Once it lets go, the next arrival connects, and the connection holds the lock itself.
  other.Release();
  connection.WriteRadioState(path.c_str());
  EXPECT_TRUE(status.controllerConnected);
  EXPECT_FALSE(connection.RefusedBy().has_value());
  ControllerLock late;
  EXPECT_EQ(late.Acquire(path, "torqctl"), LockOutcome::HeldByOther);
  connection.ControllerRemoved();
  EXPECT_EQ(late.Acquire(path, "torqctl"), LockOutcome::Taken);
}

// An arrival names the node in capitals (the hot-plug hook upper-cases paths): the lock is
// still taken on the node itself, the one every other program locks.
TEST_F(ConnectionLock, AnArrivalsUpperCasedPathLocksTheNodeItself) {
  RuntimeFolder runtime;
  AddController();
  ASSERT_TRUE(setup.controller->Plug());
  testing::TempDir nodes{"torq-nodes"};
  connection.SetTransport(std::make_shared<NodePathTransport>(setup.transport, nodes.path().string()));
  const std::string path = nodes.File(setup.controller->DevicePath());
  std::ofstream(path).flush();
  std::string upper = path;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  connection.WriteRadioState(upper.c_str());
  ASSERT_TRUE(status.controllerConnected);
  EXPECT_FALSE(Logged("Controller lock: " + upper + ": No such file or directory"));
  ControllerLock other;
  EXPECT_EQ(other.Acquire(path, "torqctl"), LockOutcome::HeldByOther);
  connection.ControllerRemoved();
}

// A refusal speaks of the connect that met it: a later one that fails before the lock (the
// controller gone meanwhile) must not be reported as held by the other program again.
TEST_F(ConnectionLock, RefusalIsForgottenByTheNextConnect) {
  RuntimeFolder runtime;
  AddController();
  ASSERT_TRUE(setup.controller->Plug());
  testing::TempDir nodes{"torq-nodes"};
  connection.SetTransport(std::make_shared<NodePathTransport>(setup.transport, nodes.path().string()));
  const std::string path = nodes.File(setup.controller->DevicePath());
  std::ofstream(path).flush();
  ControllerLock other;
  ASSERT_EQ(other.Acquire(path, "torqctl"), LockOutcome::Taken);
  connection.WriteRadioState(path.c_str());
  ASSERT_TRUE(connection.RefusedBy().has_value());

  ASSERT_TRUE(setup.controller->Unplug());
  other.Release();
  EXPECT_FALSE(connection.Connect(path.c_str()).Ok());
  EXPECT_FALSE(connection.RefusedBy().has_value());
}

}  // namespace
}  // namespace torq
