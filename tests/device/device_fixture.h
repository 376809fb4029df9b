// A fixture for the controller link tests: the link fixture (a virtual controller bus, the
// link context a device gets, a collected log) with the traced reports at hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/hid_device.h"
#include "device/protocol.h"
#include "platform/hid/hid_transport.h"
#include "sim/virtual_controller.h"
#include "tests/support/link_fixture.h"

namespace torq::testing {

class DeviceTest : public LinkFixture {
 protected:
  ~DeviceTest() override { device_.reset(); }

  // A plugged controller on a new bus.
  std::shared_ptr<VirtualController> Install(VirtualControllerOptions options = {}, LinkMode mode = LinkMode::Instant) {
    AddController(std::move(options), mode);
    setup.controller->Plug();
    return setup.controller;
  }

  // Installs a controller and opens it into device_.
  void InstallAndOpen(VirtualControllerOptions options = {}, LinkMode mode = LinkMode::Instant) {
    Install(std::move(options), mode);
    device_ = std::make_shared<HidDevice>(Link());
    ASSERT_TRUE(OpenController(*device_));
    setup.controller->ClearTrace();
  }

  [[nodiscard]] std::vector<TraceEntry> Reports(TraceDirection direction) const {
    std::vector<TraceEntry> picked;
    for (TraceEntry& entry : setup.controller->Trace())
      if (entry.direction == direction) picked.push_back(std::move(entry));
    return picked;
  }
  [[nodiscard]] std::vector<TraceEntry> Requests() const { return Reports(TraceDirection::Out); }
  [[nodiscard]] std::vector<TraceEntry> Answers() const { return Reports(TraceDirection::In); }

  // Bytes 0, 1, 2, ... (mod 251, so chunks differ from each other).
  static std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed = 0) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i + seed) % 251);
    return bytes;
  }

  // Payload byte i of a traced report (report id first).
  static std::uint8_t PayloadByte(const TraceEntry& entry, std::size_t i) { return entry.report[1 + i]; }
  static std::uint32_t PayloadAddress(const TraceEntry& entry) {
    return GetU32(std::span<const std::uint8_t>(entry.report).subspan(1), kAddressByte);
  }

  std::shared_ptr<HidDevice> device_;
};

}  // namespace torq::testing
