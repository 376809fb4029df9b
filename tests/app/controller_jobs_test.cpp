// The controller worker: what a job posts runs on the frame thread, in order, and only when
// the frame may look at what the job wrote; a connect on a real-time link leaves the frame
// running, and a removal that comes during it is handled after it.
#include "app/controller_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/program_services.h"
#include "controller/controller_workspace.h"
#include "shell_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/runner/controller_commands.h"

namespace torq::testing {
namespace {

using Clock = std::chrono::steady_clock;

TEST(ControllerJobsTest, PostedEventsRunOnTheFrameThreadInOrderWhenTheFrameMayLook) {
  struct Case {
    const char* name;
    JobPace pace;
    bool eventsWhileRunning;  // the frame runs them before the job has ended
  };
  for (const Case& pace :
       {Case{"frame waits", JobPace::FrameWaits, false}, Case{"beside the frames", JobPace::BesideFrames, true}}) {
    SCOPED_TRACE(pace.name);
    ControllerWorkspace workspace(nullptr, Reporter{});
    ControllerJobs jobs(workspace.service, workspace.status, workspace.reporter, {});
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::promise<void> posted;
    std::promise<void> finish;
    std::shared_future<void> mayFinish = finish.get_future().share();
    ASSERT_TRUE(jobs.Start(pace.pace, [&]() -> ControllerJobEnd {
      for (int event = 1; event <= 3; ++event) {
        jobs.OnFrame([&order, &threads, event] {
          order.push_back(event);
          threads.push_back(std::this_thread::get_id());
        });
      }
      posted.set_value();
      mayFinish.wait();
      return RecordWriteEnded{true};
    }));
    EXPECT_FALSE(jobs.Start(JobPace::BesideFrames, [] { return ControllerJobEnd{RecordWriteEnded{}}; }))
        << "a second job while one is under way";
    posted.get_future().wait();

    EXPECT_FALSE(jobs.TakeEnd().has_value());
    EXPECT_EQ(order.size(), pace.eventsWhileRunning ? 3U : 0U);
    EXPECT_EQ(jobs.FrameWaiting(), pace.pace == JobPace::FrameWaits);
    finish.set_value();

    std::optional<ControllerJobEnd> end;
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    while (!end && Clock::now() < giveUp) end = jobs.TakeEnd();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(std::get<RecordWriteEnded>(*end).written);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    for (const std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_FALSE(jobs.Busy());
    EXPECT_FALSE(jobs.TakeEnd().has_value()) << "an end is taken once";
  }
}

// The whole program's frame over a controller on the real-time link, with frames that do
// not wait for the worker, as in the real window.
class ConnectBesideTheFrame : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    program->controllerJobs.SetFrameWaitsForJobs(false);
    const ProgramServices real = DefaultProgramServices(program->ServiceParts());
    program->services.connectController = real.connectController;
    program->services.controllerRemoved = [this, real] {
      removedWhileBusy.push_back(program->controllerJobs.Busy());
      stateAtRemoval.push_back(program->shell.appState);
      real.controllerRemoved();
    };
    AddController({}, LinkMode::Usb);
    ProgramDefaultConfiguration(*setup.controller);
    ASSERT_TRUE(setup.controller->Plug());
  }

  // Frames until done() holds (at most 20 s); counts those that ran while the connect was
  // still under way, and the states the frames passed through.
  bool FramesUntil(const std::function<bool()>& done) {
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (Clock::now() > giveUp) return false;
      if (Frame()) return false;
      if (program->controllerJobs.FrameWaiting()) {
        ++framesDuringConnect;
        EXPECT_EQ(program->shell.appState, STATE_WAITING) << "the waiting screen stays while the connect runs";
      }
      if (states.empty() || states.back() != program->shell.appState) states.push_back(program->shell.appState);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  int framesDuringConnect = 0;
  std::vector<AppState> states;
  std::vector<bool> removedWhileBusy;
  std::vector<AppState> stateAtRemoval;
};

TEST_F(ConnectBesideTheFrame, TheFrameKeepsRunningWhileTheControllerAnswersSlowly) {
  ASSERT_TRUE(FramesUntil([this] { return program->shell.appState == STATE_WORKING; }));
  // Hundreds of milliseconds of link time: the frame ran on all along (a connect on the
  // frame thread lets none run; a slow sanitizer build still runs dozens).
  EXPECT_GT(framesDuringConnect, 3);
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.controllerFirmware, 0x0233);
  EXPECT_EQ(states, (std::vector<AppState>{STATE_WAITING, STATE_CONTROLLER_TWEEN_IN, STATE_WORKING}));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(program->controllerJobs.Busy());
}

TEST_F(ConnectBesideTheFrame, ARemovalDuringTheConnectIsHandledAfterIt) {
  ASSERT_TRUE(FramesUntil([this] { return program->controllerJobs.FrameWaiting(); }));
  program->deviceChanges.DeviceRemoved(setup.controller->DevicePath());
  ASSERT_TRUE(FramesUntil([this] { return !removedWhileBusy.empty() && !program->controllerJobs.Busy(); }));
  ASSERT_EQ(removedWhileBusy.size(), 1U);
  EXPECT_FALSE(removedWhileBusy[0]) << "the removal waited for the connect";
  // The connect's arrival had started the fade-in; the removal turned it round.
  EXPECT_EQ(stateAtRemoval[0], STATE_CONTROLLER_TWEEN_IN);
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_OUT);
  EXPECT_FALSE(program->shell.controllerConnected);
  EXPECT_EQ(program->connection.Device(), nullptr);
}

// The connect keeps the controller's set-up in the journal folder from the worker: the file
// is there before any frame has run after the connect began.
TEST_F(ConnectBesideTheFrame, TheJournalFolderIsWrittenOffTheFrame) {
  const TempDir folder{"torq-connect-journal"};
  program->journal = WriteJournal(folder.path().string());
  ASSERT_TRUE(FramesUntil([this] { return program->controllerJobs.FrameWaiting(); }));
  const auto giveUp = Clock::now() + std::chrono::seconds(20);
  while (std::filesystem::is_empty(folder.path()) && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(std::filesystem::is_empty(folder.path())) << "the last read set-up, kept without a frame";
  ASSERT_TRUE(FramesUntil([this] { return program->shell.appState == STATE_WORKING; }));
}

}  // namespace
}  // namespace torq::testing
