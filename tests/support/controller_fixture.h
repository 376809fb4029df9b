// The controller layer's test fixture: a virtual controller plugged in and opened the way
// the connection opens one, on a fresh controller workspace (status, live record, combos,
// the connection and the two writers, with the combo pictures drawn as the tool draws them)
// whose reporter logs into the collected lines and shows its boxes in scripted dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "connection/controller_connection.h"
#include "controller/controller_workspace.h"
#include "controller/firmware_update.h"
#include "controller/status_progress.h"
#include "controller/update_worker.h"
#include "device/hid_device.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "sim/virtual_controller.h"
#include "status/program_status.h"
#include "status/reporter.h"
#include "tests/support/link_fixture.h"
#include "tests/support/stamped_record.h"

namespace torq::testing {

class ControllerFixture : public LinkFixture {
 protected:
  // A case that runs several rows (TearDown, SetUp) starts each row on a workspace of its
  // own, as every case does.
  void SetUp() override {
    workspace = std::make_unique<ControllerWorkspace>(nullptr, Reporter{&log, &dialogs});
    AddController(Options(), Mode(), true);
    ASSERT_TRUE(setup.controller->Plug());
    // Opened as the connection opens its controllers: the workspace's log and progress.
    device = std::make_shared<HidDevice>(workspace->connection.link());
    ASSERT_TRUE(OpenController(*device));
  }

  void TearDown() override {
    device.reset();
    deviceChanges.reset();
  }

  void OnTransportChanged() override {
    if (workspace) workspace->connection.SetTransport(setup.transport);
  }

  virtual VirtualControllerOptions Options() { return {}; }
  virtual LinkMode Mode() { return LinkMode::Instant; }

  // The full update on this thread, as the controller service runs it on the window's
  // controller worker: the write itself, reporting to the workspace's progress values.
  [[nodiscard]] ControllerResult<void> WriteAll(const std::shared_ptr<HidDevice>& controller) {
    StatusProgress progress(workspace->status);
    return workspace->updater.WriteAll(controller, progress);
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

  ScriptedDialogs dialogs;
  // Declared after the dialogs it reports to.
  std::unique_ptr<ControllerWorkspace> workspace;
  std::shared_ptr<HidDevice> device;
};

}  // namespace torq::testing
