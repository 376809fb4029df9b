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

}  // namespace
}  // namespace torq::testing
