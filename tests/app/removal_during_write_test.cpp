// The controller pulled out while the window's full update is writing on the controller
// worker: the job must end by itself (its transfers time out on a device that has left),
// show the failure and store the outcome last, leave no flag set that would hold the screen,
// and a controller plugged in again must take a whole update.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <variant>

#include "app/controller_jobs.h"
#include "connection/controller_connection.h"
#include "controller/update_worker.h"
#include "device/protocol.h"
#include "tests/support/controller_fixture.h"

namespace torq {
namespace {

using Clock = std::chrono::steady_clock;
using testing::ControllerFixture;

class RemovalDuringUpdateThreaded : public ControllerFixture {
 protected:
  // The end of the job under way, as the frame takes it (at most 30 s).
  static std::optional<ControllerJobEnd> WaitForEnd(ControllerJobs& jobs) {
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    std::optional<ControllerJobEnd> end;
    while (!end && Clock::now() < giveUp) {
      end = jobs.TakeEnd();
      if (!end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return end;
  }

  void MarkEverything() {
    LiveConfiguration& live = workspace->live;
    live.record = DefaultRecord();
    live.configDirty = true;
    for (auto& dirty : live.slotDirty) dirty = true;
  }
};

TEST_F(RemovalDuringUpdateThreaded, WorkerEndsAndTheNextPlugWorks) {
  // What the job has shown and stored when it ends the write's journal, its step before the
  // outcome.
  int boxesAtJournalEnd = -1;
  bool runningAtJournalEnd = false;
  WriteJournalHooks journal{{}, [&](bool /*completed*/) {
                              boxesAtJournalEnd = static_cast<int>(MessageBoxes().size());
                              runningAtJournalEnd = WriteRunning(workspace->status);
                            }};
  ControllerJobs jobs(workspace->service, workspace->status, workspace->reporter, journal);

  // Connected the way the program connects: the connection owns the device.
  device.reset();
  setup.controller->ProgramFlash(0x8C000, testing::StoredRecordFor(0x0233));
  workspace->connection.WriteRadioState(nullptr);
  ASSERT_TRUE(workspace->status.controllerConnected);
  MarkEverything();
  LiveConfiguration& live = workspace->live;
  // Leave the bus in the middle of slot 1's picture.
  setup.controller->InjectFault(
      {FaultKind::Unplug, CMD_WRITE_MEMORY, AddressRange{SLOT_IMAGE_ADDRESSES[1], SLOT_IMAGE_ADDRESSES[2] - 1}, 500});
  // The connection's own reference goes with the removal; the job keeps its own.
  std::weak_ptr<HidDevice> watched = workspace->connection.Device();
  ASSERT_FALSE(watched.expired());

  ASSERT_TRUE(jobs.StartFullWrite());
  EXPECT_STREQ(workspace->status.progressHeading.load(), "Please Wait - Do NOT unplug your controller!");
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (setup.controller->IsPlugged() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(setup.controller->IsPlugged());
  // What the frame does on the removal, on this (the frame) thread, while the job still
  // holds the device.
  workspace->connection.ControllerRemoved();
  EXPECT_FALSE(workspace->status.controllerConnected);

  const std::optional<ControllerJobEnd> ended = WaitForEnd(jobs);
  ASSERT_TRUE(ended.has_value()) << "the worker hangs";
  EXPECT_FALSE(std::get<FullWriteEnded>(*ended).written);
  EXPECT_TRUE(watched.expired()) << "the worker kept the device after it ended";
  EXPECT_FALSE(WriteRunning(workspace->status));
  EXPECT_TRUE(WriteFailed(workspace->status));
  const auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "An error occurred when updating your controller\nplease remove your controller and restart the "
            "application\n");
  EXPECT_EQ(boxes[0].caption, "Torq Customizer");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
  // The outcome is stored last: the box was up and the write still counted as running when
  // the step before it ran.
  EXPECT_EQ(boxesAtJournalEnd, 1);
  EXPECT_TRUE(runningAtJournalEnd);
  EXPECT_FALSE(live.configDirty);

  // Plugged in again, the controller connects and takes a whole update.
  workspace->status.writeOutcome = WriteOutcome::None;
  dialogs.ClearCalls();
  ASSERT_TRUE(setup.controller->Plug());
  workspace->connection.WriteRadioState(setup.controller->DevicePath().c_str());
  ASSERT_TRUE(workspace->status.controllerConnected);
  MarkEverything();
  ASSERT_TRUE(jobs.StartFullWrite());
  const std::optional<ControllerJobEnd> again = WaitForEnd(jobs);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(std::get<FullWriteEnded>(*again).written);
  EXPECT_FALSE(WriteFailed(workspace->status));
  EXPECT_STREQ(workspace->status.progressStep.load(), "Complete");
  EXPECT_TRUE(MessageBoxes().empty());
  SlotImageArea area;
  const std::size_t length = BuildSlotImageArea(workspace->live.record, 3, area);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(Flash(SLOT_IMAGE_ADDRESSES[3], length), std::vector<std::uint8_t>(area.begin(), area.begin() + length));
}

}  // namespace
}  // namespace torq
