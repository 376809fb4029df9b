// What the program does when the connection reports: the fade in an arrival starts (none
// during a firmware update), the firmware worker an auto update asks for, and the fade out
// (with its warning about unsaved edits) a removal starts in each state group.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controller/firmware_update.h"
#include "device/protocol.h"
#include "tests/app/program_connection_fixture.h"

namespace torq {
namespace {

using testing::ProgramConnectionFixture;

// Command codes of the requests the controller took, in order (payload byte 5).
std::vector<int> RequestCommands(const VirtualController& controller) {
  std::vector<int> commands;
  for (const TraceEntry& entry : controller.Trace())
    if (entry.direction == TraceDirection::Out && entry.report.size() > 6) commands.push_back(entry.report[6]);
  return commands;
}

class ConnectSequence : public ProgramConnectionFixture {
 protected:
  void Plug() { ASSERT_TRUE(setup.controller->Plug()); }
};

TEST_F(ConnectSequence, AnArrivalFadesTheControllerInButNotDuringAFirmwareUpdate) {
  struct Case {
    const char* name;
    bool firmwareBusy;
    AppState before;
    AppState after;
  };
  const Case cases[] = {
      {"waiting", false, STATE_WAITING, STATE_CONTROLLER_TWEEN_IN},
      {"firmware update", true, STATE_FIRMWARE_UPDATE, STATE_FIRMWARE_UPDATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddController();
    program->shell.firmwareBusy = c.firmwareBusy;
    program->shell.appState = c.before;
    Plug();
    program->connection.WriteRadioState(nullptr);
    ASSERT_TRUE(program->shell.controllerConnected);
    EXPECT_EQ(program->shell.appState, c.after);
  }
}

// The firmware worker runs on its own thread.
class ConnectSequenceThreaded : public ConnectSequence {};

TEST_F(ConnectSequenceThreaded, AutoUpdateStartsTheFirmwareWorker) {
  AddController(0x0100);
  program->shell.firmwareBusy = true;
  program->shell.autoUpdate = true;
  program->shell.appState = STATE_FIRMWARE_FINAL_NOTIFICATION;
  Plug();
  program->connection.WriteRadioState(nullptr);
  EXPECT_TRUE(Logged("Auto update activated"));
  EXPECT_FALSE(program->shell.autoUpdate);
  EXPECT_FALSE(program->shell.firmwareOutOfDate);  // the update is already under way
  // On the instant link the worker may already have finished by now, so its run is judged
  // once it has ended: it was started (state 15) and went all the way to the reset.
  program->firmware.Join();
  EXPECT_EQ(program->shell.appState, STATE_FIRMWARE_UPDATE);
  EXPECT_TRUE(Logged("Reset complete"));
  EXPECT_STREQ(program->shell.progressHeading.load(), kFirmwareDoneHeading);
  // The connect had quieted the controller before the worker's first request (its radio
  // state): nothing of the main thread falls among the worker's reports.
  const std::vector<int> commands = RequestCommands(*setup.controller);
  const auto workerStart = std::find(commands.begin() + 1, commands.end(), CMD_SEND_RADIO_STATE);
  ASSERT_NE(workerStart, commands.end());
  EXPECT_EQ(std::vector<int>(commands.begin(), workerStart), (std::vector<int>{22, 3, 1, 2, 14, 2}));
  EXPECT_EQ(std::count(workerStart, commands.end(), CMD_DISABLE_INPUT_REPORTS), 0);
}

class ControllerRemoval : public ProgramConnectionFixture {
 protected:
  void Connect() {
    AddController();
    ASSERT_TRUE(setup.controller->Plug());
    program->connection.WriteRadioState(nullptr);
    ASSERT_TRUE(program->shell.controllerConnected);
    dialogs.ClearCalls();
    ClearLog();
  }
};

TEST_F(ControllerRemoval, ByStateGroup) {
  struct Case {
    AppState state;
    bool unsaved;
    AppState stateAfter;
    bool warned;
  };
  const Case cases[] = {
      {STATE_WAITING, true, STATE_WAITING, false},
      {STATE_CONTROLLER_TWEEN_IN, false, STATE_CONTROLLER_TWEEN_OUT, false},
      {STATE_WORKING, false, STATE_CONTROLLER_TWEEN_OUT, false},
      {STATE_WORKING, true, STATE_CONTROLLER_TWEEN_OUT, true},
      {STATE_EDITING_APP, true, STATE_CONTROLLER_TWEEN_OUT, true},
      {STATE_FLASH_WRITE_WAIT, false, STATE_CONTROLLER_TWEEN_OUT, false},
      {STATE_FIRMWARE_INITIALISE, true, STATE_FIRMWARE_INITIALISE, false},
      {STATE_FIRMWARE_UPDATE, true, STATE_FIRMWARE_UPDATE, false},
      {STATE_UPDATE_ERROR, true, STATE_UPDATE_ERROR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << StateNumber(c.state) << (c.unsaved ? " unsaved" : ""));
    Connect();
    const std::weak_ptr<HidDevice> device = program->connection.Device();
    program->shell.appState = c.state;
    program->live.unsavedChanges = c.unsaved;
    program->connection.ControllerRemoved();
    EXPECT_FALSE(program->shell.controllerConnected);
    EXPECT_EQ(program->shell.controllerFirmware, 0);
    EXPECT_EQ(program->connection.Device(), nullptr);
    EXPECT_TRUE(device.expired());  // closed and freed
    EXPECT_EQ(program->shell.appState, c.stateAfter);
    EXPECT_EQ(Logged("WARNING : CONTROLLER UPDATES LOST!"), c.warned);
    EXPECT_EQ(Boxes().size(), c.warned ? 1u : 0u);
    // The record survives a removal.
    EXPECT_EQ(program->live.record.VersionId(), RECORD_VERSION_ID);
  }
}

}  // namespace
}  // namespace torq
