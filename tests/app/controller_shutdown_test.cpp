// At exit the open controller is quietened, reset and let go of.
#include <gtest/gtest.h>

#include "app/controller_shutdown.h"
#include "device/connection.h"
#include "device/hid_device.h"
#include "platform/hid/hid_transport.h"
#include "shell_fixture.h"
#include "sim/virtual_controller.h"

namespace torq::testing {
namespace {

using ControllerShutdownTest = ShellFixture;

TEST_F(ControllerShutdownTest, ResetsTheOpenControllerAndReleasesIt) {
  VirtualSetup setup = InstallVirtualController({}, LinkMode::Instant, true);
  dialogs.QueueAnswer(MessageAnswer::Ok);  // its empty flash gets the built-in record
  WriteRadioState(nullptr);
  ASSERT_TRUE(Shell().controllerConnected);
  ASSERT_NE(ConnectedDevice(), nullptr);
  int resetsBefore = setup.controller->Stats().resets;

  CloseControllerAtExit();
  setup.transport->AdvanceClock(100);
  EXPECT_EQ(setup.controller->Stats().resets, resetsBefore + 1);
  EXPECT_FALSE(setup.controller->InputReportsOn());
  EXPECT_EQ(ConnectedDevice(), nullptr);
  EXPECT_EQ(ActiveHidDevice(), nullptr);

  // Nothing open: nothing sent.
  setup.controller->ClearTrace();
  CloseControllerAtExit();
  EXPECT_TRUE(setup.controller->Trace().empty());
  ResetConnection();
  ResetHidTransport();
}

}  // namespace
}  // namespace torq::testing
