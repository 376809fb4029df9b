// torq-demo's control pipe: which lines are commands, and a pipe's lines reaching the
// virtual controller and the window's dialogs while the program runs.
#include "programs/demo_control.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace torq {
namespace {

// Tests the control pipe first as text, one line at a time through ParseDemoControlLine, then as a
// running DemoControl that reads a real named pipe. In the second test the test itself is the
// writer: its lines plug the virtual controller and set the answers that Dialogs() gives later.
// The effects come some time after the writing, so the test polls for them.
TEST(DemoControl, ReadsItsCommandsAndIgnoresAnythingElse) {
  using Kind = DemoControlCommand::Kind;
  struct Case {
    const char* line;
    bool command;
    Kind kind;
    const char* path;
    MessageAnswer answer;
  };
  // In the rows that are not commands the last three values are fillers, since the loop moves on
  // before comparing them. Case matters, a trailing carriage return is accepted, and a path may
  // contain spaces.
  const Case cases[] = {
      {"", false, Kind::Plug, "", MessageAnswer::Ok},
      {"plug now", false, Kind::Plug, "", MessageAnswer::Ok},
      {"choose-file", false, Kind::Plug, "", MessageAnswer::Ok},
      {"answer maybe", false, Kind::Plug, "", MessageAnswer::Ok},
      {"Plug", false, Kind::Plug, "", MessageAnswer::Ok},
      {"plug", true, Kind::Plug, "", MessageAnswer::Ok},
      {"unplug\r", true, Kind::Unplug, "", MessageAnswer::Ok},
      {"choose-file /tmp/a b/set-up.profile", true, Kind::ChooseFile, "/tmp/a b/set-up.profile", MessageAnswer::Ok},
      {"choose-cancel", true, Kind::ChooseCancel, "", MessageAnswer::Ok},
      {"answer yes", true, Kind::Answer, "", MessageAnswer::Yes},
      {"answer no", true, Kind::Answer, "", MessageAnswer::No},
      {"answer ok", true, Kind::Answer, "", MessageAnswer::Ok},
  };
  for (const Case& c : cases) {
    const std::optional<DemoControlCommand> command = ParseDemoControlLine(c.line);
    ASSERT_EQ(command.has_value(), c.command) << c.line;
    if (!command) continue;
    EXPECT_EQ(command->kind, c.kind) << c.line;
    EXPECT_EQ(command->path, c.path) << c.line;
    EXPECT_EQ(command->answer, c.answer) << c.line;
  }
}

TEST(DemoControl, PlugsTheControllerAndAnswersTheDialogsFromThePipe) {
  // The process id keeps test runs going on at the same time from sharing a pipe.
  const std::string pipe =
      (std::filesystem::temp_directory_path() / ("torq-demo-control-" + std::to_string(::getpid()))).string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  VirtualSetup setup = CreateVirtualController({}, LinkMode::Instant, false);
  {
    DemoControl control(pipe, setup.controller);
    ASSERT_TRUE(control.Running());
    // Two writers one after the other: the control keeps reading after the first closes.
    for (const char* lines : {"bogus\nchoose-file /tmp/x.profile\nans", "wer yes\nplug\n"}) {
      // Opening a pipe for writing waits until a reader has it open. The first writer closes after
      // "ans" and the second begins with "wer yes", so the unfinished line has to survive the
      // change of writer.
      std::FILE* writer = std::fopen(pipe.c_str(), "w");
      ASSERT_NE(writer, nullptr);
      std::fputs(lines, writer);
      std::fclose(writer);
    }
    // Waits at most 200 times 10 ms, about 2 seconds. Plug is the last line sent, so with lines
    // handled in order the file choice and the answer are in place once it shows.
    for (int i = 0; i < 200 && !setup.controller->IsPlugged(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(setup.controller->IsPlugged());
    EXPECT_EQ(control.Dialogs().OpenFile("Controller Profiles|*.profile||", "profile"), "/tmp/x.profile");
    EXPECT_TRUE(control.Dialogs().AskYesNo("Write?"));
  }
  // The inner block has ended the control by now. Unlinking succeeds only if the control left the
  // pipe in place.
  EXPECT_EQ(::unlink(pipe.c_str()), 0);
}

}  // namespace
}  // namespace torq
