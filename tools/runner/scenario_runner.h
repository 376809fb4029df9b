// The scenario runner: torq-demo --headless --script FILE --transcript OUT.jsonl runs the
// whole program frame by frame on the headless engine, driven by a script of one command a
// line, with message boxes and file choosers answered from the script and everything that
// happened written to the transcript. The language is described in tools/runner/README.md.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/program_entry.h"

namespace torq {

class CommandRegistry;

struct RunnerOptions {
  bool headless = false;
  std::string scriptPath;
  std::string transcriptPath;
  std::string settingsUrl;   // empty: the built-in address
  std::string flashOutPath;  // empty: the flash is not kept
  std::string stateDir;      // the write journal's folder; empty: none is kept
  std::optional<int> scale;  // the window's enlargement (window only); none: the desktop's
  std::string controlPath;   // window only: the pipe that drives the demo (programs/demo_control.h)
};

// Reads the command line (program name first). False with `error` set when it is not a
// runner command line; `isRunner` tells whether --headless was given at all.
[[nodiscard]] bool ParseRunnerArguments(const std::vector<std::string>& arguments, RunnerOptions& options,
                                        bool& isRunner, std::string& error);

// The runner's own commands: frames, mouse, press, release, click, wheel, key, answer,
// choose-file, choose-cancel, screenshot, expect-state, expect-exit.
void RegisterBuiltInCommands(CommandRegistry& registry);

// Runs the script. Returns the process exit code: 0 when the script ran to its end or the
// program ended, 1 when a command failed or a box had no answer, 2 when the script or the
// transcript file could not be used. Writes the transcript in every case it can.
[[nodiscard]] ProgramEnd RunScenario(const RunnerOptions& options);

// Exit codes.
inline constexpr int kRunnerOk = 0;
inline constexpr int kRunnerScriptFailed = 1;
inline constexpr int kRunnerBadSetup = 2;

}  // namespace torq
