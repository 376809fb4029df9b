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
#include "app/state_machine.h"
#include "config/configuration_record.h"
#include "profiles/profile_file.h"
#include "profiles/write_journal.h"
#include "tests/support/scenario_run.h"
#include "tests/support/slot_menu_script.h"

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

  // How many message boxes with this text were shown.
  [[nodiscard]] int MessageCount(std::string_view text) const {
    int count = 0;
    for (const nlohmann::json& message : Events("message"))
      if (message.value("text", "") == text) ++count;
    return count;
  }

  testing::SlotMenuScript menu_;
  std::vector<std::uint8_t> wanted_;
};

TEST_F(WriteJournalScenario, CutOffWriteIsGivenBackAndFinishedAfterARestart) {
  RunCutOffWrite();
  const int code = RunRestart(
      "yes", "click 945 560\nwait-idle 60\nexpect-state 5\ndump-flash 0x8C000 1548 " + Path("written.bin") + "\n");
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
  const int code =
      Run(EditAndWrite("") + "wait-idle 60\nexpect-state 5\ndump-flash 0x8C000 1548 " + Path("written.bin") + "\n",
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

// A restore question closed without an answer (a box that could not be shown, or whose
// window was closed) is no No: the journal stays for the next connect.
TEST_F(WriteJournalScenario, DismissedQuestionKeepsTheJournal) {
  RunCutOffWrite();
  ASSERT_EQ(RunRestart("dismiss", ""), 0) << Output() << Transcript();
  EXPECT_NE(TextAt(kRestoreJournalQuestion), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(JournalFile()));
  // Asked again at the next connect, and this time put back.
  ASSERT_EQ(RunRestart("yes", ""), 0) << Output() << Transcript();
  EXPECT_EQ(ReadBytes(Path("restored.bin")), wanted_);
}

// The journal's log lines name its file, whose folder comes from the environment: an escape
// sequence or a line break in it reaches the log masked.
TEST_F(WriteJournalScenario, JournalLogLinesAreMasked) {
  const std::string folder = Path("st\x1b[31mate\nforged");
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(testing::WriteBytes(folder + "/" + kControllerStem + ".journal", std::vector<std::uint8_t>(100, 1)));
  ASSERT_EQ(Run("controller plug\nwait-idle 60\nexpect-state 5\n", {"--state-dir", folder}), 0) << Output();
  bool named = false;
  for (const nlohmann::json& event : Events("log")) {
    const std::string line = event.value("text", "");
    if (line.find("Write journal not readable") == std::string::npos) continue;
    named = true;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
  EXPECT_TRUE(named) << Transcript();
}

// A journal and a controller that needs the firmware update: the question comes once, after
// the update and the write of the defaults that follows it, and the set-up put back is the
// player's, carried onto the new firmware; the write button then puts it into the
// controller. Before, the question came before the firmware question and again after the
// reconnect, and the defaults write dropped the journal as done.
TEST_F(WriteJournalScenario, JournalSurvivesTheFirmwareUpdateAndIsOfferedOnceAfterIt) {
  RunCutOffWrite();
  std::ostringstream script;
  script << "controller plug flash=" << Path("flash.bin") << " version=0x0232 marker=no\n"
         << "answer ok\n"   // the cut record is not valid
         << "answer yes\n"  // the firmware update
         << "answer ok\n"   // back after the update, the cut record is read again
         << "answer ok\n"   // the updated notice after the defaults are written
         << "answer yes\n"  // then, once, the restore question
         << "wait-idle 120\n"
         << "expect-state 5\n"
         << "dump-record " << Path("restored.bin") << "\n"
         << "click 945 560\nwait-idle 60\nexpect-state 5\n"
         << "dump-flash 0x8C000 1548 " << Path("written.bin") << "\n";
  ASSERT_EQ(Run(script.str(), StateArguments()), 0) << Output() << Transcript();
  ASSERT_TRUE(HasMessage(kUpdatedNotice)) << Transcript();
  EXPECT_EQ(MessageCount(kRestoreJournalQuestion), 1) << Transcript();
  const std::size_t notice = TextAt(kUpdatedNotice);
  const std::size_t question = TextAt(kRestoreJournalQuestion);
  ASSERT_NE(question, std::string::npos) << Transcript();
  EXPECT_LT(notice, question);

  // The player's set-up, on the carried firmware.
  std::vector<std::uint8_t> expected = wanted_;
  expected[6] = 0x33;
  expected[7] = 0x02;
  EXPECT_EQ(ReadBytes(Path("restored.bin")), expected);
  std::vector<std::uint8_t> written = ReadBytes(Path("written.bin"));
  ASSERT_EQ(written.size(), CONFIG_RECORD_SIZE);
  written[8] = written[9] = 0;
  EXPECT_EQ(written, expected);
  EXPECT_FALSE(std::filesystem::exists(JournalFile()));
}

// A journal whose record has its identifier spoiled (what an editor or another program
// could leave): put back, it is given the identifier and size the next connect checks, so
// the write that finishes the job leaves a record the next connect keeps.
TEST_F(WriteJournalScenario, RecordPutBackFromAJournalPassesTheNextConnect) {
  RunCutOffWrite();
  std::optional<WriteJournalEntry> entry = ParseJournal(ReadBytes(JournalFile().string()));
  ASSERT_TRUE(entry.has_value());
  entry->record.SetVersionId(0);
  ASSERT_TRUE(testing::WriteBytes(JournalFile().string(), SerializeJournal(*entry)));
  std::ostringstream second;
  second << "controller plug flash=" << Path("flash.bin") << "\nanswer ok\nanswer yes\nwait-idle 60\n"
         << "expect-state 5\nclick 945 560\nwait-idle 60\nexpect-state 5\n";
  ASSERT_EQ(Run(second.str(), {"--flash-out", Path("flash2.bin"), "--state-dir", Path("state")}), 0)
      << Output() << Transcript();
  EXPECT_FALSE(std::filesystem::exists(JournalFile()));

  // The next start on the flash that write left: no reset, the player's set-up.
  std::ostringstream third;
  third << "controller plug flash=" << Path("flash2.bin") << "\nwait-idle 60\nexpect-state 5\ndump-record "
        << Path("third.bin") << "\n";
  ASSERT_EQ(Run(third.str(), StateArguments()), 0) << Output() << Transcript();
  EXPECT_FALSE(HasMessage(kNotValid)) << Transcript();
  EXPECT_EQ(ReadBytes(Path("third.bin")), wanted_);
}

// A journal whose record holds a value the record cannot (a feature code outside the ten)
// is not offered: putting it back would write a set-up the controller cannot run.
TEST_F(WriteJournalScenario, JournalWithAValueTheRecordCannotHoldIsNotOffered) {
  RunCutOffWrite();
  std::optional<WriteJournalEntry> entry = ParseJournal(ReadBytes(JournalFile().string()));
  ASSERT_TRUE(entry.has_value());
  entry->record.slots[1].featureCode = 215;
  ASSERT_TRUE(testing::WriteBytes(JournalFile().string(), SerializeJournal(*entry)));
  std::ostringstream script;
  script << "controller plug flash=" << Path("flash.bin") << "\nanswer ok\nwait-idle 60\nexpect-state 5\n"
         << "dump-record " << Path("restored.bin") << "\n";
  ASSERT_EQ(Run(script.str(), StateArguments()), 0) << Output() << Transcript();
  EXPECT_FALSE(HasMessage(kRestoreJournalQuestion)) << Transcript();
  const std::vector<std::uint8_t> restored = ReadBytes(Path("restored.bin"));
  ASSERT_EQ(restored.size(), CONFIG_RECORD_SIZE);
  EXPECT_EQ(restored[0x0A + 3], DefaultRecord().slots[1].featureCode);
}

}  // namespace
}  // namespace torq
