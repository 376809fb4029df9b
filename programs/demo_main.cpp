// torq-demo: the same program with a virtual controller plugged in instead of USB HID.
// Without arguments it opens the real window; with --headless --script FILE --transcript
// OUT.jsonl it runs a scenario script on the headless engine (tools/runner/README.md).
#include <cstdio>
#include <string>
#include <vector>

#include "online/settings_document.h"
#include "programs/desktop_program.h"
#include "sim/firmware_image_rule.h"
#include "sim/virtual_controller.h"
#include "tools/runner/controller_commands.h"
#include "tools/runner/scenario_runner.h"

int main(int argc, char** argv) {
  using namespace torq;
  std::vector<std::string> arguments(argv, argv + argc);
  RunnerOptions options;
  bool isRunner = false;
  std::string error;
  if (!ParseRunnerArguments(arguments, options, isRunner, error)) {
    std::fprintf(stderr,
                 "torq-demo: %s\nusage: torq-demo [--settings-url URL] [--scale N]\n"
                 "       torq-demo --headless --script FILE --transcript OUT.jsonl [--settings-url URL]\n"
                 "                 [--flash-out FILE]\n",
                 error.c_str());
    return kRunnerBadSetup;
  }
  if (isRunner) {
    const ProgramEnd end = RunScenario(options);
    EndProcess(end.code, end.fetchStillRunning);
  }

  // A controller on a real-time link, plugged in before the window opens, that already
  // holds a valid configuration (as one out of its box does).
  VirtualSetup setup = CreateDemoController();
  const ProgramEnd end = RunDesktopProgram(setup.transport, options.settingsUrl, options.scale);
  EndProcess(end.code, end.fetchStillRunning);
}
