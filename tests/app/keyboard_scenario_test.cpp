// The window by keyboard alone: runner `key` lines and no pointer. Each key reaches one
// frame, so a run of keys is followed by frames enough for all of them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "config/configuration_record.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scenario_run.h"

namespace torq {
namespace {

using testing::ReadBytes;

class KeyboardScenario : public testing::ScenarioTest {
 protected:
  KeyboardScenario() { CaptureOutput(); }

  static std::string Keys(std::initializer_list<const char*> names) {
    std::string lines;
    for (const char* name : names) lines += std::string("key ") + name + "\n";
    return lines + "frames " + std::to_string(names.size() + 2) + "\n";
  }
};

constexpr const char* kConnected = "controller plug\nwait-idle\nexpect-state 5\n";

TEST_F(KeyboardScenario, PaletteEntryDroppedOnSlotTwoThenUndoneAndRedone) {
  std::ostringstream script;
  script << kConnected << "dump-record " << Path("before.bin")
         << "\n"
         // Four slots, then the second palette entry (Sniper Mode); Right moves to slot 2.
         << Keys({"tab", "tab", "tab", "tab", "tab", "tab", "return", "right", "return"}) << "dump-record "
         << Path("dropped.bin") << "\n"
         << Keys({"ctrl+z"}) << "dump-record " << Path("undone.bin") << "\n"
         << Keys({"ctrl+shift+z"}) << "dump-record " << Path("redone.bin") << "\n"
         << Keys({"ctrl+z", "ctrl+y"}) << "dump-record " << Path("redone_again.bin") << "\n";
  ASSERT_EQ(Run(script.str()), 0) << Output();

  const auto before = ReadBytes(Path("before.bin"));
  const auto dropped = ReadBytes(Path("dropped.bin"));
  ASSERT_EQ(dropped.size(), CONFIG_RECORD_SIZE);
  ConfigurationRecord record{};
  std::copy(dropped.begin(), dropped.end(), record.Bytes().begin());
  EXPECT_EQ(record.slots[1].featureCode, 201);
  EXPECT_NE(before, dropped);
  EXPECT_EQ(ReadBytes(Path("undone.bin")), before);
  EXPECT_EQ(ReadBytes(Path("redone.bin")), dropped);
  EXPECT_EQ(ReadBytes(Path("redone_again.bin")), dropped);
}

TEST_F(KeyboardScenario, ThreeChangesThreeUndosLeaveNothingUnsaved) {
  std::ostringstream script;
  script << kConnected << "dump-record " << Path("before.bin")
         << "\n"
         // A drop onto slot 1, a mode from slot 1's menu, a reset of slot 1's feature.
         << Keys({"tab", "tab", "tab", "tab", "tab", "tab", "tab", "return", "return"})
         << Keys({"shift+f10", "down", "down", "return"}) << Keys({"menu", "up", "return"}) << "dump-record "
         << Path("changed.bin") << "\n"
         << Keys({"ctrl+z", "ctrl+z", "ctrl+z"}) << "dump-record " << Path("undone.bin")
         << "\n"
         // Back at what the controller holds: Escape ends the program without a question.
         << "key escape\nframes 2\nexpect-exit\n";
  ASSERT_EQ(Run(script.str()), 0) << Output();
  EXPECT_NE(ReadBytes(Path("changed.bin")), ReadBytes(Path("before.bin")));
  EXPECT_EQ(ReadBytes(Path("undone.bin")), ReadBytes(Path("before.bin")));
  EXPECT_TRUE(Events("message").empty()) << Transcript();
  EXPECT_TRUE(HasEvent("exit"));
}

TEST_F(KeyboardScenario, AWriteIsNoStepAndUndoingAfterItMarksTheSetUpUnsaved) {
  std::ostringstream script;
  script << kConnected << "dump-record " << Path("before.bin") << "\n"
         << Keys({"tab", "tab", "tab", "tab", "tab", "tab", "return", "right", "return"}) << "dump-record "
         << Path("dropped.bin") << "\n"
         << Keys({"ctrl+s"})
         << "wait-idle\nexpect-state 5\n"
         // The write is not undone: the first Ctrl+Z takes back the drop.
         << Keys({"ctrl+z"}) << "dump-record " << Path("undone.bin")
         << "\n"
         // The controller holds the drop now, so the undone set-up is unsaved...
         << "key escape\nanswer no\nframes 2\n"
         // ...and redone it is what the controller holds again: no question.
         << Keys({"ctrl+shift+z"}) << "key escape\nframes 2\nexpect-exit\n";
  ASSERT_EQ(Run(script.str()), 0) << Output();
  EXPECT_EQ(ReadBytes(Path("undone.bin")), ReadBytes(Path("before.bin")));
  EXPECT_EQ(Events("message").size(), 1u) << Transcript();
}

TEST_F(KeyboardScenario, EscapeOnAChangedPageClosesItUnappliedAndTheProgramRuns) {
  std::ostringstream script;
  script << kConnected << "dump-record " << Path("before.bin")
         << "\n"
         // Slot 3 holds Rapid Fire: its page, the first button toggled, then Escape.
         << Keys({"tab", "tab", "tab", "return"}) << "expect-state 6\n"
         << Keys({"tab", "space", "escape"}) << "expect-state 5\n"
         << "dump-record " << Path("after.bin") << "\n";
  ASSERT_EQ(Run(script.str()), 0) << Output();
  EXPECT_EQ(ReadBytes(Path("after.bin")), ReadBytes(Path("before.bin")));
  EXPECT_TRUE(Events("message").empty()) << Transcript();
  EXPECT_FALSE(HasEvent("exit"));
}

TEST_F(KeyboardScenario, ReturnOnAPageConfirmsItsSliderMovedByArrows) {
  std::ostringstream script;
  script << kConnected
         // Slot 1 holds Sniper Mode: the first slider one step (1 %) down, then Return.
         << Keys({"tab", "return"}) << "expect-state 6\n"
         << Keys({"tab", "left", "return"}) << "expect-state 5\n"
         << "dump-record " << Path("after.bin") << "\n";
  ASSERT_EQ(Run(script.str()), 0) << Output();
  const auto after = ReadBytes(Path("after.bin"));
  ASSERT_EQ(after.size(), CONFIG_RECORD_SIZE);
  ConfigurationRecord record{};
  std::copy(after.begin(), after.end(), record.Bytes().begin());
  EXPECT_EQ(record.stickScale[0][0] + 1, DefaultRecord().stickScale[0][0]);
}

}  // namespace
}  // namespace torq
