// A fixture for the controller link tests: a headless engine whose log lines are collected
// and a virtual controller behind the current transport.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/hid/hid_transport.h"
#include "sim/virtual_controller.h"
#include "tests/support/log_lines.h"

namespace torq::testing {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<HeadlessEngine>();
    log_.Attach(*engine_);
    program->shell.engine = engine_.get();
  }

  void TearDown() override {
    deviceChanges_.reset();
    device_.reset();
    program->shell.engine = nullptr;
    engine_->SetLogObserver(nullptr);
  }

  // A plugged controller on a new bus, set as the current transport.
  std::shared_ptr<VirtualController> Install(VirtualControllerOptions options = {},
                                             LinkMode mode = LinkMode::Instant) {
    setup_ = CreateVirtualController(options, mode, false);
    deviceChanges_ = setup_.transport->WatchDeviceChanges(*engine_);
    setup_.controller->Plug();
    return setup_.controller;
  }

  // Installs a controller and opens it into device_.
  void InstallAndOpen(VirtualControllerOptions options = {}, LinkMode mode = LinkMode::Instant) {
    Install(options, mode);
    device_ = std::make_shared<HidDevice>();
    ASSERT_TRUE(OpenController(*device_));
    setup_.controller->ClearTrace();
  }

  [[nodiscard]] std::vector<TraceEntry> Reports(TraceDirection direction) const {
    std::vector<TraceEntry> picked;
    for (TraceEntry& entry : setup_.controller->Trace())
      if (entry.direction == direction) picked.push_back(std::move(entry));
    return picked;
  }
  [[nodiscard]] std::vector<TraceEntry> Requests() const { return Reports(TraceDirection::Out); }
  [[nodiscard]] std::vector<TraceEntry> Answers() const { return Reports(TraceDirection::In); }

  [[nodiscard]] std::vector<std::string> Log() const { return log_.Lines(); }
  [[nodiscard]] long Count(const std::string& line) const { return log_.Count(line); }
  void ClearLog() { log_.Clear(); }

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

  std::unique_ptr<HeadlessEngine> engine_;
  VirtualSetup setup_;
  std::unique_ptr<DeviceChangeWatch> deviceChanges_;  // ends before engine_
  std::shared_ptr<HidDevice> device_;

 private:
  LogLines log_;
};

}  // namespace torq::testing
