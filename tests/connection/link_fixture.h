// A fixture for tests of the record, the connection and the profiles: a headless engine
// whose log lines are collected, scripted dialogs that record every box, and a virtual
// controller on the instant clock holding the default record.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "app/state_machine.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "connection/controller_connection.h"
#include "device/hid_device.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/hid/hid_transport.h"
#include "sim/virtual_controller.h"
#include "tests/support/log_lines.h"
#include "tests/support/stamped_record.h"

namespace torq::testing {

class LinkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<HeadlessEngine>();
    log_.Attach(*engine_);
    program->shell.engine = engine_.get();
    program->shell.dialogs = &dialogs_;
    pauses_.clear();
    program->connection.SetPause([this](int ms) { pauses_.push_back(ms); });
  }

  void TearDown() override {
    program->shell.engine = nullptr;
    program->shell.dialogs = nullptr;
    engine_->SetLogObserver(nullptr);
  }

  // A controller on the instant clock, not plugged yet, with the record of `record` at
  // 0x8C000 (stamped as the tool writes it) and an empty combo block.
  std::shared_ptr<VirtualController> AddController(std::uint16_t version = 0x0233,
                                                   const ConfigurationRecord* record = nullptr) {
    VirtualControllerOptions options;
    options.firmwareVersion = version;
    setup_ = CreateVirtualController(options, LinkMode::Instant, false);
    ConfigurationRecord stored = record != nullptr ? *record : StampedDefault();
    setup_.controller->ProgramFlash(CONFIG_RECORD_ADDRESS, stored.Bytes());
    setup_.controller->FillFlash(COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE, 0);
    return setup_.controller;
  }

  // The default record as a write leaves it in the controller.
  static ConfigurationRecord StampedDefault() { return StampedAsWritten(DefaultRecord()); }

  [[nodiscard]] std::vector<std::string> Log() const { return log_.Lines(); }
  [[nodiscard]] bool Logged(const std::string& line) const { return log_.Contains(line); }
  void ClearLog() { log_.Clear(); }
  // The texts of the message boxes shown so far.
  [[nodiscard]] std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const DialogCall& call : dialogs_.Calls())
      if (call.kind == DialogCall::Kind::Message) texts.push_back(call.text);
    return texts;
  }

  std::unique_ptr<HeadlessEngine> engine_;
  ScriptedDialogs dialogs_;
  VirtualSetup setup_;
  std::vector<int> pauses_;

 private:
  LogLines log_;
};

}  // namespace torq::testing
