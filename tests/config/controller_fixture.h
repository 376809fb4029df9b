// A virtual controller plugged in and opened the way the connection opens one, on a fresh
// program (shell, live record, combo state and workers), and scripted dialogs that record
// every box.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/program.h"
#include "app/shell_state.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "connection/controller_connection.h"
#include "controller/firmware_update.h"
#include "controller/update_worker.h"
#include "device/hid_device.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/hid/hid_transport.h"
#include "sim/firmware_image_rule.h"
#include "sim/virtual_controller.h"
#include "status/program_status.h"
#include "tests/support/program_fixture.h"
#include "tests/support/stamped_record.h"

namespace torq::testing {

// A valid record for a controller that runs version, as such a controller keeps it.
inline std::vector<std::uint8_t> StoredRecordFor(std::uint16_t version) {
  ConfigurationRecord record = DefaultRecord();
  record.SetFirmwareVersion(version);
  record = StampedAsWritten(record);
  return std::vector<std::uint8_t>(record.Bytes().begin(), record.Bytes().end());
}

class ControllerFixture : public ProgramFixture {
 protected:
  // A case that runs several rows (TearDown, SetUp) starts each row on a program of its
  // own, as every case does.
  void SetUp() override {
    if (setUps_++ > 0) program = std::make_unique<Program>(&engine, &dialogs, nullptr);
    AddController(Options(), Mode(), true);
    ASSERT_TRUE(setup.controller->Plug());
    // Opened as the connection opens its controllers: the program's log and progress.
    device = std::make_shared<HidDevice>(program->connection.link());
    ASSERT_TRUE(OpenController(*device));
  }

  void TearDown() override {
    program->updater.Join();
    program->firmware.Join();
    device.reset();
    deviceChanges.reset();
  }

  virtual VirtualControllerOptions Options() { return {}; }
  virtual LinkMode Mode() { return LinkMode::Instant; }

  // What the state machine does to write the configuration: the update starts on the
  // controller, and the state waits for it.
  void StartWrite(std::shared_ptr<HidDevice> controller) {
    program->updater.Start(std::move(controller));
    program->shell.appState = STATE_FLASH_WRITE_WAIT;
  }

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

  std::shared_ptr<HidDevice> device;

 private:
  int setUps_ = 0;
};

}  // namespace torq::testing
