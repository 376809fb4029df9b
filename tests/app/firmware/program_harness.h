// The whole program on a headless engine with scripted dialogs and a virtual controller on
// the virtual clock: start-up, frames until a condition holds (or a real-time limit
// passes), shutdown. The frame driver moves the virtual clock on by one frame's time while
// no worker owns the controller; a worker moves it itself whenever it waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "app/program_entry.h"
#include "app/program_services.h"
#include "app/shell_state.h"
#include "app/state_machine.h"
#include "config/configuration_record.h"
#include "controller/firmware_update.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "sim/firmware_image_rule.h"
#include "sim/virtual_controller.h"
#include "tests/support/environment.h"
#include "tests/support/log_lines.h"
#include "tests/support/stamped_record.h"
#include "tests/support/temp_dir.h"

namespace torq::testing {

// What the program's status said when the run had ended and its workers were joined.
struct ProgramEnd {
  bool firmwareBusy = false;
  bool stopAfterError = false;
  AppState appState = STATE_WAITING;
  std::string progressHeading;
};

class ProgramHarness {
 public:
  // framesWaitForJobs: a frame that starts a connect waits for it, as the scenario runner's
  // frames do; without it the frames run beside the controller worker, as the window's.
  explicit ProgramHarness(VirtualControllerOptions options, bool framesWaitForJobs = true)
      : framesWaitForJobs_(framesWaitForJobs) {
    torq::testing::SetEnvironment("XDG_STATE_HOME", stateDir_.path().string().c_str());
    setup = CreateVirtualController(std::move(options), LinkMode::Instant, true);
    setup.transport->SetDefaultFirmwareRule(FirmwareImageRule());
  }

  // Runs the program until done() holds before a frame; false when the limit passed first.
  // The program exists only during the run: done() reaches it through Running().
  bool RunUntil(std::function<bool()> done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool reached = false;
    ProgramPlatform platform;
    platform.dialogs = &dialogs;
    platform.transport = setup.transport;
    platform.onProgramBuilt = [this](Program& built) {
      program_ = &built;
      built.controllerJobs.SetFrameWaitsForJobs(framesWaitForJobs_);
      built.services.startSettingsFetch = [] {};
      built.services.receiveSettingsDocument = [] { return false; };
    };
    platform.createEngine = [&](int) -> std::unique_ptr<Engine> {
      auto engine = std::make_unique<HeadlessEngine>();
      engine->SetLogObserver([this](std::string_view line) { log_.Add(line); });
      engine->SetFrameDriver([&] {
        if (done()) {
          reached = true;
          return false;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        ShellState& shell = program_->shell;
        // As the runner does: a worker thread moves the clock itself while it runs.
        if (!WriteRunning(shell) && !program_->firmware.Running()) setup.transport->AdvanceClock(17);
        return true;
      });
      return engine;
    };
    platform.onLoopEnded = [this](Engine&) {
      const ShellState& shell = program_->shell;
      end.firmwareBusy = shell.firmwareBusy;
      end.stopAfterError = WriteFailed(shell);
      end.appState = shell.appState;
      const char* heading = shell.progressHeading;
      end.progressHeading = heading != nullptr ? heading : "";
    };
    (void)RunProgram(platform);
    program_ = nullptr;
    return reached;
  }

  // The program of the run in progress.
  [[nodiscard]] const Program& Running() const { return *program_; }

  [[nodiscard]] bool Logged(const std::string& line) const { return log_.Contains(line); }

  [[nodiscard]] bool BoxShown(const std::string& text) const {
    for (const DialogCall& call : dialogs.Calls()) {
      if (call.kind == DialogCall::Kind::Message && call.text == text) return true;
    }
    return false;
  }

  ScriptedDialogs dialogs;
  VirtualSetup setup;
  ProgramEnd end;

 private:
  Program* program_ = nullptr;
  bool framesWaitForJobs_ = true;
  TempDir stateDir_{"torq-writer"};
  LogLines log_;
};

}  // namespace torq::testing
