// A write cut off in one run and finished in the next: the first run loses an answer in the
// middle of a record-only write (the record is erased and half written), keeps the flash
// and the write journal; the second starts the controller from that flash on the same state
// folder and is offered the player's record back.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/journal_steps.h"
#include "config/configuration_record.h"
#include "profiles/profile_file.h"
#include "tests/profiles/slot_menu_script.h"
#include "tests/support/scenario_run.h"

namespace torq {
namespace {

using testing::ReadBytes;

constexpr int kToggleF1Row = 4;
// The slot whose menu the script opens, and its activation byte in the record.
constexpr int kSlot = 3;
constexpr const char* kNotValid = "CONTROLLER DATA NOT VALID - RESETING!";
// The virtual controller reports no serial number: its files go by vendor and product id.
constexpr const char* kControllerStem = "1c1a-0272";

class WriteJournalScenario : public testing::ScenarioTest {
 protected:
  WriteJournalScenario() : ScenarioTest(testing::NoSettingsServer()) { CaptureOutput(); }

  [[nodiscard]] std::vector<std::string> StateArguments() const { return {"--state-dir", Path("state")}; }
  [[nodiscard]] std::filesystem::path JournalFile() const {
    return std::filesystem::path(Path("state")) / (std::string(kControllerStem) + ".journal");
  }
  [[nodiscard]] std::filesystem::path LastReadFile() const {
    return std::filesystem::path(Path("state")) / (std::string(kControllerStem) + ".profile");
  }

  // Connects, switches the slot to "Press F1" (a record-only change), keeps the record the
  // player wants, and presses the write button; `faultLine` goes just before the press.
  [[nodiscard]] std::string EditAndWrite(const std::string& faultLine) const {
    std::ostringstream script;
    script << "controller plug\nwait-idle 60\nexpect-state 5\n"
           << menu_.Click(kToggleF1Row) << "dump-record " << Path("wanted.bin") << "\n"
           << faultLine << "click 945 560\n";
    return script.str();
  }

  // The first run: the answer to the record's second chunk (the write's third answer, after
  // the erase and the first chunk) is lost. The failure box ends the program.
  void RunCutOffWrite() {
    const int code = Run(EditAndWrite("controller fault drop-answer at=3\n") + "answer ok\nwait-idle 60\n",
                         {"--flash-out", Path("flash.bin"), "--state-dir", Path("state")});
    ASSERT_EQ(code, 0) << Output() << Transcript();
    ASSERT_TRUE(HasMessage(
        "An error occurred when updating your controller\nplease remove your controller and restart the application\n"));
    ASSERT_TRUE(std::filesystem::exists(JournalFile()));
    wanted_ = ReadBytes(Path("wanted.bin"));
    ASSERT_EQ(wanted_.size(), CONFIG_RECORD_SIZE);
    // The change is really in the record: the slot is no longer "Not active".
    ASSERT_NE(wanted_[0x12 + kSlot], DefaultRecord().slotMode[kSlot]);
  }

  // The second run from the first run's flash, the journal question answered `answer`.
  int RunRestart(const char* answer, const std::string& rest) {
    std::ostringstream script;
    script << "controller plug flash=" << Path("flash.bin") << "\nanswer ok\nanswer " << answer
           << "\nwait-idle 60\nexpect-state 5\ndump-record " << Path("restored.bin") << "\n"
           << rest;
    return Run(script.str(), StateArguments());
  }

  testing::SlotMenuScript menu_;
  std::vector<std::uint8_t> wanted_;
};

TEST_F(WriteJournalScenario, CutOffWriteIsGivenBackAndFinishedAfterARestart) {
  RunCutOffWrite();
  const int code = RunRestart("yes", "click 945 560\nwait-idle 60\nexpect-state 5\ndump-flash 0x8C000 1548 " +
                                         Path("written.bin") + "\n");
  ASSERT_EQ(code, 0) << Output() << Transcript();

  // The cut record was not valid; the question came after that box.
  const std::size_t notValid = TextAt(kNotValid);
  const std::size_t question = TextAt(kRestoreJournalQuestion);
  ASSERT_NE(notValid, std::string::npos);
  ASSERT_NE(question, std::string::npos);
  EXPECT_LT(notValid, question);
  // The live record is the player's, and the write put it into the controller.
  EXPECT_EQ(ReadBytes(Path("restored.bin")), wanted_);
  std::vector<std::uint8_t> written = ReadBytes(Path("written.bin"));
  ASSERT_EQ(written.size(), CONFIG_RECORD_SIZE);
  written[8] = written[9] = 0;  // the controller's copy carries its checksum
  EXPECT_EQ(written, wanted_);
  EXPECT_FALSE(std::filesystem::exists(JournalFile()));
}

TEST_F(WriteJournalScenario, NoDropsTheJournalAndKeepsTheDefaults) {
  RunCutOffWrite();
  ASSERT_EQ(RunRestart("no", ""), 0) << Output() << Transcript();
  EXPECT_NE(TextAt(kRestoreJournalQuestion), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(JournalFile()));
  const std::vector<std::uint8_t> restored = ReadBytes(Path("restored.bin"));
  ASSERT_EQ(restored.size(), CONFIG_RECORD_SIZE);
  EXPECT_EQ(restored[0x12 + kSlot], DefaultRecord().slotMode[kSlot]);
}

TEST_F(WriteJournalScenario, CompletedWriteLeavesNoJournalAndKeepsTheRecordRead) {
  const int code = Run(EditAndWrite("") + "wait-idle 60\nexpect-state 5\ndump-flash 0x8C000 1548 " +
                           Path("written.bin") + "\n",
                       StateArguments());
  ASSERT_EQ(code, 0) << Output() << Transcript();
  EXPECT_FALSE(std::filesystem::exists(JournalFile()));
  EXPECT_EQ(TextAt(kRestoreJournalQuestion), std::string::npos);

  // The set-up the controller had when it was connected (the default record) is kept as a
  // profile the player can load.
  const std::optional<ConfigurationRecord> kept = ParseProfile(ReadBytes(LastReadFile().string()));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->slotMode[kSlot], DefaultRecord().slotMode[kSlot]);
  std::vector<std::uint8_t> written = ReadBytes(Path("written.bin"));
  ASSERT_EQ(written.size(), CONFIG_RECORD_SIZE);
  written[8] = written[9] = 0;
  EXPECT_EQ(written, ReadBytes(Path("wanted.bin")));
}

}  // namespace
}  // namespace torq
