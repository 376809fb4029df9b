// End-to-end: scripts run through torq-demo's scenario runner with the virtual controller,
// checked against the transcript and the dumps the scripts write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "device/protocol.h"
#include "tests/support/scenario_run.h"
#include "tests/support/trace_file.h"

namespace torq {
namespace {

using testing::ReadBytes;

class RunnerScenario : public testing::ScenarioTest {
 protected:
  RunnerScenario() : ScenarioTest(testing::NoSettingsServer()) {}

  // A valid record as firmware 2.32 left it: older than the program's.
  [[nodiscard]] static bool WriteRecordOfFirmware232(const std::string& path) {
    ConfigurationRecord record = DefaultRecord();
    record.SetSizeFlags(0x060C);
    record.SetFirmwareVersion(0x0232);
    record.SetGenCrc(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
    return testing::WriteBytes(path, record.Bytes());
  }
};

// Counts the trace lines of record reads: command 14 at an address inside the record.
struct RecordReads {
  int requests = 0;
  int answers = 0;
};

RecordReads CountRecordReads(const std::string& tracePath) {
  RecordReads reads;
  for (const testing::TracedReport& report : testing::ReadTraceFile(tracePath)) {
    if (report.bytes.size() < 13) continue;
    const std::span<const std::uint8_t> payload = std::span<const std::uint8_t>(report.bytes).subspan(1);
    if (!std::equal(payload.begin(), payload.begin() + kTagSize, kPayloadTag) || payload[kCommandByte] != 14) continue;
    const std::uint32_t address = GetU32(payload, kAddressByte);
    if (address < CONFIG_RECORD_ADDRESS || address >= CONFIG_RECORD_ADDRESS + CONFIG_RECORD_SIZE) continue;
    ++(report.out ? reads.requests : reads.answers);
  }
  return reads;
}

TEST_F(RunnerScenario, DefaultRecordReachesTheMainScreen) {
  const int code = Run("controller plug\nwait-idle 60\nexpect-state 5\ndump-record " + Path("live.bin") +
                       "\ndump-flash 0x8C000 1548 " + Path("flash.bin") + "\ndump-trace " + Path("trace.jsonl") + "\n");
  ASSERT_EQ(code, 0) << Transcript();
  EXPECT_TRUE(ReachedState(5));
  std::vector<std::uint8_t> live = ReadBytes(Path("live.bin"));
  std::vector<std::uint8_t> flash = ReadBytes(Path("flash.bin"));
  ASSERT_EQ(live.size(), CONFIG_RECORD_SIZE);
  ASSERT_EQ(flash.size(), CONFIG_RECORD_SIZE);
  EXPECT_NE(flash[8] | flash[9], 0);  // the controller's copy carries its checksum
  flash[8] = flash[9] = 0;
  EXPECT_EQ(live, flash);
  const RecordReads reads = CountRecordReads(Path("trace.jsonl"));
  EXPECT_EQ(reads.requests, 97);
  EXPECT_EQ(reads.answers, 97);
}

// The defaults that replace the record stay marked: the write button writes them whole (the
// full update), and the next connect finds a valid record.
TEST_F(RunnerScenario, RecordOfOlderFirmwareIsResetAndWrittenByTheWriteButton) {
  ASSERT_TRUE(WriteRecordOfFirmware232(Path("old.bin")));
  const int code = Run("answer ok\ncontroller plug record=" + Path("old.bin") +
                       "\nwait-idle 60\nexpect-state 5\nclick 945 560\nwait-idle 60\nexpect-state 5\n"
                       "dump-flash 0x8C000 1548 " +
                       Path("flash.bin") + "\n");
  ASSERT_EQ(code, 0) << Transcript();
  EXPECT_TRUE(HasMessage("CONTROLLER DATA NOT VALID - RESETING!"));
  EXPECT_TRUE(HasLog("firmware version 0233"));
  EXPECT_TRUE(HasLog("Copy some default data for the current version\n"));
  EXPECT_TRUE(ReachedState(12));
  const std::vector<std::uint8_t> flash = ReadBytes(Path("flash.bin"));
  ASSERT_EQ(flash.size(), CONFIG_RECORD_SIZE);
  EXPECT_EQ(flash[6] | (flash[7] << 8), 0x0233);  // the firmware the record belongs to
  EXPECT_EQ(flash[8] | (flash[9] << 8), 0x7D84);  // the default record's genCrc
}

TEST_F(RunnerScenario, RecordResetAndNotWrittenWarnsOnUnplug) {
  ASSERT_TRUE(WriteRecordOfFirmware232(Path("old.bin")));
  const int code = Run("answer ok\ncontroller plug record=" + Path("old.bin") +
                       "\nwait-idle 60\nexpect-state 5\ncontroller unplug\nanswer ok\nwait-idle 60\nexpect-state 0\n");
  ASSERT_EQ(code, 0) << Transcript();
  EXPECT_TRUE(HasMessage("WARNING : CONTROLLER UPDATES LOST!"));
}

// wait-idle judges what the program does: a controller that stalled with its input reports
// on keeps sending them, and the program is idle all the same.
TEST_F(RunnerScenario, WaitIdleSettlesWhileAStalledControllerStreamsInputReports) {
  const int code =
      Run("controller fault stall command=disable-input-reports\ncontroller plug\nwait-idle 30\n"
          "expect-state 5\ndump-trace " +
          Path("trace.jsonl") + "\n");
  ASSERT_EQ(code, 0) << Transcript();
  int inputReports = 0;
  for (const testing::TracedReport& report : testing::ReadTraceFile(Path("trace.jsonl")))
    inputReports += !report.out && report.bytes.size() > 1 && report.bytes[1] != kPayloadTag[0];
  EXPECT_GT(inputReports, 100);
}

TEST_F(RunnerScenario, OldFirmwareRaisesTheUpdatePrompt) {
  ASSERT_TRUE(WriteRecordOfFirmware232(Path("own.bin")));
  // No to the prompt ends the program after its notice.
  const int code =
      Run("answer no\nanswer ok\ncontroller plug version=0x0232 record=" + Path("own.bin") + "\nwait-idle 60\n");
  ASSERT_EQ(code, 0) << Transcript();
  EXPECT_TRUE(HasLog("Firmware 562 < 563 - update required"));
  EXPECT_TRUE(
      HasMessage("The firmware version on your controller is out of date\n \nWould you like to upgrade it now?\n \n"));
  EXPECT_TRUE(HasEvent("exit"));
}

TEST_F(RunnerScenario, DroppedAnswerLeavesTheControllerUnconnectedUntilTheNextPlug) {
  const int code =
      Run("controller fault drop-answer at=3\ncontroller plug\nwait-idle 60\nexpect-state 0\n"
          "controller unplug\nframes 2\ncontroller plug\nwait-idle 60\nexpect-state 5\n");
  ASSERT_EQ(code, 0) << Transcript();
  EXPECT_TRUE(HasLog("EMR - Timeout"));
}

// A fault armed by what it hits: the answer to the record's second chunk is lost, whatever
// comes before it.
TEST_F(RunnerScenario, FaultMatchedByCommandAndAddressHitsThatRequest) {
  const int code =
      Run("controller fault drop-answer command=read-memory address=0x8C010-0x8C01F\ncontroller plug\nwait-idle 60\n"
          "expect-state 0\ndump-trace " +
          Path("trace.jsonl") + "\n");
  ASSERT_EQ(code, 0) << Transcript();
  EXPECT_TRUE(HasLog("EMR - Timeout"));
  // Both chunks were asked for; only the first was answered.
  int firstAsked = 0, firstAnswered = 0, secondAsked = 0, secondAnswered = 0;
  for (const testing::TracedReport& report : testing::ReadTraceFile(Path("trace.jsonl"))) {
    if (report.bytes.size() < 1 + kAddressByte + 4 || report.bytes[1 + kCommandByte] != CMD_READ_MEMORY) continue;
    const std::uint32_t address = GetU32(std::span<const std::uint8_t>(report.bytes).subspan(1), kAddressByte);
    if (address == CONFIG_RECORD_ADDRESS) ++(report.out ? firstAsked : firstAnswered);
    if (address == CONFIG_RECORD_ADDRESS + 16) ++(report.out ? secondAsked : secondAnswered);
  }
  EXPECT_EQ(firstAsked, 1);
  EXPECT_EQ(firstAnswered, 1);
  EXPECT_GE(secondAsked, 1);
  EXPECT_EQ(secondAnswered, 0);
}

// The flash one run leaves is where the next one starts: written however the script ends
// (this one stops at a bad line), and read back whole.
TEST_F(RunnerScenario, FlashOutOfOneRunIsTheFlashOfTheNext) {
  std::vector<std::uint8_t> combos(COMBO_BLOCK_SIZE);
  for (std::size_t i = 0; i < combos.size(); ++i) combos[i] = static_cast<std::uint8_t>(i * 13 + 1);
  ASSERT_TRUE(testing::WriteBytes(Path("combos.bin"), combos));
  const std::string flash = Path("flash.bin");
  EXPECT_EQ(Run("controller plug combos=" + Path("combos.bin") + " marker=yes\nframes 2\nno-such-command\n",
                {"--flash-out", flash}),
            1);
  const std::vector<std::uint8_t> kept = ReadBytes(flash);
  ASSERT_EQ(kept.size(), 1024u * 1024u);
  EXPECT_TRUE(std::equal(combos.begin(), combos.end(), kept.begin() + COMBO_BLOCK_ADDRESS));

  ASSERT_EQ(Run("controller plug flash=" + flash + "\nwait-idle 60\nexpect-state 5\n" + "dump-flash 0x0 0x100000 " +
                Path("again.bin") + "\n"),
            0)
      << Transcript();
  EXPECT_EQ(ReadBytes(Path("again.bin")), kept);  // the first plug's set-up did not overwrite it

  ASSERT_TRUE(testing::WriteBytes(Path("short.bin"), std::vector<std::uint8_t>(4096, 0xFF)));
  EXPECT_EQ(Run("controller plug flash=" + Path("short.bin") + "\n"), 1);
}

TEST_F(RunnerScenario, BadCommandsStopTheScript) {
  EXPECT_EQ(Run("controller fault no-such-fault\n"), 1);
  EXPECT_EQ(Run("controller fault drop-answer command=write\n"), 1);
  EXPECT_EQ(Run("controller fault drop-answer address=0x8C000\n"), 1);  // an address needs its command
  EXPECT_EQ(Run("controller fault drop-answer command=read-memory address=0x20-0x10\n"), 1);
  EXPECT_EQ(Run("controller fault drop-answer command=read-memory address=8C000\n"), 1);
  EXPECT_EQ(Run("controller fault drop-answer at=0\n"), 1);
  EXPECT_EQ(Run("controller fault drop-answer when=now\n"), 1);
  EXPECT_EQ(Run("controller plug version=563\n"), 1);
  EXPECT_EQ(Run("controller unplug\n"), 1);
  EXPECT_EQ(Run("dump-flash 8C000 16 " + Path("x.bin") + "\n"), 1);
}

}  // namespace
}  // namespace torq
