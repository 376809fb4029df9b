// Each step of the firmware update failing on the virtual controller: the step's text is
// shown, no later step runs, firmwareBusy stays set, and the controller keeps no header
// unless the step that failed came after it.
#include <gtest/gtest.h>

#include <string>

#include "firmware/firmware_layout.h"
#include "firmware/firmware_update.h"
#include "tests/writer/controller_fixture.h"

namespace torq {
namespace {

class FirmwareFailureThreaded : public testing::ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    program->shell.firmwareBusy = true;  // as state 14 leaves it
  }
  [[nodiscard]] bool HeaderInPlace() const {
    return IsFirmwareHeader(Flash(FIRMWARE_FLASH_ADDRESS, FIRMWARE_HEADER_SIZE));
  }
  [[nodiscard]] int Resets() const { return setup.controller->Stats().resets; }
};

struct StepFailure {
  const char* text;
  FaultSpec fault;
  bool headerWritten;
};

TEST_F(FirmwareFailureThreaded, EachStepReportsItsOwnText) {
  // Answers in order: radio state 1, the 32 erase pages 2-33, the 4095 body chunks 34-4128,
  // the checksum 4129, the header 4130, the reset 4131.
  const StepFailure rows[] = {
      {"Write Radio state failed", {FaultKind::DropAnswer, 1}, false},
      {"Erasing flash failed", {FaultKind::EraseFail, 7}, false},
      {"Reprogramming firmware failed", {FaultKind::DropAnswer, 34 + 2000}, false},
      {"CRC generation failed", {FaultKind::DropAnswer, 4129}, false},
      {"CRC check failed", {FaultKind::BadCrc, 1}, false},
      // The controller stops taking requests at the header (request 4130, as answers).
      {"Writing signature failed", {FaultKind::Stall, 4130}, false},
      {"Software reset failed", {FaultKind::DropAnswer, 4131}, true},
  };
  for (const StepFailure& row : rows) {
    SCOPED_TRACE(row.text);
    TearDown();
    SetUp();
    setup.controller->InjectFault(row.fault);

    program->firmware.Reprogram(device);

    EXPECT_STREQ(program->shell.progressStep.load(), row.text);
    EXPECT_TRUE(program->shell.firmwareBusy);
    EXPECT_EQ(HeaderInPlace(), row.headerWritten);
    EXPECT_FALSE(program->firmware.ResetConnectionGone(device));
    EXPECT_LT(program->shell.progressPercent.load(), 100);
  }
}

TEST_F(FirmwareFailureThreaded, BodyWriteMovesTheBarToNinetyNine) {
  setup.controller->InjectFault({FaultKind::BadCrc, 1});
  program->firmware.Reprogram(device);
  EXPECT_EQ(program->shell.progressPercent.load(), 99);  // 4094 x 100 / 4095, never 100 by itself
}

TEST_F(FirmwareFailureThreaded, SuccessClearsBusyAndMarksTheResetConnection) {
  program->shell.progressHeading = "Updating Controller Firmware";
  program->firmware.Reprogram(device);
  EXPECT_FALSE(program->shell.firmwareBusy);
  EXPECT_EQ(program->shell.progressPercent.load(), 100);
  EXPECT_STREQ(program->shell.progressStep.load(), "");
  EXPECT_STREQ(program->shell.progressHeading.load(), "Please Wait");
  EXPECT_TRUE(HeaderInPlace());
  EXPECT_EQ(Resets(), 1);
  // While the connection still holds the device that was reset, it has not left yet; once
  // the connection holds none, it has.
  EXPECT_FALSE(program->firmware.ResetConnectionGone(device));
  EXPECT_TRUE(program->firmware.ResetConnectionGone(nullptr));
}

struct ClearIdFailure {
  const char* text;
  FaultSpec fault;
};

TEST_F(FirmwareFailureThreaded, ClearingTheIdentityReportsWhatFailed) {
  const ClearIdFailure rows[] = {
      {"ID clear - flash write error", {FaultKind::DropAnswer, 1}},  // radio state
      {"ID clear - flash write error", {FaultKind::DropAnswer, 2}},  // the zero header
      {"Unable to reset device", {FaultKind::DropAnswer, 3}},
  };
  for (const ClearIdFailure& row : rows) {
    SCOPED_TRACE(row.text);
    TearDown();
    SetUp();
    setup.controller->SetFirmwareMarker(true);
    setup.controller->InjectFault(row.fault);
    EXPECT_FALSE(ClearFirmwareId(device, program->shell));
    EXPECT_STREQ(program->shell.progressStep.load(), row.text);
  }

  TearDown();
  SetUp();
  setup.controller->SetFirmwareMarker(true);
  EXPECT_TRUE(ClearFirmwareId(device, program->shell));
  EXPECT_STREQ(program->shell.progressStep.load(), "");
  EXPECT_EQ(Flash(FIRMWARE_FLASH_ADDRESS, 16), std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(Resets(), 1);
}

}  // namespace
}  // namespace torq
