/*
 * Runs the whole program against a virtual controller at firmware 2.32 and checks that the update
 * to 2.33 either completes or stops at a wrong checksum answer. PlugOldController fills the flash
 * and queues the Yes before the run, then RunUntil steps frames until a condition holds. The
 * program exists only during that run, so conditions read it through Running(), while later checks
 * use the controller's flash, the log and harness.end.
 */
#include "controller/firmware_update.h"

#include <gtest/gtest.h>

#include "device/crc32.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "tests/app/firmware/program_harness.h"

namespace torq {
namespace {

using testing::ProgramHarness;
using testing::StoredRecordFor;

// BoxShown compares whole texts, so both strings must match the program's messages down to the
// trailing space and newlines.
constexpr const char* kFirmwareQuestion =
    "The firmware version on your controller is out of date\n \nWould you like to upgrade it now?\n \n";
constexpr const char* kUpdatedNotice = "Your controller had been updated to the latest version.\n \n";

VirtualControllerOptions OldController() {
  VirtualControllerOptions options;
  options.firmwareVersion = 0x0232;
  return options;
}

// The controller at 2.32 with its record; with the marker, 2.32 was installed by this
// tool's kind of update and carries the header.
std::unique_ptr<ProgramHarness> PlugOldController(bool withMarker) {
  auto harness = std::make_unique<ProgramHarness>(OldController());
  VirtualController& controller = *harness->setup.controller;
  controller.ProgramFlash(0x8C000, StoredRecordFor(0x0232));
  if (withMarker) {
    const FirmwareImageBytes old = BuildFirmwareImage(0x0232);
    controller.ProgramFlash(FIRMWARE_FLASH_ADDRESS, old);
  }
  // A single Yes is queued, for the firmware question; the two-reset path gets no second one.
  harness->dialogs.QueueAnswer(MessageAnswer::Yes);
  return harness;
}

// Requiring the notice keeps a working state from before the update from counting, and requiring
// that no write runs means the flash is read after the record has gone in.
bool UpdatedAndBackAtWork(const ProgramHarness& harness) {
  const ShellState& shell = harness.Running().shell;
  return shell.appState == STATE_WORKING && !WriteRunning(shell) && harness.BoxShown(kUpdatedNotice);
}

// Runs the program until the updated controller is back at work; the controller's resets
// counted by then, or -1 when it never got there.
int ResetsWhenBackAtWork(ProgramHarness& harness) {
  int resets = -1;
  const bool back = harness.RunUntil([&] {
    if (!UpdatedAndBackAtWork(harness)) return false;
    // Taken in the frame where the condition first holds, so nothing that happens during shutdown
    // can change the count.
    resets = harness.setup.controller->Stats().resets;
    return true;
  });
  return back ? resets : -1;
}

void ExpectControllerUpdated(ProgramHarness& harness) {
  VirtualController& controller = *harness.setup.controller;
  const auto image = FirmwareImage();
  const std::vector<std::uint8_t> installed = controller.ReadFlash(FIRMWARE_FLASH_ADDRESS, FIRMWARE_IMAGE_SIZE);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), installed.begin()));
  // The body starts after the 16-byte header.
  const std::span<const std::uint8_t> body(installed.data() + 16, FIRMWARE_BODY_LENGTH);
  EXPECT_EQ(ControllerCrc32(body), ControllerCrc32(image.subspan(16, FIRMWARE_BODY_LENGTH)));
  EXPECT_TRUE(controller.ApplicationRuns());
  EXPECT_EQ(controller.RunningVersion(), 0x0233);
  // The default configuration went in after the update.
  const std::vector<std::uint8_t> record = controller.ReadFlash(0x8C000, 1548);
  // Fields are stored low byte first: 0x0C and 0x06 give 0x060C, which is 1548, the length read
  // above.
  EXPECT_EQ(record[4] | (record[5] << 8), 0x060C);
  EXPECT_EQ(record[6] | (record[7] << 8), 0x0233);
  // Bytes 8 and 9 hold the record's checksum.
  EXPECT_EQ(record[8] | (record[9] << 8), 0x7D84);
  EXPECT_TRUE(harness.BoxShown(kFirmwareQuestion));
  EXPECT_TRUE(harness.Logged("Reset complete"));
  EXPECT_FALSE(harness.end.firmwareBusy);
  EXPECT_FALSE(harness.end.stopAfterError);
}

TEST(FirmwareUpdateThreaded, ControllerWithoutMarkerIsUpdatedAtOnce) {
  auto harness = PlugOldController(false);
  const int resetsAtEnd = ResetsWhenBackAtWork(*harness);
  ASSERT_NE(resetsAtEnd, -1);
  ExpectControllerUpdated(*harness);
  // With no header to drop, the only reset is the one that starts the new image.
  EXPECT_EQ(resetsAtEnd, 1);
  EXPECT_FALSE(harness->Logged("Auto update activated"));
}

TEST(FirmwareUpdateThreaded, ControllerWithMarkerDropsItFirstAndUpdatesWhenBack) {
  auto harness = PlugOldController(true);
  const int resetsAtEnd = ResetsWhenBackAtWork(*harness);
  ASSERT_NE(resetsAtEnd, -1);
  ExpectControllerUpdated(*harness);
  EXPECT_TRUE(harness->Logged("Device already upgraded"));
  EXPECT_TRUE(harness->Logged("Auto update activated"));
  EXPECT_EQ(resetsAtEnd, 2);  // once to drop the old header, once to start the new image
}

TEST(FirmwareUpdateThreaded, WrongChecksumAnswerStopsBeforeTheHeader) {
  auto harness = PlugOldController(false);
  harness->setup.controller->InjectFault({FaultKind::BadCrc, 1});
  int framesSinceFailure = 0;
  ASSERT_TRUE(harness->RunUntil([&] {
    // Loaded once, so the null check and the comparison see the same pointer even if the worker
    // changes the step in between.
    const char* step = harness->Running().shell.progressStep.load();
    if (step == nullptr || std::string(step) != "CRC check failed") return false;
    // Goes on until the 31st frame that shows the failure, so a program that carried on regardless
    // would have time to show it.
    return ++framesSinceFailure > 30;
  }));
  EXPECT_TRUE(harness->Logged("CRC check failed"));
  EXPECT_TRUE(harness->end.firmwareBusy);
  EXPECT_EQ(harness->end.appState, STATE_FIRMWARE_UPDATE);
  EXPECT_EQ(harness->end.progressHeading, "Updating Controller Firmware");
  const std::vector<std::uint8_t> header = harness->setup.controller->ReadFlash(FIRMWARE_FLASH_ADDRESS, 16);
  // No image was put in flash for this case, so sixteen 0xFF bytes mean the header was not
  // written.
  EXPECT_EQ(header, std::vector<std::uint8_t>(16, 0xFF));
  EXPECT_FALSE(harness->Logged("ReprogramFirmwareComplete - Reset"));
}

}  // namespace
}  // namespace torq
