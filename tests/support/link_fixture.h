// The controller link's test fixture: a virtual controller bus, the link context a HidDevice
// gets (a collected log, a progress value, the bus) and a queue for the bus's device changes.
// It needs the device layer and the virtual controller only, so every test folder from
// tests/device up can stand on it; every case starts from a fresh one.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "device/hid_device.h"
#include "device/link_context.h"
#include "platform/hid/device_change_queue.h"
#include "platform/hid/hid_transport.h"
#include "sim/firmware_image_rule.h"
#include "sim/virtual_controller.h"
#include "tests/support/log_lines.h"

namespace torq::testing {

class LinkFixture : public ::testing::Test {
 protected:
  ~LinkFixture() override {
    // No notice may reach the queue once the test is done with the bus.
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

  // The context a device opened by the test gets: the collected log, this fixture's
  // progress value and the bus.
  [[nodiscard]] LinkContext Link() { return LinkContext{LogSinkOfLink(), &progressPercent, setup.transport}; }

  // A device on the bus, opened on its first controller (which must be plugged).
  [[nodiscard]] std::shared_ptr<HidDevice> OpenDevice() {
    auto device = std::make_shared<HidDevice>(Link());
    if (!OpenController(*device)) return nullptr;
    return device;
  }

  [[nodiscard]] std::vector<std::string> Log() const { return log.Lines(); }
  [[nodiscard]] bool Logged(const std::string& line) const { return log.Contains(line); }
  [[nodiscard]] long Count(const std::string& line) const { return log.Count(line); }
  void ClearLog() { log.Clear(); }

  // A fixture above this one that moves the bus into the parts it builds does so here.
  virtual void OnTransportChanged() {}
  // Where the bus's device changes go: the fixture's own queue, or one a higher fixture owns.
  [[nodiscard]] virtual DeviceChangeSink& NoticeSink() { return notices; }
  // Where the link's lines go: straight into the collection, or through an engine's log
  // file that a higher fixture collects from.
  [[nodiscard]] virtual LogSink* LogSinkOfLink() { return &log; }

  LogLines log;
  VirtualSetup setup;
  DeviceChangeQueue notices;
  std::unique_ptr<DeviceChangeWatch> deviceChanges;
  std::atomic<int> progressPercent{0};
};

}  // namespace torq::testing
