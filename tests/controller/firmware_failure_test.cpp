// Each step of the firmware update failing on the virtual controller: the step's text is
// shown, no later step runs, firmwareBusy stays set, and the controller keeps no header
// unless the step that failed came after it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "controller/firmware_update.h"
#include "device/protocol.h"
#include "firmware/firmware_layout.h"
#include "tests/support/controller_fixture.h"

namespace torq {
namespace {

class FirmwareFailureThreaded : public testing::ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    workspace->status.firmwareBusy = true;  // as state 14 leaves it
  }
  [[nodiscard]] bool HeaderInPlace() const {
    return IsFirmwareHeader(Flash(FIRMWARE_FLASH_ADDRESS, FIRMWARE_HEADER_SIZE));
  }
  [[nodiscard]] int Resets() const { return setup.controller->Stats().resets; }
};

struct StepFailure {
  const char* text;
  Fault fault;
  bool headerWritten;
};

void PrintTo(const StepFailure& row, std::ostream* out) { *out << row.text; }

class FirmwareStepFailureThreaded : public FirmwareFailureThreaded,
                                    public ::testing::WithParamInterface<StepFailure> {};

TEST_P(FirmwareStepFailureThreaded, ReportsItsOwnText) {
  setup.controller->InjectFault(GetParam().fault);

  (void)workspace->firmware.Reprogram(device);

  EXPECT_STREQ(workspace->status.progressStep.load(), GetParam().text);
  EXPECT_TRUE(workspace->status.firmwareBusy);
  EXPECT_EQ(HeaderInPlace(), GetParam().headerWritten);
  EXPECT_FALSE(workspace->firmware.ResetConnectionGone(workspace->connection.Device()));
  EXPECT_LT(workspace->status.progressPercent.load(), 100);
}

// The update's steps in order: the radio state, the erase of the application area, the
// body, its checksum, the header, the reset.
INSTANTIATE_TEST_SUITE_P(
    EachStep, FirmwareStepFailureThreaded,
    ::testing::Values(
        StepFailure{"Write Radio state failed", {FaultKind::DropAnswer, CMD_SEND_RADIO_STATE}, false},
        StepFailure{"Erasing flash failed", {FaultKind::EraseFail, 7}, false},
        StepFailure{"Reprogramming firmware failed",
                    {FaultKind::DropAnswer, CMD_WRITE_MEMORY,
                     AddressRange{FIRMWARE_BODY_ADDRESS, FIRMWARE_FLASH_ADDRESS + FIRMWARE_AREA_SIZE - 1}, 2000},
                    false},
        StepFailure{"CRC generation failed", {FaultKind::DropAnswer, CMD_GENERATE_CHECKSUM}, false},
        StepFailure{"CRC check failed", {FaultKind::BadCrc, 1}, false},
        // The controller stops taking requests at the header.
        StepFailure{"Writing signature failed", {FaultKind::Stall, CMD_WRITE_MEMORY, FIRMWARE_FLASH_ADDRESS}, false},
        StepFailure{"Software reset failed", {FaultKind::DropAnswer, CMD_RESET_CONTROLLER}, true}));

TEST_F(FirmwareFailureThreaded, BodyWriteMovesTheBarToNinetyNine) {
  setup.controller->InjectFault({FaultKind::BadCrc, 1});
  (void)workspace->firmware.Reprogram(device);
  EXPECT_EQ(workspace->status.progressPercent.load(), 99);  // 4094 x 100 / 4095, never 100 by itself
}

TEST_F(FirmwareFailureThreaded, SuccessClearsBusyAndMarksTheResetConnection) {
  workspace->status.progressHeading = "Updating Controller Firmware";
  (void)workspace->firmware.Reprogram(device);
  EXPECT_FALSE(workspace->status.firmwareBusy);
  EXPECT_EQ(workspace->status.progressPercent.load(), 100);
  EXPECT_STREQ(workspace->status.progressStep.load(), "");
  EXPECT_STREQ(workspace->status.progressHeading.load(), "Please Wait");
  EXPECT_TRUE(HeaderInPlace());
  EXPECT_EQ(Resets(), 1);
  // While the connection still holds the device that was reset, it has not left yet; once
  // the connection holds none, it has.
  EXPECT_FALSE(workspace->firmware.ResetConnectionGone(device));
  EXPECT_TRUE(workspace->firmware.ResetConnectionGone(nullptr));
}

struct ClearIdFailure {
  const char* step;
  const char* text;
  Fault fault;
};

void PrintTo(const ClearIdFailure& row, std::ostream* out) { *out << row.step; }

class ClearIdFailureThreaded : public FirmwareFailureThreaded, public ::testing::WithParamInterface<ClearIdFailure> {};

TEST_P(ClearIdFailureThreaded, ReportsWhatFailed) {
  setup.controller->SetFirmwareMarker(true);
  setup.controller->InjectFault(GetParam().fault);
  EXPECT_FALSE(ClearFirmwareId(device, workspace->status));
  EXPECT_STREQ(workspace->status.progressStep.load(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ClearIdFailureThreaded,
    ::testing::Values(
        ClearIdFailure{"radio state", "ID clear - flash write error", {FaultKind::DropAnswer, CMD_SEND_RADIO_STATE}},
        ClearIdFailure{"zero header",
                       "ID clear - flash write error",
                       {FaultKind::DropAnswer, CMD_WRITE_MEMORY, FIRMWARE_FLASH_ADDRESS}},
        ClearIdFailure{"reset", "Unable to reset device", {FaultKind::DropAnswer, CMD_RESET_CONTROLLER}}));

TEST_F(FirmwareFailureThreaded, ClearingTheIdentityWritesAZeroHeaderAndResets) {
  setup.controller->SetFirmwareMarker(true);
  EXPECT_TRUE(ClearFirmwareId(device, workspace->status));
  EXPECT_STREQ(workspace->status.progressStep.load(), "");
  EXPECT_EQ(Flash(FIRMWARE_FLASH_ADDRESS, 16), std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(Resets(), 1);
}

}  // namespace
}  // namespace torq
