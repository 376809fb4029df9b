// torq-customizer: the product. A real window, the controller over USB HID. The command
// line is read before anything else, so --version and --help need no display.
// One copy runs per user; a second start says so and ends with status 1.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/system_hid_transport.h"
#include "programs/command_line.h"
#include "programs/desktop_program.h"

int main(int argc, char** argv) {
  using namespace torq;
  const CommandLine line = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLineAction::PrintVersion: std::printf("%s\n", VersionLine().c_str()); return 0;
    case CommandLineAction::PrintHelp: std::fputs(UsageText().c_str(), stdout); return 0;
    case CommandLineAction::Refuse:
      std::fprintf(stderr, "torq-customizer: %s\n%s", line.error.c_str(), UsageText().c_str());
      return 2;
    case CommandLineAction::RunWindow: break;
  }
  const std::optional<InstanceLock> lock = ClaimDesktopInstance(stderr);
  if (!lock) return 1;
  const ProgramEnd end = RunDesktopProgram(CreateSystemHidTransport(), {}, line.scale);
  EndProcess(end.code, end.fetchStillRunning);
}
