// A removal while a worker is in a batch exchange: the worker keeps the device alive and
// its remaining exchanges fail; nothing is freed under it. Run under ASan and TSan.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/device/device_fixture.h"

namespace torq::testing {
namespace {

class ThreadedRemovalTest : public DeviceTest {
 protected:
  void RemoveDuringUpload(LinkMode mode);

  // The connection's reference to its controller.
  std::shared_ptr<HidDevice> connectionDevice;
};

void ThreadedRemovalTest::RemoveDuringUpload(LinkMode mode) {
  ASSERT_TRUE(OpenController(*connectionDevice));
  std::atomic<int> result{-1};
  // The worker's own reference, taken at its start as the update worker does.
  std::thread worker([&result, device = connectionDevice] {
    device->overallProgress = true;
    device->overallTotal = 40960 / 16;
    const std::vector<std::uint8_t> picture(40960, 0x5A);
    result = WriteMemory(*device, 0x81000, picture, true) ? 1 : 0;
  });

  // Let part of the upload go out, then pull the controller and drop the connection's
  // reference, as the removal sequence does.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (setup.controller->Stats().requests < 100 && std::chrono::steady_clock::now() < giveUp) {
    if (mode == LinkMode::Instant) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  setup.controller->Unplug();
  if (std::shared_ptr<HidDevice> held = connectionDevice) {
    (void)DisableInputReports(*held);  // the removal sequence still talks to it: it fails
    held->HidDevHandle->FlushInputQueue();
  }
  connectionDevice.reset();
  worker.join();

  const int sent = setup.controller->Stats().requests;
  if (sent < 2560) {
    EXPECT_EQ(result, 0);
    EXPECT_GE(Count("EMR - Timeout") + Count("EMR - Timeout2"), 1);
  }
  EXPECT_LE(progressPercent, 100);
}

TEST_F(ThreadedRemovalTest, RemovalDuringRealTimeUploadFailsTheWorkerCleanly) {
  setup = CreateVirtualController({}, LinkMode::Usb, true);
  connectionDevice = std::make_shared<HidDevice>(Link());
  RemoveDuringUpload(LinkMode::Usb);
  EXPECT_LT(setup.controller->Stats().requests, 2560);
}

TEST_F(ThreadedRemovalTest, RemovalDuringVirtualTimeUploadFailsTheWorkerCleanly) {
  setup = CreateVirtualController({}, LinkMode::Instant, true);
  connectionDevice = std::make_shared<HidDevice>(Link());
  RemoveDuringUpload(LinkMode::Instant);
}

}  // namespace
}  // namespace torq::testing

namespace torq::testing {
namespace {

using ThreadedRealTimeResetTest = DeviceTest;

// In real time nobody waits while a reset controller restarts; its own clock brings it back
// and the arrival reaches the watching queue from that thread.
TEST_F(ThreadedRealTimeResetTest, ControllerComesBackByItselfAndPostsBothChanges) {
  VirtualControllerOptions options;
  // Leave time for the reset's answer to cross the link even on a loaded machine
  // (sanitizer builds run the suite in parallel).
  options.resetLeaveMs = 200;
  options.resetReturnMs = 300;
  InstallAndOpen(options, LinkMode::Usb);
  (void)notices.TakeAll();  // the first arrival
  std::vector<DeviceChange::Kind> seen;

  ASSERT_TRUE(ResetController(*device_, /*wait=*/false));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.size() < 2 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (const DeviceChange& change : notices.TakeAll()) seen.push_back(change.kind);
  }
  EXPECT_EQ(seen, (std::vector<DeviceChange::Kind>{DeviceChange::Kind::Removal, DeviceChange::Kind::Arrival}));
  EXPECT_TRUE(setup.controller->IsPlugged());
  HidDevice again{Link()};
  EXPECT_TRUE(OpenController(again));
}

}  // namespace
}  // namespace torq::testing

namespace torq::testing {
namespace {

// The program ends its watch before it destroys the queue the notices go to, while another
// thread keeps plugging and unplugging on the real-time bus: once the watch has ended
// nothing may touch the queue, which the sanitizer builds check.
TEST(ThreadedNoticeShutdown, QueueGoesAwayWhileTheBusKeepsPosting) {
  VirtualSetup setup = CreateVirtualController({}, LinkMode::Usb, true);
  std::atomic<bool> stop{false};
  std::thread plugger([&] {
    while (!stop) {
      setup.controller->Unplug();
      setup.controller->Plug();
    }
  });
  for (int round = 0; round < 50; ++round) {
    auto queue = std::make_unique<DeviceChangeQueue>();
    auto watch = setup.transport->WatchDeviceChanges(*queue);
    ASSERT_NE(watch, nullptr);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    watch.reset();
    queue.reset();
  }
  stop = true;
  plugger.join();
}

}  // namespace
}  // namespace torq::testing
