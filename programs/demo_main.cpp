// torq-demo: the same program with a virtual controller plugged in instead of USB HID.
// Without arguments it opens the real window; with --headless --script FILE --transcript
// OUT.jsonl it runs a scenario script on the headless engine (tools/runner/README.md); with
// --control PIPE the window's controller and dialogs are driven from a pipe (the window
// benchmarks, programs/demo_control.h).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "online/settings_document.h"
#ifndef _WIN32
#include "programs/demo_control.h"
#endif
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
                 "torq-demo: %s\nusage: torq-demo [--settings-url URL] [--scale N] [--control PIPE]\n"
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
  ProgramEnd end;
  if (options.controlPath.empty()) {
    end = RunDesktopProgram(setup.transport, options.settingsUrl, options.scale);
  } else {
#ifdef _WIN32
    std::fprintf(stderr, "torq-demo: --control needs a POSIX pipe\n");
    return kRunnerBadSetup;
#else
    // Driven from outside: the controller waits for the pipe's "plug".
    (void)setup.controller->Unplug();
    auto control = std::make_unique<DemoControl>(options.controlPath, setup.controller);
    if (!control->Running()) {
      std::fprintf(stderr, "torq-demo: cannot open the control pipe %s\n", options.controlPath.c_str());
      return kRunnerBadSetup;
    }
    end = RunDesktopProgram(setup.transport, options.settingsUrl, options.scale, &control->Dialogs());
    control.reset();
#endif
  }
  EndProcess(end.code, end.fetchStillRunning);
}
