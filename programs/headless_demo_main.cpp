// torq-demo in a build whose platform has no window backend yet (the Windows build): the
// scenario runner on the headless engine with the virtual controller, nothing else. Its
// runs leave the same flash as the full demo's.
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "tools/runner/scenario_runner.h"

int main(int argc, char** argv) {
  using namespace torq;
  std::vector<std::string> arguments(argv, argv + argc);
  RunnerOptions options;
  bool isRunner = false;
  std::string error;
  if (!ParseRunnerArguments(arguments, options, isRunner, error) || !isRunner) {
    std::fprintf(stderr,
                 "torq-demo: %s\nusage: torq-demo --headless --script FILE --transcript OUT.jsonl [--settings-url URL]\n"
                 "                 [--flash-out FILE]\n"
                 "This build runs scenarios only; it has no window.\n",
                 isRunner || !error.empty() ? error.c_str() : "--headless is needed");
    return kRunnerBadSetup;
  }
  const ProgramEnd end = RunScenario(options);
  EndProcess(end.code, end.fetchStillRunning);
}
