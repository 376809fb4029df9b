// A virtual controller plugged in and opened as the connected device, a clean shell, live
// record, combo state and update worker, and scripted dialogs that record every box.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/shell_state.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "config/update_worker.h"
#include "connection/controller_connection.h"
#include "device/hid_device.h"
#include "firmware/firmware_update.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/hid/hid_transport.h"
#include "sim/firmware_image_rule.h"
#include "sim/virtual_controller.h"
#include "tests/support/stamped_record.h"

namespace torq::testing {

inline void ResetEverything() {
  program->updater.Join();
}

// A valid record for a controller that runs version, as such a controller keeps it.
inline std::vector<std::uint8_t> StoredRecordFor(std::uint16_t version) {
  ConfigurationRecord record = DefaultRecord();
  record.SetFirmwareVersion(version);
  record = StampedAsWritten(record);
  return std::vector<std::uint8_t>(record.Bytes().begin(), record.Bytes().end());
}

class ControllerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEverything();
    program->shell.dialogs = &dialogs;
    setup = CreateVirtualController(Options(), Mode(), true);
    device = std::make_shared<HidDevice>();
    ASSERT_TRUE(OpenController(*device));
    SetActiveHidDevice(device);
  }

  void TearDown() override {
    program->updater.Join();
    program->firmware.Join();
    device.reset();
    ResetEverything();
  }

  virtual VirtualControllerOptions Options() { return {}; }
  virtual LinkMode Mode() { return LinkMode::Instant; }

  [[nodiscard]] std::vector<std::uint8_t> Flash(std::uint32_t address, std::size_t length) const {
    return setup.controller->ReadFlash(address, length);
  }
  [[nodiscard]] static bool AllBytesAre(const std::vector<std::uint8_t>& bytes, std::uint8_t value) {
    for (std::uint8_t b : bytes) {
      if (b != value) return false;
    }
    return true;
  }
  // The message boxes shown so far (copies: the dialogs may be called from a worker).
  [[nodiscard]] std::vector<DialogCall> MessageBoxes() const {
    std::vector<DialogCall> boxes;
    for (const DialogCall& call : dialogs.Calls()) {
      if (call.kind == DialogCall::Kind::Message) boxes.push_back(call);
    }
    return boxes;
  }

  ScriptedDialogs dialogs;
  VirtualSetup setup;
  std::shared_ptr<HidDevice> device;
};

}  // namespace torq::testing
