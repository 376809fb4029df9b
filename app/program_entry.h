// The program from start to end: start-up, the engine's frame loop, shutdown.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/engine.h"

namespace torq {

class Dialogs;
class HidTransport;
struct Program;

struct ProgramPlatform {
  // Creates the engine for an interface version (the real window, or a headless engine).
  std::function<std::unique_ptr<Engine>(int version)> createEngine;
  // The live message boxes and choosers; must outlive the run.
  Dialogs* dialogs = nullptr;
  // Where controllers are found: the hidapi backend, or a virtual controller's bus.
  std::shared_ptr<HidTransport> transport;
  // The folder of the write journal and of the last record read from each controller
  // (the user's state folder in the product); empty keeps nothing.
  std::string stateFolder;
  // Called once the program's state exists, before the window opens (the scenario runner
  // and tests watch or replace its services here). The program lives until RunProgram returns.
  std::function<void(Program&)> onProgramBuilt;
  // Called once the window exists, before the settings document is fetched (the desktop
  // dialogs take the window as their owner here).
  std::function<void(Engine&)> onWindowCreated;
  // Called when the frame loop has ended, before shutdown.
  std::function<void(Engine&)> onLoopEnded;
  // Called last, just before the program's state goes (the entry point learns here whether
  // a settings fetch is still running: see EndProcess).
  std::function<void(Program&)> onProgramEnding;
};

// Runs the program; always returns 0 (a failed window start ends it quietly).
int RunProgram(const ProgramPlatform& platform);

// Ends the process with code. When the settings fetch is still running (a silent server or
// name lookup), the process must not tear its libraries down under that worker at exit:
// then the output is flushed and the exit handlers are skipped (_Exit); otherwise the
// process ends normally.
[[noreturn]] void EndProcess(int code, bool fetchStillRunning);

// What a run of the program leaves for its entry point.
struct ProgramEnd {
  int code = 0;
  bool fetchStillRunning = false;  // pass both to EndProcess
};

// The window title: the product name and the version, cut to fit the 128-byte buffer.
inline constexpr int kTitleBufferSize = 128;
[[nodiscard]] std::string FormatWindowTitle(const char* version);

}  // namespace torq
