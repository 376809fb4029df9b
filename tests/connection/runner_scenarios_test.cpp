// End-to-end: scripts run through torq-demo's scenario runner with the virtual controller,
// checked against the transcript and the dumps the scripts write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "tools/runner/transcript.h"

namespace torq {
namespace {

namespace fs = std::filesystem;

// Runs the torq-demo binary as a child process and judges it from outside, by its exit code, its
// transcript and the files its script dumps. Run writes the script, waits for the program to end
// and loads the transcript into transcript_. HasLog, HasMessage and ReachedState search only that
// string, so they speak of the latest Run and must come after it. CountRecordReads works apart
// from the fixture, on a trace file that a script has dumped.
class RunnerScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's files.
    directory_ = fs::temp_directory_path() / ("torq-scenario-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a folder of this name, and an old dump in it
    // could pass for a new one.
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  [[nodiscard]] std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  // Runs the script; returns the runner's exit code and fills transcript_.
  int Run(const std::string& script) {
    const std::string scriptPath = Path("script.txt");
    // The temporary stream closes at the end of the statement, so the script is on disk before the
    // program starts.
    std::ofstream(scriptPath) << script;
    const std::string transcriptPath = Path("transcript.jsonl");
    const std::string command = std::string("'") + TORQ_DEMO_BINARY + "' --headless --script '" + scriptPath +
                                "' --transcript '" + transcriptPath + "' --settings-url http://127.0.0.1:9/none.xml";
    const int status = std::system(command.c_str());
    std::ifstream in(transcriptPath);
    transcript_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Anything but a normal exit gives -1, which no exit code (0 to 255) equals, so a check for 0
    // or for 1 fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  [[nodiscard]] bool HasLog(const std::string& text) const {
    return transcript_.find("\"event\":\"log\",\"text\":" + JsonString(text)) != std::string::npos;
  }
  // Looks for both parts on one line, so other fields may stand between the event and its text;
  // HasLog needs the two side by side.
  [[nodiscard]] bool HasMessage(const std::string& text) const {
    std::istringstream lines(transcript_);
    std::string line;
    while (std::getline(lines, line))
      if (line.find("\"event\":\"message\"") != std::string::npos &&
          line.find("\"text\":" + JsonString(text)) != std::string::npos)
        return true;
    return false;
  }
  [[nodiscard]] bool ReachedState(int state) const {
    // The closing comma ends the number: without it, state 5 would also match a change to 50.
    return transcript_.find("\"to\":" + std::to_string(state) + ",") != std::string::npos;
  }

  // A missing file reads as empty, which the size checks in the caller catch before any byte is
  // indexed.
  static std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path directory_;
  std::string transcript_;
};

// Counts the trace lines of record reads: command 14 at an address inside the record.
struct RecordReads {
  int requests = 0;
  int answers = 0;
};

RecordReads CountRecordReads(const std::string& tracePath) {
  RecordReads reads;
  std::ifstream in(tracePath);
  std::string line;
  while (std::getline(in, line)) {
    const auto hexAt = line.find("\"hex\":\"");
    if (hexAt == std::string::npos) continue;
    const std::string hex = line.substr(hexAt + 7, 2 * 33);
    // Byte 12 is the last one read below, so a report needs 13 bytes, which is 26 digits.
    if (hex.size() < 2 * 13) continue;
    auto byte = [&](std::size_t i) { return static_cast<unsigned>(std::stoul(hex.substr(2 * i, 2), nullptr, 16)); };
    // Report id, then the tag "QUARN" and the command code.
    if (hex.substr(2, 10) != "515541524e" || byte(6) != 14) continue;
    // The address is little-endian: bytes 00 C0 08 00 give 0xC000 | 0x80000 = 0x8C000.
    const unsigned address = byte(9) | (byte(10) << 8) | (byte(11) << 16) | (byte(12) << 24);
    if (address < CONFIG_RECORD_ADDRESS || address >= CONFIG_RECORD_ADDRESS + CONFIG_RECORD_SIZE) continue;
    if (line.find("\"dir\":\"out\"") != std::string::npos) ++reads.requests;
    if (line.find("\"dir\":\"in\"") != std::string::npos) ++reads.answers;
  }
  return reads;
}

TEST_F(RunnerScenario, DefaultRecordReachesTheMainScreen) {
  const int code = Run("controller plug\nwait-idle 60\nexpect-state 5\ndump-record " + Path("live.bin") +
                       "\ndump-flash 0x8C000 1548 " + Path("flash.bin") + "\ndump-trace " + Path("trace.jsonl") + "\n");
  ASSERT_EQ(code, 0) << transcript_;
  EXPECT_TRUE(ReachedState(5));
  std::vector<std::uint8_t> live = ReadBytes(Path("live.bin"));
  std::vector<std::uint8_t> flash = ReadBytes(Path("flash.bin"));
  ASSERT_EQ(live.size(), CONFIG_RECORD_SIZE);
  ASSERT_EQ(flash.size(), CONFIG_RECORD_SIZE);
  EXPECT_NE(flash[8] | flash[9], 0);  // the controller's copy carries its checksum
  // The live record is expected to hold zero in these two bytes, so they are cleared here to let
  // the whole records be compared.
  flash[8] = flash[9] = 0;
  EXPECT_EQ(live, flash);
  const RecordReads reads = CountRecordReads(Path("trace.jsonl"));
  // 97 fits 1548 bytes read 16 at a time: 96 reads cover 1536, and one more takes the last 12.
  EXPECT_EQ(reads.requests, 97);
  EXPECT_EQ(reads.answers, 97);
}

TEST_F(RunnerScenario, RecordOfOlderFirmwareIsReset) {
  ConfigurationRecord record = DefaultRecord();
  record.SetSizeFlags(0x060C);
  record.SetFirmwareVersion(0x0232);
  // Computed after both setters, since the checksum covers the record's bytes and a later change
  // would leave it stale.
  record.SetGenCrc(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
  std::ofstream(Path("old.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(record.Bytes().data()), CONFIG_RECORD_SIZE);
  const int code = Run("answer ok\ncontroller plug record=" + Path("old.bin") + "\nwait-idle 60\nexpect-state 5\n");
  ASSERT_EQ(code, 0) << transcript_;
  EXPECT_TRUE(HasMessage("CONTROLLER DATA NOT VALID - RESETING!"));
  EXPECT_TRUE(HasLog("firmware version 0233"));
  EXPECT_TRUE(HasLog("Copy some default data for the current version\n"));
}

// Here the controller itself runs 0x0232, which is the 562 of the log line, and its record names
// the same version. In the test above only the record was old.
TEST_F(RunnerScenario, OldFirmwareRaisesTheUpdatePrompt) {
  ConfigurationRecord record = DefaultRecord();
  record.SetSizeFlags(0x060C);
  record.SetFirmwareVersion(0x0232);
  record.SetGenCrc(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
  std::ofstream(Path("own.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(record.Bytes().data()), CONFIG_RECORD_SIZE);
  // No to the prompt ends the program after its notice.
  const int code =
      Run("answer no\nanswer ok\ncontroller plug version=0x0232 record=" + Path("own.bin") + "\nwait-idle 60\n");
  ASSERT_EQ(code, 0) << transcript_;
  EXPECT_TRUE(HasLog("Firmware 562 < 563 - update required"));
  EXPECT_TRUE(HasMessage("The firmware version on your controller is out of date\n \nWould you like to upgrade it now?\n \n"));
  EXPECT_NE(transcript_.find("\"event\":\"exit\""), std::string::npos);
}

// The fault is set before the plug, so the lost answer falls within the connect. It is not cleared
// before the second plug, so reaching state 5 also shows that it struck only once.
TEST_F(RunnerScenario, DroppedAnswerLeavesTheControllerUnconnectedUntilTheNextPlug) {
  const int code = Run(
      "controller fault drop-answer at=3\ncontroller plug\nwait-idle 60\nexpect-state 0\n"
      "controller unplug\nframes 2\ncontroller plug\nwait-idle 60\nexpect-state 5\n");
  ASSERT_EQ(code, 0) << transcript_;
  EXPECT_TRUE(HasLog("EMR - Timeout"));
}

// Each line is a program run of its own. The version is refused without the 0x that the update
// test gives it, and so is the dump address.
TEST_F(RunnerScenario, BadCommandsStopTheScript) {
  EXPECT_EQ(Run("controller fault no-such-fault\n"), 1);
  EXPECT_EQ(Run("controller plug version=563\n"), 1);
  EXPECT_EQ(Run("controller unplug\n"), 1);
  EXPECT_EQ(Run("dump-flash 8C000 16 " + Path("x.bin") + "\n"), 1);
}

}  // namespace
}  // namespace torq
