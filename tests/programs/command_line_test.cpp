// The product's command line: what each argument asks for, and --version and --help
// answering without a display.
#include "programs/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace torq {
namespace {

// Covers the command line from two sides. ReadCommandLine is called directly on argument lists,
// and the built program is started through a shell to see what a user would get. RunWithoutDisplay
// links the two, as the program's output and exit status must agree with what the reader decides
// and with UsageText.
TEST(CommandLine, ReadsTheActionsAndRefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> arguments;
    CommandLineAction action;
    std::optional<int> scale;
  };
  // The last row shows that a scale read before --help stays in the result, although the action is
  // to print help.
  const Case cases[] = {
      {{"--scale"}, CommandLineAction::Refuse, std::nullopt},
      {{"--scale", "0"}, CommandLineAction::Refuse, std::nullopt},
      {{"--scale", "5"}, CommandLineAction::Refuse, std::nullopt},
      {{"--scale", "2.5"}, CommandLineAction::Refuse, std::nullopt},
      {{"--colour"}, CommandLineAction::Refuse, std::nullopt},
      {{"--control", "pipe"}, CommandLineAction::Refuse, std::nullopt},  // the demo's benchmark hook only
      {{"extra"}, CommandLineAction::Refuse, std::nullopt},
      {{}, CommandLineAction::RunWindow, std::nullopt},
      {{"--scale", "3"}, CommandLineAction::RunWindow, 3},
      {{"--version"}, CommandLineAction::PrintVersion, std::nullopt},
      {{"--scale", "2", "--help"}, CommandLineAction::PrintHelp, 2},
  };
  for (const Case& c : cases) {
    const CommandLine line = ReadCommandLine(c.arguments);
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.action, c.action) << what;
    EXPECT_EQ(line.scale, c.scale) << what;
    // Error text and refusal go together: a refused line must have a message, and an accepted one
    // must have none.
    EXPECT_EQ(line.error.empty(), c.action != CommandLineAction::Refuse) << what;
  }
}

// Runs the product with no display at all; returns its standard output and exit status.
std::pair<std::string, int> RunWithoutDisplay(const char* argument) {
  // Standard error is discarded, so the returned text is standard output alone.
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= ") +
                              TORQ_CUSTOMIZER_BINARY + " " + argument + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string output;
  // fgets takes at most 255 characters at a time; longer lines arrive in pieces and are joined
  // again.
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  const int status = ::pclose(pipe);
  // -1 cannot be mistaken for an exit status, which lies between 0 and 255. It stands for a
  // program ended by a signal, as for a failed popen above.
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(CommandLine, VersionAndHelpNeedNoDisplay) {
  const auto [version, versionStatus] = RunWithoutDisplay("--version");
  EXPECT_EQ(version, "torq-customizer 1.2\n");
  EXPECT_EQ(versionStatus, 0);
  const auto [help, helpStatus] = RunWithoutDisplay("--help");
  EXPECT_EQ(help, UsageText());
  EXPECT_EQ(helpStatus, 0);
  // The refused scale must reach the caller as exit status 2.
  EXPECT_EQ(RunWithoutDisplay("--scale 9").second, 2);
}

}  // namespace
}  // namespace torq
