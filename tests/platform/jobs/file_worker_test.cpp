// The file worker: results come back in the order the jobs were started and only when the
// frame asks for them; the end of the program waits for a write but never for a read.
#include "platform/jobs/file_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace torq::testing {
namespace {

// A job the test holds inside the worker until it lets go.
struct HeldJob {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> entered;

  [[nodiscard]] std::function<int()> Work(int value) {
    return [this, value, released = released] {
      entered.set_value();
      released.wait();
      return value;
    };
  }
};

TEST(FileWorker, ResultsAreAppliedOnTheCallingThreadInTheOrderStartedAndOnlyWhenAsked) {
  FileWorker worker;
  HeldJob first;
  std::vector<std::string> applied;
  const std::thread::id caller = std::this_thread::get_id();
  worker.Start<int>(
      first.Work(1), [&](int value) { applied.push_back("first " + std::to_string(value)); },
      FileWorker::AtEnd::Abandon);
  worker.Start<std::string>([] { return std::string("second"); },
                            [&](const std::string& value) {
                              EXPECT_EQ(std::this_thread::get_id(), caller);
                              applied.push_back(value);
                            },
                            FileWorker::AtEnd::Finish);
  first.entered.get_future().wait();
  // The first job is still inside the worker: nothing is applied, however often the frame asks.
  worker.DeliverFinished();
  worker.DeliverFinished();
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(worker.Busy());

  first.release.set_value();
  worker.WaitForJobs();
  EXPECT_TRUE(applied.empty());  // ended, but not taken yet
  worker.DeliverFinished();
  EXPECT_EQ(applied, (std::vector<std::string>{"first 1", "second"}));
  EXPECT_FALSE(worker.Busy());
}

TEST(FileWorker, SteppedPacingAppliesTheResultBeforeStartReturns) {
  FileWorker worker;
  worker.SetPacing(FileWorker::Pacing::Stepped);
  std::vector<int> applied;
  // An apply step that starts the next job, as a chain of file steps would.
  worker.Start<int>([] { return 1; },
                    [&](int value) {
                      applied.push_back(value);
                      worker.Start<int>([] { return 2; }, [&](int next) { applied.push_back(next); },
                                        FileWorker::AtEnd::Abandon);
                    },
                    FileWorker::AtEnd::Abandon);
  EXPECT_EQ(applied, (std::vector<int>{1, 2}));
  EXPECT_FALSE(worker.Busy());
}

// A read still inside the worker when the program ends is let go of: the end does not wait
// for it, and no apply step runs after it. A write queued behind nothing is finished.
TEST(FileWorker, TheEndAbandonsAReadInProgressButFinishesAWrite) {
  HeldJob read;
  auto applied = std::make_shared<bool>(false);
  {
    FileWorker worker;
    worker.Start<int>(
        read.Work(7), [applied](int) { *applied = true; }, FileWorker::AtEnd::Abandon);
    read.entered.get_future().wait();
  }  // would never return if the end waited for the held read
  read.release.set_value();
  EXPECT_FALSE(*applied);

  auto written = std::make_shared<std::promise<void>>();
  std::future<void> done = written->get_future();
  {
    FileWorker worker;
    worker.Start<int>(
        [written] {
          written->set_value();
          return 0;
        },
        [](int) {}, FileWorker::AtEnd::Finish);
  }
  // The write ran to its end before the worker went, though its result was never taken.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

}  // namespace
}  // namespace torq::testing
