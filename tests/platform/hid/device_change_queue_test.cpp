#include "platform/hid/device_change_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace torq::testing {
namespace {

// The udev monitor and the virtual bus post from threads of their own while the window
// takes the changes between frames: nothing may be lost, reordered or taken twice.
TEST(DeviceChangeQueue, ChangesPostedFromAnotherThreadAreTakenWholeAndInOrder) {
  constexpr int kPosts = 2000;
  DeviceChangeQueue queue;
  std::atomic<bool> posted{false};
  std::thread poster([&] {
    for (int i = 0; i < kPosts; ++i) {
      if (i % 2 == 0) {
        queue.DeviceArrived(std::to_string(i));
      } else {
        queue.DeviceRemoved(std::to_string(i));
      }
    }
    posted = true;
  });
  std::vector<DeviceChange> taken;
  for (bool last = false; !last;) {
    last = posted.load();
    for (DeviceChange& change : queue.TakeAll()) taken.push_back(std::move(change));
  }
  poster.join();
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kPosts));
  for (int i = 0; i < kPosts; ++i) {
    const DeviceChange expected{i % 2 == 0 ? DeviceChange::Kind::Arrival : DeviceChange::Kind::Removal,
                                std::to_string(i)};
    EXPECT_EQ(taken[static_cast<std::size_t>(i)], expected) << i;
  }
  EXPECT_TRUE(queue.TakeAll().empty());
}

// A window asleep in its idle wait must wake for a change: the wake comes after the change is
// queued (so the frame it starts finds it), once per post, and not once it is taken away.
TEST(DeviceChangeQueue, EachPostWakesTheWindowAfterTheChangeIsQueued) {
  DeviceChangeQueue queue;
  std::vector<std::size_t> queuedAtWake;
  queue.SetWake([&] { queuedAtWake.push_back(queue.TakeAll().size()); });
  queue.DeviceArrived("/dev/hidraw3");
  queue.DeviceRemoved("/dev/hidraw3");
  EXPECT_EQ(queuedAtWake, (std::vector<std::size_t>{1, 1}));
  queue.SetWake(nullptr);
  queue.DeviceArrived("/dev/hidraw4");
  EXPECT_EQ(queuedAtWake.size(), 2u);
  EXPECT_EQ(queue.TakeAll().size(), 1u);
}

}  // namespace
}  // namespace torq::testing
