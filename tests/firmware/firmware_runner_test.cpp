// The firmware update end to end through torq-demo's scenario runner: a controller at 2.32
// is plugged in, the player agrees to the update, and the run must end on the main screen
// with the updated notice, the carried image in the application area and the default
// configuration written after it. Both ways in: without the header (updated at once) and
// with it (the header is dropped and the controller reset first); and a controller whose
// header cannot be dropped, which leaves the error panel on screen.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "device/crc32.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "tests/writer/controller_fixture.h"
#include "tools/runner/transcript.h"

namespace torq {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFirmwareQuestion =
    "The firmware version on your controller is out of date\n \nWould you like to upgrade it now?\n \n";
constexpr const char* kUpdatedNotice = "Your controller had been updated to the latest version.\n \n";

class FirmwareRunnerThreaded : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("torq-firmware-runner-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    // The record a 2.32 controller keeps, so that the connect finds nothing to repair.
    const std::vector<std::uint8_t> record = testing::StoredRecordFor(0x0232);
    std::ofstream(Path("record232.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  }
  void TearDown() override { fs::remove_all(directory_); }

  [[nodiscard]] std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  [[nodiscard]] std::string PlugOldController(bool withMarker) const {
    return std::string("controller plug version=0x0232 marker=") + (withMarker ? "yes" : "no") + " record=\"" +
           Path("record232.bin") + "\"\n";
  }

  // Runs the script through the runner; its exit code, and the transcript in transcript_.
  int Run(const std::string& script) {
    const std::string scriptPath = Path("script.txt");
    std::ofstream(scriptPath) << script;
    const std::string transcriptPath = Path("transcript.jsonl");
    const std::string command = std::string("'") + TORQ_DEMO_BINARY + "' --headless --script '" + scriptPath +
                                "' --transcript '" + transcriptPath + "' --settings-url http://127.0.0.1:9/none.xml";
    const int status = std::system(command.c_str());
    std::ifstream in(transcriptPath);
    transcript_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Plugs the 2.32 controller (with or without the header), agrees to the update, waits,
  // and dumps the application area, the record and the trace.
  int RunUpdate(bool withMarker) {
    std::ostringstream script;
    script << PlugOldController(withMarker) << "answer yes\n"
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

  // Position of an event in the transcript, npos when it is missing.
  [[nodiscard]] std::size_t LogAt(const std::string& text) const {
    return transcript_.find("\"event\":\"log\",\"text\":" + JsonString(text));
  }
  [[nodiscard]] std::size_t MessageAt(const std::string& text) const {
    return transcript_.find("\"text\":" + JsonString(text));
  }
  [[nodiscard]] std::size_t StateChangeAt(int from, int to) const {
    return transcript_.find("\"from\":" + std::to_string(from) + ",\"to\":" + std::to_string(to) + ",");
  }

  [[nodiscard]] std::vector<std::uint8_t> ReadBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The command code of each report of the trace in one direction, in order (byte 6 of
  // the report after its id).
  [[nodiscard]] std::vector<int> TraceCommands(const char* direction) const {
    std::ifstream in(Path("trace.jsonl"));
    std::string line;
    std::vector<int> commands;
    const std::string wanted = std::string("\"dir\":\"") + direction + "\"";
    while (std::getline(in, line)) {
      const std::size_t hex = line.find("\"hex\":\"");
      if (line.find(wanted) == std::string::npos || hex == std::string::npos) continue;
      commands.push_back(std::stoi(line.substr(hex + 7 + 12, 2), nullptr, 16));
    }
    return commands;
  }
  [[nodiscard]] int ResetRequests() const {
    int resets = 0;
    for (int command : TraceCommands("out")) resets += command == kResetCommand;
    return resets;
  }

  static constexpr int kResetCommand = 23;

  // What every successful run leaves: the prompt, the worker's log, the way back through
  // states 15, 16, 12 and 13 to the main screen with the notice, and the controller
  // holding the carried image and the default record.
  void ExpectUpdated() {
    EXPECT_NE(MessageAt(kFirmwareQuestion), std::string::npos);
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
    const std::size_t notice = MessageAt(kUpdatedNotice);
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(toWait, notice);
    EXPECT_EQ(transcript_.find("\"to\":17,"), std::string::npos);
    EXPECT_EQ(MessageAt("An error occurred when updating your controller\nplease remove your controller and restart "
                        "the application\n"),
              std::string::npos);

    const std::vector<std::uint8_t> application = ReadBytes("application.bin");
    ASSERT_EQ(application.size(), FIRMWARE_IMAGE_SIZE);
    const auto carried = FirmwareImage();
    EXPECT_TRUE(std::equal(carried.begin(), carried.end(), application.begin()));
    const std::span<const std::uint8_t> body(application.data() + FIRMWARE_HEADER_SIZE, FIRMWARE_BODY_LENGTH);
    EXPECT_EQ(ControllerCrc32(body), ControllerCrc32(carried.subspan(FIRMWARE_HEADER_SIZE, FIRMWARE_BODY_LENGTH)));

    const std::vector<std::uint8_t> record = ReadBytes("record.bin");
    ASSERT_EQ(record.size(), 1548u);
    EXPECT_EQ(record[4] | (record[5] << 8), 0x060C);  // sizeFlags
    EXPECT_EQ(record[6] | (record[7] << 8), 0x0233);  // the firmware the record belongs to
    EXPECT_EQ(record[8] | (record[9] << 8), 0x7D84);  // genCrc
  }

  fs::path directory_;
  std::string transcript_;
};

TEST_F(FirmwareRunnerThreaded, ControllerWithoutHeaderIsUpdatedAtOnce) {
  ASSERT_EQ(RunUpdate(false), 0) << transcript_;
  ExpectUpdated();
  // The header is found only when the controller comes back with the new image.
  const std::size_t upgraded = LogAt("Device already upgraded");
  ASSERT_NE(upgraded, std::string::npos);
  EXPECT_GT(upgraded, LogAt("ReprogramFirmwareComplete - Reset"));
  EXPECT_EQ(LogAt("Auto update activated"), std::string::npos);
  EXPECT_EQ(ResetRequests(), 1);
}

TEST_F(FirmwareRunnerThreaded, ControllerWithHeaderDropsItAndUpdatesWhenBack) {
  ASSERT_EQ(RunUpdate(true), 0) << transcript_;
  ExpectUpdated();
  // The header was found on connect, and the update started only on the next connect.
  const std::size_t upgraded = LogAt("Device already upgraded");
  const std::size_t prompt = MessageAt(kFirmwareQuestion);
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
  // Which answer belongs to the zero header write: the one before the first reset's answer
  // on a run that goes through.
  ASSERT_EQ(RunUpdate(true), 0) << transcript_;
  const std::vector<int> answers = TraceCommands("in");
  const auto firstReset = std::find(answers.begin(), answers.end(), kResetCommand);
  ASSERT_NE(firstReset, answers.end());
  const long zeroWriteAnswer = firstReset - answers.begin();  // 1-based: the answer before the reset's

  std::ostringstream script;
  script << PlugOldController(true) << "controller fault drop-answer at=" << zeroWriteAnswer << "\n"
         << "answer yes\n"
         << "frames 600\n"  // ten seconds: long enough for a controller to come back
         << "expect-state 17\n"
         << "key escape\n"
         << "frames 1\n"
         << "expect-exit\n";
  ASSERT_EQ(Run(script.str()), 0) << transcript_;
  EXPECT_NE(transcript_.find("\"to\":17,"), std::string::npos);
  EXPECT_NE(transcript_.find("\"event\":\"exit\""), std::string::npos);
  EXPECT_EQ(LogAt("ID clear - flash write error"), std::string::npos);  // shown, not logged
  EXPECT_EQ(LogAt("Auto update activated"), std::string::npos);
  EXPECT_EQ(LogAt("ReprogramFirmwareComplete - Reset"), std::string::npos);
  EXPECT_EQ(transcript_.find("\"to\":15,"), std::string::npos);
}

}  // namespace
}  // namespace torq
