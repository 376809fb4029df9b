// The window layer's test fixture: each level adds what the tests of a higher part of the
// program need, and every test case starts from a fresh one.
//
//   LinkFixture     a virtual controller bus and the link context a HidDevice gets
//                   (tests/support/link_fixture.h);
//   EngineFixture   + a headless engine (with a desktop cursor) whose log lines are
//                   collected, and scripted dialogs that record every box;
//   ProgramFixture  + a Program built on that engine, those dialogs and that bus.
//
// Destruction runs in reverse: the watch on the bus ends before the queue its notices are
// posted to, and the program (joining its workers) goes before the bus.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controller_fade.h"
#include "app/editor_pages.h"
#include "app/profile_commands.h"
#include "app/program.h"
#include "app/settings_application.h"
#include "app/title_bar.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/hid/device_change_queue.h"
#include "tests/support/link_fixture.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tools/runner/desktop_cursor_engine.h"

namespace torq::testing {

class EngineFixture : public LinkFixture {
 protected:
  EngineFixture() {
    engine.SetLogDirectory(logFolder.path().string());
    engine.SetLogObserver([this](std::string_view line) { log.Add(line); });
  }
  ~EngineFixture() override { engine.SetLogObserver(nullptr); }

  // The texts of the message boxes shown so far.
  [[nodiscard]] std::vector<std::string> Boxes() const { return MessageBoxTexts(dialogs); }
  // A device the test opens logs into the engine's log file, as the program's do.
  [[nodiscard]] LogSink* LogSinkOfLink() override { return &engine.Log(); }

  TempDir logFolder{"torq-log"};
  DesktopCursorEngine engine;
  ScriptedDialogs dialogs;
};

class ProgramFixture : public EngineFixture {
 protected:
  ProgramFixture() : program(std::make_unique<Program>(&engine, &dialogs, nullptr)) {}
  ~ProgramFixture() override {
    // No notice lands in the program's queue once it is going; its workers stop before the
    // bus they use goes.
    deviceChanges.reset();
    program.reset();
  }

  void OnTransportChanged() override {
    if (program) program->connection.SetTransport(setup.transport);
  }
  [[nodiscard]] DeviceChangeSink& NoticeSink() override { return program ? program->deviceChanges : notices; }

  std::unique_ptr<Program> program;
};

}  // namespace torq::testing
