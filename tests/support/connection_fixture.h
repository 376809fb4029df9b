// The connection layer's test fixture: a ControllerConnection on the link fixture's bus with
// program state of its own (status, live record, combos, and a reporter over the collected
// log and scripted dialogs), counting the arrivals it reports and keeping its open refusals
// (with a listener installed, as the window installs one, a failed open asks the bus why).
// It needs the connection layer and what that stands on only; what the window does with the
// events is tested in tests/app.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "connection/controller_connection.h"
#include "device/hid_device.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "sim/virtual_controller.h"
#include "status/program_status.h"
#include "status/reporter.h"
#include "tests/support/link_fixture.h"
#include "tests/support/message_boxes.h"
#include "tests/support/stamped_record.h"

namespace torq::testing {

class ConnectionFixture : public LinkFixture {
 protected:
  ConnectionFixture() {
    connection.SetPause([this](int ms) { pauses.push_back(ms); });
    ConnectionEvents events;
    events.arrived = [this] { ++arrivals; };
    events.openRefused = [this](const OpenRefusal& refusal) { refusals.push_back(refusal); };
    connection.SetEvents(std::move(events));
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

  // The texts of the message boxes shown so far.
  [[nodiscard]] std::vector<std::string> Boxes() const { return MessageBoxTexts(dialogs); }

  void OnTransportChanged() override { connection.SetTransport(setup.transport); }

  ScriptedDialogs dialogs;
  ProgramStatus status;
  Reporter reporter{&log, &dialogs};
  LiveConfiguration live;
  ComboState combos;
  ControllerConnection connection{ConnectionTarget{live, combos, status, reporter},
                                  LinkContext{&log, &status.progressPercent, nullptr}};

  std::vector<int> pauses;
  int arrivals = 0;
  std::vector<OpenRefusal> refusals;
};

}  // namespace torq::testing
