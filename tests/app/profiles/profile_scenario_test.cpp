// Profiles end to end: torq-demo runs a script that saves a profile from a slot's menu,
// loads an independently built one, and writes it into the virtual controller with the
// write button.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "tests/support/independent_profile.h"
#include "tests/support/scenario_run.h"
#include "tests/support/slot_menu_script.h"

namespace torq {
namespace {

using testing::IndependentProfile;
using testing::ReadBytes;
using testing::WriteBytes;

class ProfileScenario : public testing::ScenarioTest {
 protected:
  ProfileScenario() : ScenarioTest(testing::NoSettingsServer()) { CaptureOutput(); }

  // Opens slot 3's menu and clicks a row; the file chooser is answered with `file`.
  [[nodiscard]] std::string MenuCommand(int row, const std::string& file) const { return menu_.Click(row, file); }

  testing::SlotMenuScript menu_;
};

TEST_F(ProfileScenario, SaveLoadAndWriteThroughTheMainScreen) {
  // A profile made outside the program: the default record with other settings in slot 0
  // and a firmware version the load replaces.
  ConfigurationRecord record = DefaultRecord();
  record.lowRecoil[0][0] = 37;
  record.stickScale[0][1] = 150;
  record.SetFirmwareVersion(0x0201);
  std::vector<std::uint8_t> image(record.Bytes().begin(), record.Bytes().end());
  const std::vector<std::uint8_t> built = IndependentProfile(image);
  ASSERT_TRUE(WriteBytes(Path("built.profile"), built));

  std::ostringstream script;
  script << "controller plug\nwait-idle 60\nexpect-state 5\n"
         << "dump-record " << Path("connected.bin") << "\n"
         << MenuCommand(15, Path("saved.profile")) << MenuCommand(14, Path("built.profile")) << "dump-record "
         << Path("loaded.bin") << "\n"
         << "click 945 560\nwait-idle 60\nexpect-state 5\n"
         << "dump-record " << Path("written.bin") << "\n"
         << "dump-flash 0x8C000 1548 " << Path("flash.bin") << "\n";
  const int code = Run(script.str());
  ASSERT_EQ(code, 0) << Output();

  // The saved profile is the connected record in the file format, byte for byte.
  const std::vector<std::uint8_t> connected = ReadBytes(Path("connected.bin"));
  ASSERT_EQ(connected.size(), CONFIG_RECORD_SIZE);
  EXPECT_EQ(ReadBytes(Path("saved.profile")), IndependentProfile(connected));

  // The loaded record is the built image with the carried firmware version.
  std::vector<std::uint8_t> expected = image;
  expected[6] = 0x33;
  expected[7] = 0x02;
  EXPECT_EQ(ReadBytes(Path("loaded.bin")), expected);

  // The write ran the full update (the load marks everything) and left the controller
  // with exactly the live record.
  EXPECT_TRUE(ReachedState(12));
  const std::vector<std::uint8_t> flash = ReadBytes(Path("flash.bin"));
  EXPECT_EQ(ReadBytes(Path("written.bin")), flash);
  ConfigurationRecord stored{};
  ASSERT_EQ(flash.size(), CONFIG_RECORD_SIZE);
  std::copy(flash.begin(), flash.end(), stored.Bytes().begin());
  EXPECT_EQ(stored.lowRecoil[0][0], 37);
  EXPECT_EQ(stored.FirmwareVersion(), 0x0233);
  EXPECT_EQ(stored.SizeFlags(), 0x060C);
  const std::uint16_t crc = stored.GenCrc();
  stored.SetGenCrc(0);
  EXPECT_EQ(ComputeGenCrc(stored.Bytes(), GENCRC_CONSTANT), crc);
}

// A profile with a valid file checksum but a record identifier of 0, loaded from the slot
// menu and written with the write button: the next start on that flash keeps the player's
// set-up instead of saying "CONTROLLER DATA NOT VALID - RESETING!".
TEST_F(ProfileScenario, ProfileWithIdentifierZeroWrittenIsAcceptedAtTheNextConnect) {
  ConfigurationRecord record = DefaultRecord();
  record.SetVersionId(0);
  record.lowRecoil[0][1] = 55;
  const std::vector<std::uint8_t> image(record.Bytes().begin(), record.Bytes().end());
  ASSERT_TRUE(WriteBytes(Path("zero-id.profile"), IndependentProfile(image)));

  std::ostringstream first;
  first << "controller plug\nwait-idle 60\nexpect-state 5\n"
        << MenuCommand(14, Path("zero-id.profile")) << "click 945 560\nwait-idle 60\nexpect-state 5\n";
  ASSERT_EQ(Run(first.str(), {"--flash-out", Path("flash.bin")}), 0) << Output();

  std::ostringstream second;
  second << "controller plug flash=" << Path("flash.bin") << "\nwait-idle 60\nexpect-state 5\n"
         << "dump-record " << Path("next.bin") << "\n";
  ASSERT_EQ(Run(second.str()), 0) << Output() << Transcript();
  EXPECT_FALSE(HasMessage("CONTROLLER DATA NOT VALID - RESETING!")) << Transcript();
  const std::vector<std::uint8_t> next = ReadBytes(Path("next.bin"));
  ASSERT_EQ(next.size(), CONFIG_RECORD_SIZE);
  EXPECT_EQ(next[offsetof(ConfigurationRecord, lowRecoil) + 1], 55);
}

}  // namespace
}  // namespace torq
