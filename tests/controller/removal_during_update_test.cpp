// The controller pulled out while the full update is writing: the worker must end by
// itself (its transfers time out on a device that has left), report the failure, leave no
// flag set that would hold the screen, and a controller plugged in again must work.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "connection/controller_connection.h"
#include "controller/update_worker.h"
#include "device/protocol.h"
#include "tests/support/controller_fixture.h"

namespace torq {
namespace {

using testing::ControllerFixture;

class RemovalDuringUpdateThreaded : public ControllerFixture {};

TEST_F(RemovalDuringUpdateThreaded, WorkerEndsAndTheNextPlugWorks) {
  // Connected the way the program connects: the connection owns the device.
  device.reset();
  setup.controller->ProgramFlash(0x8C000, testing::StoredRecordFor(0x0233));
  workspace->connection.WriteRadioState(nullptr);
  ASSERT_TRUE(workspace->status.controllerConnected);
  workspace->live.record = DefaultRecord();
  LiveConfiguration& live = workspace->live;
  live.configDirty = true;
  for (auto& dirty : live.slotDirty) dirty = true;
  // Leave the bus in the middle of slot 1's picture.
  setup.controller->InjectFault(
      {FaultKind::Unplug, CMD_WRITE_MEMORY, AddressRange{SLOT_IMAGE_ADDRESSES[1], SLOT_IMAGE_ADDRESSES[2] - 1}, 500});
  // The connection's own reference goes with the removal; the worker keeps its own.
  std::weak_ptr<HidDevice> watched = workspace->connection.Device();
  ASSERT_FALSE(watched.expired());

  StartWrite(workspace->connection.Device());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (setup.controller->IsPlugged() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(setup.controller->IsPlugged());
  // What the frame does on the removal, on this (the main) thread, while the
  // worker still holds the device.
  workspace->connection.ControllerRemoved();
  EXPECT_FALSE(workspace->status.controllerConnected);

  auto ended = std::async(std::launch::async, [this] { workspace->updater.Join(); });
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the worker hangs";
  EXPECT_TRUE(watched.expired()) << "the worker kept the device after it ended";
  EXPECT_FALSE(WriteRunning(workspace->status));
  EXPECT_TRUE(WriteFailed(workspace->status));
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_FALSE(live.configDirty);

  // Plugged in again, the controller connects and takes a whole update.
  workspace->status.writeOutcome = WriteOutcome::None;
  dialogs.ClearCalls();
  ASSERT_TRUE(setup.controller->Plug());
  workspace->connection.WriteRadioState(setup.controller->DevicePath().c_str());
  ASSERT_TRUE(workspace->status.controllerConnected);
  workspace->live.record = DefaultRecord();
  live.configDirty = true;
  for (auto& dirty : live.slotDirty) dirty = true;
  StartWrite(workspace->connection.Device());
  workspace->updater.Join();
  EXPECT_STREQ(workspace->status.progressStep.load(), "Complete");
  EXPECT_TRUE(MessageBoxes().empty());
  SlotImageArea area;
  const std::size_t length = BuildSlotImageArea(workspace->live.record, 3, area);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(Flash(SLOT_IMAGE_ADDRESSES[3], length), std::vector<std::uint8_t>(area.begin(), area.begin() + length));
}

}  // namespace
}  // namespace torq
