// The firmware update end to end through torq-demo's scenario runner: a controller at 2.32
// is plugged in, the player agrees to the update, and the run must end on the main screen
// with the updated notice, the carried image in the application area and the default
// configuration written after it. Both ways in: without the header (updated at once) and
// with it (the header is dropped and the controller reset first); and a controller whose
// header cannot be dropped, which leaves the error panel on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "device/crc32.h"
#include "device/protocol.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "tests/support/scenario_run.h"
#include "tests/support/stamped_record.h"
#include "tests/support/trace_file.h"

namespace torq {
namespace {

using testing::ReadBytes;

constexpr const char* kFirmwareQuestion =
    "The firmware version on your controller is out of date\n \nWould you like to upgrade it now?\n \n";
constexpr const char* kUpdatedNotice = "Your controller had been updated to the latest version.\n \n";

class FirmwareRunnerThreaded : public testing::ScenarioTest {
 protected:
  FirmwareRunnerThreaded() : ScenarioTest(testing::NoSettingsServer()) {}

  void SetUp() override {
    // The record a 2.32 controller keeps, so that the connect finds nothing to repair.
    const std::vector<std::uint8_t> record = testing::StoredRecordFor(0x0232);
    ASSERT_TRUE(testing::WriteBytes(Path("record232.bin"), record));
  }
  [[nodiscard]] std::string PlugOldController(bool withMarker) const {
    return std::string("controller plug version=0x0232 marker=") + (withMarker ? "yes" : "no") + " record=\"" +
           Path("record232.bin") + "\"\n";
  }

  // Plugs the 2.32 controller (with or without the header), agrees to the update, waits,
  // and dumps the application area, the record and the trace.
  int RunUpdate(bool withMarker) {
    std::ostringstream script;
    script << PlugOldController(withMarker)
           << "answer yes\n"
           // The reconnect after the update may find the 2.32 record and say so; the last
           // answer is for the updated notice.
           << "answer ok\n"
           << "answer ok\n"
           << "wait-idle\n"
           << "expect-state 5\n"
           << "dump-flash 0x20000 65536 \"" << Path("application.bin") << "\"\n"
           << "dump-flash 0x8C000 1548 \"" << Path("record.bin") << "\"\n"
           << "dump-trace \"" << Path("trace.jsonl") << "\"\n";
    return Run(script.str());
  }

  // The command code of each report of the trace in one direction, in order (byte 6 of
  // the report after its id).
  [[nodiscard]] std::vector<int> TraceCommands(bool out) const {
    std::vector<int> commands;
    for (const testing::TracedReport& report : testing::ReadTraceFile(Path("trace.jsonl")))
      if (report.out == out && report.bytes.size() > 6) commands.push_back(report.bytes[6]);
    return commands;
  }
  [[nodiscard]] int ResetRequests() const {
    int resets = 0;
    for (int command : TraceCommands(true)) resets += command == CMD_RESET_CONTROLLER;
    return resets;
  }

  // What every successful run leaves: the prompt, the worker's log, the way back through
  // states 15, 16, 12 and 13 to the main screen with the notice, and the controller
  // holding the carried image and the default record.
  void ExpectUpdated() {
    EXPECT_NE(TextAt(kFirmwareQuestion), std::string::npos);
    const std::size_t reset = LogAt("ReprogramFirmwareComplete - Reset");
    const std::size_t complete = LogAt("Reset complete");
    ASSERT_NE(reset, std::string::npos);
    ASSERT_NE(complete, std::string::npos);
    EXPECT_LT(reset, complete);
    const std::size_t toFinal = StateChangeAt(15, 16);
    const std::size_t toWrite = StateChangeAt(16, 12);
    const std::size_t toWait = StateChangeAt(12, 13);
    const std::size_t toWork = StateChangeAt(13, 5);
    ASSERT_NE(toFinal, std::string::npos);
    ASSERT_NE(toWrite, std::string::npos);
    ASSERT_NE(toWait, std::string::npos);
    ASSERT_NE(toWork, std::string::npos);
    EXPECT_LT(toFinal, toWrite);
    EXPECT_LT(toWrite, toWait);
    EXPECT_LT(toWait, toWork);
    const std::size_t notice = TextAt(kUpdatedNotice);
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(toWait, notice);
    EXPECT_FALSE(ReachedState(17));
    EXPECT_EQ(TextAt("An error occurred when updating your controller\nplease remove your controller and restart "
                     "the application\n"),
              std::string::npos);

    const std::vector<std::uint8_t> application = ReadBytes(Path("application.bin"));
    ASSERT_EQ(application.size(), FIRMWARE_IMAGE_SIZE);
    const auto carried = FirmwareImage();
    EXPECT_TRUE(std::equal(carried.begin(), carried.end(), application.begin()));
    const std::span<const std::uint8_t> body(application.data() + FIRMWARE_HEADER_SIZE, FIRMWARE_BODY_LENGTH);
    EXPECT_EQ(ControllerCrc32(body), ControllerCrc32(carried.subspan(FIRMWARE_HEADER_SIZE, FIRMWARE_BODY_LENGTH)));

    const std::vector<std::uint8_t> record = ReadBytes(Path("record.bin"));
    ASSERT_EQ(record.size(), 1548u);
    EXPECT_EQ(record[4] | (record[5] << 8), 0x060C);  // sizeFlags
    EXPECT_EQ(record[6] | (record[7] << 8), 0x0233);  // the firmware the record belongs to
    EXPECT_EQ(record[8] | (record[9] << 8), 0x7D84);  // genCrc
  }
};

TEST_F(FirmwareRunnerThreaded, ControllerWithoutHeaderIsUpdatedAtOnce) {
  ASSERT_EQ(RunUpdate(false), 0) << Transcript();
  ExpectUpdated();
  // The header is found only when the controller comes back with the new image.
  const std::size_t upgraded = LogAt("Device already upgraded");
  ASSERT_NE(upgraded, std::string::npos);
  EXPECT_GT(upgraded, LogAt("ReprogramFirmwareComplete - Reset"));
  EXPECT_EQ(LogAt("Auto update activated"), std::string::npos);
  EXPECT_EQ(ResetRequests(), 1);
}

TEST_F(FirmwareRunnerThreaded, ControllerWithHeaderDropsItAndUpdatesWhenBack) {
  ASSERT_EQ(RunUpdate(true), 0) << Transcript();
  ExpectUpdated();
  // The header was found on connect, and the update started only on the next connect.
  const std::size_t upgraded = LogAt("Device already upgraded");
  const std::size_t prompt = TextAt(kFirmwareQuestion);
  const std::size_t autoUpdate = LogAt("Auto update activated");
  ASSERT_NE(upgraded, std::string::npos);
  ASSERT_NE(autoUpdate, std::string::npos);
  EXPECT_LT(upgraded, prompt);
  EXPECT_LT(prompt, autoUpdate);
  EXPECT_LT(autoUpdate, LogAt("ReprogramFirmwareComplete - Reset"));
  EXPECT_EQ(ResetRequests(), 2);  // once to drop the old header, once to start the new image
}

// A controller whose header cannot be cleared keeps the error panel: nothing else starts,
// and only Escape ends the program.
TEST_F(FirmwareRunnerThreaded, ControllerThatCannotDropItsHeaderStaysOnTheErrorPanel) {
  // The answer to the zero header written over the old one is lost.
  std::ostringstream script;
  script << PlugOldController(true) << "controller fault drop-answer command=write-memory address=0x20000\n"
         << "answer yes\n"
         << "frames 600\n"  // ten seconds: long enough for a controller to come back
         << "expect-state 17\n"
         << "key escape\n"
         << "frames 1\n"
         << "expect-exit\n";
  ASSERT_EQ(Run(script.str()), 0) << Transcript();
  EXPECT_TRUE(ReachedState(17));
  EXPECT_TRUE(HasEvent("exit"));
  EXPECT_EQ(LogAt("ID clear - flash write error"), std::string::npos);  // shown, not logged
  EXPECT_EQ(LogAt("Auto update activated"), std::string::npos);
  EXPECT_EQ(LogAt("ReprogramFirmwareComplete - Reset"), std::string::npos);
  EXPECT_FALSE(ReachedState(15));
}

// A failed update leaves the program in state 15 with its failure text; a script can still
// wait for things to settle there (the clock keeps moving once the worker has ended), and
// Escape ends the program as on the main screen.
TEST_F(FirmwareRunnerThreaded, FailedUpdateSettlesInTheUpdateStateAndEscapeEndsIt) {
  std::ostringstream script;
  script << PlugOldController(false) << "controller fault bad-crc\n"
         << "answer yes\n"
         << "wait-idle 60\n"
         << "expect-state 15\n"
         << "key escape\n"
         << "frames 1\n"
         << "expect-exit\n";
  ASSERT_EQ(Run(script.str()), 0) << Transcript();
  EXPECT_NE(LogAt("CRC check failed"), std::string::npos);
  EXPECT_EQ(LogAt("ReprogramFirmwareComplete - Reset"), std::string::npos);
  EXPECT_TRUE(HasEvent("exit"));
}

// The answer to the last reset is lost, but the controller resets anyway and comes back on
// the new firmware: it is connected as any controller (its old record is replaced), and so
// is it after a replug.
TEST_F(FirmwareRunnerThreaded, LostAnswerToTheLastResetEndsOnTheMainScreen) {
  std::ostringstream script;
  script << "controller fault drop-answer command=reset-controller\n"
         << PlugOldController(false) << "answer yes\n"
         << "answer ok\n"  // the 2.32 record does not suit the new firmware
         << "wait-idle 60\n"
         << "expect-state 5\n"
         << "controller unplug\n"
         << "answer ok\n"  // the defaults that replaced it were not written
         << "wait-idle 60\n"
         << "expect-state 0\n"
         << "controller plug\n"
         << "answer ok\n"
         << "wait-idle 60\n"
         << "expect-state 5\n";
  ASSERT_EQ(Run(script.str()), 0) << Transcript();
  const std::size_t failed = LogAt("Software reset failed");
  ASSERT_NE(failed, std::string::npos);
  EXPECT_LT(failed, LogAt("Device Version = 0x0233"));
}

// The update went through but the controller could not be read when it came back: the
// program waits in the final step, and wait-idle sees it settle there.
TEST_F(FirmwareRunnerThreaded, FailedReconnectSettlesInTheFinalStep) {
  std::ostringstream script;
  script << "controller fault drop-answer command=read-firmware-version at=2\n"
         << PlugOldController(false) << "answer yes\n"
         << "wait-idle 60\n"
         << "expect-state 16\n";
  ASSERT_EQ(Run(script.str()), 0) << Transcript();
  EXPECT_NE(LogAt("Reset complete"), std::string::npos);
  EXPECT_NE(LogAt("ERROR Reading firmware version"), std::string::npos);
}

}  // namespace
}  // namespace torq
