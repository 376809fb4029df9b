// At exit the open controller is quietened, reset and let go of.
#include <gtest/gtest.h>

#include "connection/controller_connection.h"
#include "device/hid_device.h"
#include "platform/hid/hid_transport.h"
#include "shell_fixture.h"
#include "sim/virtual_controller.h"

namespace torq::testing {
namespace {

using ControllerShutdownTest = ShellFixture;

TEST_F(ControllerShutdownTest, ResetsTheOpenControllerAndReleasesIt) {
  AddController();
  ASSERT_TRUE(setup.controller->Plug());
  dialogs.QueueAnswer(MessageAnswer::Ok);  // its empty flash gets the built-in record
  program->connection.WriteRadioState(nullptr);
  ASSERT_TRUE(program->shell.controllerConnected);
  ASSERT_NE(program->connection.Device(), nullptr);
  int resetsBefore = setup.controller->Stats().resets;

  program->connection.CloseAtExit();
  setup.transport->AdvanceClock(100);
  EXPECT_EQ(setup.controller->Stats().resets, resetsBefore + 1);
  EXPECT_FALSE(setup.controller->InputReportsOn());
  EXPECT_EQ(program->connection.Device(), nullptr);
  EXPECT_EQ(program->connection.Device(), nullptr);

  // Nothing open: nothing sent.
  setup.controller->ClearTrace();
  program->connection.CloseAtExit();
  EXPECT_TRUE(setup.controller->Trace().empty());
}

}  // namespace
}  // namespace torq::testing
