// A fixture for tests of what the program does with the connection's events: the layered
// program fixture (engine whose log lines are collected, scripted dialogs, a fresh program)
// with the connection's events installed as the program installs them, and a virtual
// controller on the instant clock holding the default record. The connection's own tests
// stand on tests/support/connection_fixture.h instead.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/controller_fade.h"
#include "app/main_screen.h"
#include "app/shell_state.h"
#include "app/state_machine.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "connection/controller_connection.h"
#include "controller/firmware_update.h"
#include "device/hid_device.h"
#include "sim/virtual_controller.h"
#include "tests/support/program_fixture.h"
#include "tests/support/stamped_record.h"

namespace torq::testing {

class ProgramConnectionFixture : public ProgramFixture {
 protected:
  ProgramConnectionFixture() { PrepareProgram(); }

  void PrepareProgram() {
    program->connection.SetPause([this](int ms) { pauses.push_back(ms); });
  }

  // A controller on the instant clock, not plugged yet, with the record of `record` at
  // 0x8C000 (stamped as the tool writes it) and an empty combo block.
  std::shared_ptr<VirtualController> AddController(std::uint16_t version = 0x0233,
                                                   const ConfigurationRecord* record = nullptr) {
    VirtualControllerOptions options;
    options.firmwareVersion = version;
    LinkFixture::AddController(options, LinkMode::Instant);
    HoldRecordAndNoCombos(*setup.controller, record != nullptr ? *record : StampedDefault());
    return setup.controller;
  }

  std::vector<int> pauses;
};

}  // namespace torq::testing
