// The layered test fixture: each layer adds what the tests of a higher part of the program
// need, and every test case starts from a fresh one.
//
//   EngineFixture   a headless engine (with a desktop cursor) whose log lines are collected,
//                   and scripted dialogs that record every box;
//   LinkFixture     + a virtual controller bus, and the link context a HidDevice gets;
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
#include "device/hid_device.h"
#include "device/link_context.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/hid/device_change_queue.h"
#include "platform/hid/hid_transport.h"
#include "sim/firmware_image_rule.h"
#include "sim/virtual_controller.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_dir.h"
#include "tools/runner/desktop_cursor_engine.h"

namespace torq::testing {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() {
    engine.SetLogDirectory(logFolder.path().string());
    log.Attach(engine);
  }
  ~EngineFixture() override { engine.SetLogObserver(nullptr); }

  // The texts of the message boxes shown so far.
  [[nodiscard]] std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const DialogCall& call : dialogs.Calls())
      if (call.kind == DialogCall::Kind::Message) texts.push_back(call.text);
    return texts;
  }
  [[nodiscard]] std::vector<std::string> Log() const { return log.Lines(); }
  [[nodiscard]] bool Logged(const std::string& line) const { return log.Contains(line); }
  [[nodiscard]] long Count(const std::string& line) const { return log.Count(line); }
  void ClearLog() { log.Clear(); }

  TempDir logFolder{"torq-log"};
  DesktopCursorEngine engine;
  ScriptedDialogs dialogs;
  LogLines log;
};

class LinkFixture : public EngineFixture {
 protected:
  ~LinkFixture() override {
    // No notice may reach the engine once the test is done with the bus.
    deviceChanges.reset();
  }

  // A new bus in mode with one controller, not plugged yet. After a reset the controller
  // runs an application with the firmware marker (version 0x0233), or, with imageRule, the
  // application the carried firmware image's own rule finds. Device changes on the bus are
  // posted to NoticeSink().
  std::shared_ptr<VirtualController> AddController(VirtualControllerOptions options = {},
                                                   LinkMode mode = LinkMode::Instant, bool imageRule = false) {
    setup = CreateVirtualController(std::move(options), mode, false);
    if (imageRule) setup.transport->SetDefaultFirmwareRule(FirmwareImageRule());
    deviceChanges = setup.transport->WatchDeviceChanges(NoticeSink());
    OnTransportChanged();
    return setup.controller;
  }

  // The context a device opened by the test gets: the engine's log, this fixture's progress
  // value and the bus.
  [[nodiscard]] LinkContext Link() { return LinkContext{&engine.Log(), &progressPercent, setup.transport}; }

  // A device on the bus, opened on its first controller (which must be plugged).
  [[nodiscard]] std::shared_ptr<HidDevice> OpenDevice() {
    auto device = std::make_shared<HidDevice>(Link());
    if (!OpenController(*device)) return nullptr;
    return device;
  }

  virtual void OnTransportChanged() {}
  // Where the bus's device changes go: the fixture's own queue, or the program's.
  [[nodiscard]] virtual DeviceChangeSink& NoticeSink() { return notices; }

  VirtualSetup setup;
  DeviceChangeQueue notices;
  std::unique_ptr<DeviceChangeWatch> deviceChanges;
  std::atomic<int> progressPercent{0};
};

class ProgramFixture : public LinkFixture {
 protected:
  // Its frames are stepped by hand, as the scenario runner steps them: a frame that starts a
  // connect or a record-only write waits there for its end.
  ProgramFixture() : program(std::make_unique<Program>(&engine, &dialogs, nullptr)) {
    program->controllerJobs.SetFrameWaitsForJobs(true);
  }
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
