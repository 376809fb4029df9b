// torqctl end to end: the built binary on a virtual controller kept in a folder, and once
// on the real HID backend of a machine without a controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "config/configuration_record.h"
#include "device/controller_lock.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "sim/virtual_controller.h"
#include "tests/profiles/independent_profile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/stamped_record.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/torqctl/torqctl_fixture.h"

namespace torq {
namespace {

using namespace torqctl_test;
using nlohmann::json;
using testing::ReadBytes;
using testing::WriteBytes;

TEST_F(Torqctl, InfoJsonShowsTheDefaultRecordOfANewVirtualController) {
  const json info = InfoJson();
  ASSERT_FALSE(info.is_discarded());
  EXPECT_TRUE(info["recordValid"].get<bool>());
  EXPECT_EQ(info["schema"], 1);
  EXPECT_EQ(info["firmware"]["reported"]["value"], 0x0233);
  EXPECT_EQ(info["firmware"]["carried"]["text"], "2.33");
  EXPECT_TRUE(info["firmware"]["header"].get<bool>());
  const ConfigurationRecord& defaults = DefaultRecord();
  ASSERT_EQ(info["slots"].size(), 4u);
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const json& entry = info["slots"][static_cast<std::size_t>(slot)];
    EXPECT_EQ(entry["featureCode"], defaults.slots[slot].featureCode) << "slot " << slot;
    EXPECT_EQ(entry["settings"]["mode"], "off") << "slot " << slot;
    EXPECT_EQ(entry["settings"]["colour"], defaults.IconColour(slot)) << "slot " << slot;
  }
  // The new controller's record is the one a write of the defaults leaves.
  const ConfigurationRecord stamped = testing::StampedAsWritten(defaults);
  const std::vector<std::uint8_t> expected(stamped.Bytes().begin(), stamped.Bytes().end());
  EXPECT_EQ(StoredRecord(), expected);
}

TEST_F(Torqctl, RestoredProfileIsWhatTheNextBackupSaves) {
  ASSERT_EQ(RunVirtual("backup a.profile").exitCode, 0);
  const std::vector<std::uint8_t> saved = ReadBytes(dir.File("a.profile"));
  ASSERT_EQ(saved.size(), 1556u);

  // Edited without this program: the third slot fires at step 7, always active, colour 5.
  std::vector<std::uint8_t> record(saved.begin() + 8, saved.end());
  record[offsetof(ConfigurationRecord, rapidFire) + 2 * sizeof(FireRecord)] = 6;
  record[offsetof(ConfigurationRecord, slotMode) + 2] = MODE_ALWAYS_ACTIVE;
  record[offsetof(ConfigurationRecord, iconColour) + 2 * 4] = 5;
  const std::vector<std::uint8_t> edited = testing::IndependentProfile(record);
  ASSERT_TRUE(WriteBytes(dir.File("edited.profile"), edited));

  const RunResult restored = RunVirtual("restore edited.profile --yes");
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  ASSERT_EQ(RunVirtual("backup b.profile").exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.File("b.profile")), edited);

  const json slot = InfoJson()["slots"][2]["settings"];
  EXPECT_EQ(slot["feature"], "rapid-fire");
  EXPECT_EQ(slot["mode"], "always");
  EXPECT_EQ(slot["colour"], 5);
  EXPECT_EQ(slot["rate"], 7);

  // And back to the defaults.
  ASSERT_EQ(RunVirtual("reset --yes").exitCode, 0);
  ASSERT_EQ(RunVirtual("backup c.profile").exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.File("c.profile")), saved);
}

TEST_F(Torqctl, BadProfileIsRefusedWithTheWindowsTextAndLeavesTheFlash) {
  ASSERT_EQ(RunVirtual("backup good.profile").exitCode, 0);
  const std::vector<std::uint8_t> good = ReadBytes(dir.File("good.profile"));
  std::vector<std::uint8_t> shortFile(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> wrongMagic = good;
  wrongMagic[0] = 'b';
  std::vector<std::uint8_t> badChecksum = good;
  badChecksum[100] ^= 0x01;
  const std::vector<std::uint8_t> before = Flash();

  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
           {"short", shortFile}, {"magic", wrongMagic}, {"checksum", badChecksum}}) {
    ASSERT_TRUE(WriteBytes(dir.File(name + ".profile"), bytes));
    const RunResult result = RunVirtual("restore " + name + ".profile --yes");
    EXPECT_EQ(result.exitCode, 1) << name;
    EXPECT_NE(result.err.find("Profile data is not valid!"), std::string::npos) << name << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << name << ": one line";
    EXPECT_EQ(Flash(), before) << name;
  }
}

class TorqctlFirmwareThreaded : public Torqctl, public ::testing::WithParamInterface<bool> {};

TEST_P(TorqctlFirmwareThreaded, UpdateFrom0232EndsAt0233WithTheHeader) {
  std::filesystem::create_directories(dir.path() / "D");
  const std::vector<std::uint8_t> old = OldControllerFlash(GetParam());
  ASSERT_TRUE(WriteBytes(FlashPath(), old));

  const json status = json::parse(RunVirtual("firmware status --json").out, nullptr, false);
  ASSERT_FALSE(status.is_discarded());
  EXPECT_EQ(status["reported"]["value"], GetParam() ? 0x0232 : 0x0100);
  EXPECT_EQ(status["status"], "update-available");

  // Without a terminal and without --yes nothing happens; and no record is written for
  // firmware that would refuse it.
  EXPECT_EQ(RunVirtual("firmware update").exitCode, 2);
  const RunResult reset = RunVirtual("reset --yes");
  EXPECT_EQ(reset.exitCode, 1);
  EXPECT_NE(reset.err.find("run 'torqctl firmware update' first"), std::string::npos) << reset.err;
  EXPECT_EQ(Flash(), old);

  const RunResult update = RunVirtual("firmware update --yes");
  ASSERT_EQ(update.exitCode, 0) << update.err;
  EXPECT_NE(update.out.find("firmware updated to 0x0233"), std::string::npos) << update.out;
  // Plain progress lines with the window's texts.
  for (const char* step : {"Erasing Flash", "Reprogramming firmware...", "Checking data..."})
    EXPECT_NE(update.err.find(step), std::string::npos) << step << " in: " << update.err;

  const std::vector<std::uint8_t> flash = Flash();
  const auto image = FirmwareImage();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin() + FIRMWARE_FLASH_ADDRESS));
  const json info = InfoJson();
  EXPECT_EQ(info["firmware"]["reported"]["value"], 0x0233);
  EXPECT_TRUE(info["firmware"]["header"].get<bool>());
  EXPECT_TRUE(info["recordValid"].get<bool>());

  const RunResult again = RunVirtual("firmware update --yes");
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_NE(again.out.find("needs no update"), std::string::npos) << again.out;
}

INSTANTIATE_TEST_SUITE_P(HeaderOrBootProgram, TorqctlFirmwareThreaded, ::testing::Bool());

TEST_F(Torqctl, SecondProgramOnTheControllerIsRefusedAndToldWhoHoldsIt) {
  ASSERT_EQ(RunVirtual("backup a.profile").exitCode, 0);
  const std::vector<std::uint8_t> before = Flash();
  {
    // The other program, holding the controller through the same lock.
    ::setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
    ControllerLock other;
    ASSERT_EQ(other.Acquire(FlashPath(), "torq-customizer"), LockOutcome::Taken);
    const RunResult refused = RunVirtual("restore a.profile --yes");
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.err.find("torq-customizer (pid " + std::to_string(::getpid()) + ")"), std::string::npos)
        << refused.err;
    EXPECT_EQ(Flash(), before);
  }
  EXPECT_EQ(RunVirtual("restore a.profile --yes").exitCode, 0);
}

TEST_F(Torqctl, ListOnTheRealBusWithoutAControllerShowsNothing) {
  const RunResult list = Run("list");
  EXPECT_EQ(list.exitCode, 3);
  EXPECT_EQ(list.out, "");
  EXPECT_NE(list.err.find("no controller found"), std::string::npos) << list.err;

  const RunResult onVirtual = RunVirtual("list");
  EXPECT_EQ(onVirtual.exitCode, 0);
  EXPECT_NE(onVirtual.out.find("1c1a:0272  firmware 0x0233  openable"), std::string::npos) << onVirtual.out;
}

TEST_F(Torqctl, CombosComeFromTheBuiltInDatabaseAndNameTheActiveOnes) {
  ComboDatabase database;
  ASSERT_EQ(database.LoadComboDatabase(assets::Find("comboDatabase.bin")).status, ComboDatabaseStatus::Loaded);
  const ComboGame& firstGame = database.Games().front();
  const ComboSequence& firstSequence = ComboDatabase::SequencesOf(firstGame).front();

  const json combos = json::parse(Run("combos --json").out, nullptr, false);
  ASSERT_EQ(combos["games"].size(), static_cast<std::size_t>(database.GameCount()));
  EXPECT_EQ(combos["games"][0]["game"], firstGame.title);
  EXPECT_EQ(combos["games"][0]["sequences"][0]["id"], firstSequence.id);

  // A controller whose first slot holds Combo Sequences with that sequence and an id the
  // database does not know.
  ConfigurationRecord record = DefaultRecord();
  record.slots[0].featureCode = FEATURE_CODE_BASE + FEATURE_COMBO_SEQUENCES;
  std::array<std::uint8_t, COMBO_BLOCK_SIZE> block{};
  WriteDirectoryEntry(
      block, 0, {COMBO_BODY_ADDRESS_BASE + COMBO_DIRECTORY_SIZE, 4, static_cast<std::uint16_t>(firstSequence.id)});
  WriteDirectoryEntry(block, 1, {COMBO_BODY_ADDRESS_BASE + COMBO_DIRECTORY_SIZE + 4, 4, 0x7FFF});
  std::filesystem::create_directories(dir.path() / "D");
  ASSERT_TRUE(WriteBytes(FlashPath(), ControllerFlash(0x0233, true, record, block)));

  const json active = InfoJson()["combos"];
  ASSERT_EQ(active.size(), 2u) << active.dump();
  EXPECT_EQ(active[0]["id"], firstSequence.id);
  EXPECT_EQ(active[0]["name"], firstSequence.name);
  EXPECT_EQ(active[0]["game"], firstGame.title);
  EXPECT_EQ(active[1]["id"], 0x7FFF);
  EXPECT_TRUE(active[1]["name"].is_null());
}

TEST_F(Torqctl, UsageErrorsExitWithTwoAndNothingIsCreated) {
  for (const char* arguments : {"", "frobnicate", "backup", "firmware", "restore missing.profile", "reset"}) {
    const RunResult result = RunVirtual(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << arguments << ": " << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "D"));
  EXPECT_EQ(Run("--version").out, "torqctl 1.2\n");
}

}  // namespace
}  // namespace torq
