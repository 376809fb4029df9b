// The log file: where it lives, its first line, one line per call, from many threads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "engine_test_support.h"
#include "platform/engine/engine_log.h"
#include "tests/support/environment.h"

namespace torq::test {
namespace {

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      torq::testing::SetEnvironment(name, value);
    } else {
      torq::testing::UnsetEnvironment(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      torq::testing::SetEnvironment(name_, old_->c_str());
    } else {
      torq::testing::UnsetEnvironment(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LogPath, RelativeNamesGoToTheUserStateDirectory) {
  TempDir dir;
  {
    const std::string state = dir.File("state");
    ScopedEnv xdg("XDG_STATE_HOME", state.c_str());
    EXPECT_EQ(ResolveLogPath("TorqCustomizer.log", ""), state + "/torq-customizer/TorqCustomizer.log");
    EXPECT_TRUE(std::filesystem::is_directory(state + "/torq-customizer"));
  }
  {
    // A relative XDG_STATE_HOME is not valid and falls back to the home directory.
    const std::string home = dir.File("home");
    ScopedEnv xdg("XDG_STATE_HOME", "relative/state");
    ScopedEnv homeEnv("HOME", home.c_str());
    EXPECT_EQ(ResolveLogPath("TorqCustomizer.log", ""), home + "/.local/state/torq-customizer/TorqCustomizer.log");
  }
  EXPECT_EQ(ResolveLogPath("/somewhere/else.log", dir.File("ignored")), "/somewhere/else.log");
  EXPECT_EQ(ResolveLogPath("a.log", dir.File("override")), dir.File("override") + "/a.log");
  EXPECT_EQ(ResolveLogPath("", ""), "");
}

using EngineLogTest = HeadlessEngineTest;

TEST_F(EngineLogTest, TitleFirstThenOneLinePerCall) {
  WriteLogLine(engine.Log(), "Open %s - Error %s", "https://example.test/", "SE_ERR_OOM");
  WriteLogLine(engine.Log(), "%d%%", 50);
  WriteLogLine(engine.Log(), "ERROR LOADING IMAGE FILE");
  const std::string path = engine.LogFilePath();
  EXPECT_EQ(path, dir.File("test.log"));
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"Engine test", "Open https://example.test/ - Error SE_ERR_OOM",
                                                       "50%", "ERROR LOADING IMAGE FILE"}));
  EXPECT_EQ(logLines.size(), 3u);
  EXPECT_EQ(logLines[1], "50%");
}

TEST_F(EngineLogTest, EachStartBeginsAFreshFile) {
  WriteLogLine(engine.Log(), "from the first run");
  engine.System_Shutdown();
  engine.System_SetState(HGE_TITLE, "Second run");
  ASSERT_TRUE(engine.System_Initiate(false));
  WriteLogLine(engine.Log(), "from the second run");
  EXPECT_EQ(ReadLines(engine.LogFilePath()), (std::vector<std::string>{"Second run", "from the second run"}));
}

TEST(EngineLogWithoutFile, LinesStillReachTheObserver) {
  HeadlessEngine engine;  // no HGE_LOGFILE
  std::vector<std::string> seen;
  engine.SetLogObserver([&](std::string_view line) { seen.emplace_back(line); });
  ASSERT_TRUE(engine.System_Initiate(false));
  WriteLogLine(engine.Log(), "hello %d", 1);
  EXPECT_EQ(engine.LogFilePath(), "");
  EXPECT_EQ(seen, std::vector<std::string>{"hello 1"});
}

using EngineLogThreaded = HeadlessEngineTest;

TEST_F(EngineLogThreaded, LinesFromManyThreadsArriveWholeAndAllOfThem) {
  constexpr int kThreads = 8;
  constexpr int kLines = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kLines; ++i) WriteLogLine(engine.Log(), "worker %d line %d of a longer text", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> lines = ReadLines(engine.LogFilePath());
  ASSERT_EQ(lines.size(), 1u + kThreads * kLines);
  std::set<std::string> distinct(lines.begin() + 1, lines.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kLines));
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(
        distinct.count("worker " + std::to_string(t) + " line " + std::to_string(kLines - 1) + " of a longer text"));
  }
  EXPECT_EQ(logLines.size(), static_cast<std::size_t>(kThreads * kLines));
}

// A log name that is a link is not followed: the file it points at keeps its bytes and the
// link stays where it was; no log file is written then.
TEST(EngineLogPlanted, LinkInTheLogsPlaceIsNotFollowed) {
  TempDir dir;
  const std::string victim = dir.File("victim");
  { std::ofstream(victim) << "keep me\n"; }
  const std::string path = dir.File("TorqCustomizer.log");
  std::filesystem::create_symlink(victim, path);
  EngineLog log;
  EXPECT_FALSE(log.Open(path, "Torq Customizer v1.2"));
  log.WriteLine("a line");
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(path)));
  EXPECT_EQ(ReadLines(victim), std::vector<std::string>{"keep me"});
}

// A named pipe in the log's place is refused at once instead of waiting for a reader.
TEST(EngineLogPlanted, NamedPipeInTheLogsPlaceDoesNotBlock) {
  TempDir dir;
  const std::string path = dir.File("TorqCustomizer.log");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::atomic<bool> done = false;
  bool opened = true;
  std::thread opener([&] {
    EngineLog log;
    opened = log.Open(path, "title");
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!done && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool returnedInTime = done;
  if (!returnedInTime) {
    // Let the blocked open go so that the test can end: be the reader it waits for.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    opener.join();
    if (reader >= 0) ::close(reader);
  } else {
    opener.join();
  }
  EXPECT_TRUE(returnedInTime) << "opening the log blocked on a named pipe";
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace torq::test
