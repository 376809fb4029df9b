// The window's profile commands (load and save through the file chooser), the feature and
// whole-configuration resets, and the write button.
#include "app/profile_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/program_services.h"
#include "profiles/profile_file.h"
#include "profiles/profile_storage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_jobs.h"
#include "tests/support/program_fixture.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

namespace fs = std::filesystem;
using testing::FinishFileJobs;
using testing::ProgramFixture;
using testing::ReadBytes;

class Profiles : public ProgramFixture {
 protected:
  Profiles() { program->live.record = DefaultRecord(); }

  // Resets the three kinds of change marks (whole configuration, per slot, unsaved), so that a
  // mark found afterwards was set by the command under test.
  void ClearFlags() {
    program->live.configDirty = false;
    for (auto& dirty : program->live.slotDirty) dirty = false;
    program->live.unsavedChanges = false;
  }

  testing::TempDir folder{"torq-profile-commands"};
  // Must stay below folder: members are initialised in order of declaration, and this one reads
  // folder's path.
  const fs::path directory_ = folder.path();
};

TEST_F(Profiles, LoadCommandUsesTheProfileDialogAndAlwaysMarksUnsaved) {
  ClearFlags();
  dialogs.QueueFile(std::nullopt);  // cancelled
  program->profileCommands.Load();
  // Even a cancelled chooser marks unsaved changes, but it leaves the whole-configuration mark
  // alone.
  EXPECT_TRUE(program->live.unsavedChanges);
  EXPECT_FALSE(program->live.configDirty);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  // Kept in a named vector so that the reference into it stays valid for the checks below.
  const std::vector<DialogCall> calls = dialogs.Calls();
  const DialogCall& call = calls[0];
  EXPECT_EQ(call.fileKind, FileDialogKind::Open);
  EXPECT_EQ(call.filter, "Controller Profiles|*.profile||");
  EXPECT_EQ(call.defaultExtension, "profile");

  // The file is read on the file worker: the refusal, and the changed flag, come with the
  // frame that takes the read's end, not before.
  ClearFlags();
  dialogs.QueueFile((directory_ / "missing.profile").string());
  program->profileCommands.Load();
  EXPECT_TRUE(program->fileJobs.Busy());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(program->live.unsavedChanges);
  // Runs the job to its end; the box, the log line and the changed flag appear only now, and a
  // failed read sets the flag just as a cancelled chooser does.
  FinishFileJobs(program->fileJobs);
  EXPECT_FALSE(program->fileJobs.Busy());
  EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileReadError});
  EXPECT_TRUE(Logged("LOAD COMPLETE PROFILE\n \nREAD ERROR"));
  EXPECT_TRUE(program->live.unsavedChanges);
}

TEST_F(Profiles, SaveCommandWritesWhereTheDialogSays) {
  dialogs.QueueFile(std::nullopt);
  program->profileCommands.Save();
  // A cancelled save starts no job, so there is nothing to wait for before looking into the
  // folder.
  EXPECT_FALSE(program->fileJobs.Busy());
  EXPECT_TRUE(fs::is_empty(directory_));
  const fs::path path = directory_ / "chosen.profile";
  dialogs.QueueFile(path.string());
  program->profileCommands.Save();
  FinishFileJobs(program->fileJobs);
  EXPECT_EQ(dialogs.Calls().back().fileKind, FileDialogKind::Save);
  EXPECT_EQ(dialogs.Calls().back().filter, kProfileFilter);
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  // Stops here on a short or unwritten file, because the checks below read fixed offsets without
  // testing the length.
  ASSERT_EQ(bytes.size(), PROFILE_FILE_SIZE);
  EXPECT_EQ(std::memcmp(bytes.data(), "BTCP", 4), 0);
  EXPECT_EQ(bytes[6], 'E');
  EXPECT_EQ(bytes[7], 'E');
}

class FeatureReset : public ProgramFixture {
 protected:
  void SetUp() override { program->live.record = DefaultRecord(); }
};

TEST_F(FeatureReset, ComboSequencesEmptiesTheActiveList) {
  AssignFeature(program->live, 1, FEATURE_COMBO_SEQUENCES);
  // Static because the active list holds pointers to the bodies, not copies. Two entries of 27
  // bytes make the 54 in checkedBytes.
  static const std::uint8_t body[27] = {1};
  ActiveCombos& active = program->combos.active;
  active.count = 2;
  active.ids = {0x0701, 0x0E05};
  active.lengths = {27, 27};
  active.bodies = {body, body};
  active.names = {"One", "Two"};
  program->combos.checkedCount = 2;
  program->combos.checkedBytes = 54;
  // A filler other than 0, so that the zeros found later come from the reset.
  std::memset(program->live.record.comboReserved, 0xAB, sizeof program->live.record.comboReserved);
  program->live.unsavedChanges = false;

  // The argument is a slot; what gets reset depends on the feature that slot holds, here the
  // combos assigned above.
  program->profileCommands.ResetFeature(1);
  EXPECT_EQ(program->combos.active.count, 0);
  EXPECT_EQ(program->combos.active.ids[0], 0u);
  // The second entry is checked too: the reset has to empty the entries themselves, not just set
  // the count to 0.
  EXPECT_EQ(program->combos.active.bodies[1], nullptr);
  EXPECT_EQ(program->combos.active.names[0], nullptr);
  EXPECT_EQ(program->combos.checkedCount, 0);
  EXPECT_EQ(program->combos.checkedBytes, 0);
  for (std::uint8_t byte : program->live.record.comboReserved) ASSERT_EQ(byte, 0);
  EXPECT_TRUE(program->live.unsavedChanges);

  // The next full update writes a block with an empty directory.
  program->combos.block.fill(0x77);
  // The block was filled with 0x77, so the zeros in its directory are written by this call from
  // the empty list.
  BuildComboBlock(program->combos);
  for (std::size_t i = 0; i < COMBO_DIRECTORY_SIZE; ++i) ASSERT_EQ(program->combos.block[i], 0);
}

TEST_F(FeatureReset, AutoFireResetsEverySlotsRecord) {
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    program->live.record.autoFire[slot] = FireRecord{7, 2, 2, 0, {0x00, 0x10}};
  program->live.record.rapidFire[0] = FireRecord{1, 17, 17, 0, {1, 0}};
  program->live.record.fireRates[0][0] = 99;
  program->live.record.fireRates[2][0] = 98;
  AssignFeature(program->live, 0, FEATURE_AUTO_FIRE);
  program->profileCommands.ResetFeature(0);
  // The call named slot 0 alone, yet the auto-fire records of every slot go back to the default.
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    EXPECT_EQ(std::memcmp(&program->live.record.autoFire[slot], &DefaultRecord().autoFire[slot], 6), 0) << slot;
  EXPECT_EQ(program->live.record.fireRates[0][0], 25);
  EXPECT_EQ(program->live.record.fireRates[2][0], 98);  // only the first two pairs
  // The rapid-fire record belongs to another feature and keeps its value.
  EXPECT_EQ(program->live.record.rapidFire[0].rateIndex, 1);
}

TEST_F(FeatureReset, CustomImageDiscardsThePicture) {
  int discardCount = 0;
  // The service only counts here, which shows how often the command asks for the picture to be
  // dropped.
  program->services.discardImage = [&discardCount] { ++discardCount; };
  AssignFeature(program->live, 2, FEATURE_CUSTOM_IMAGE);
  program->live.record.SetSizeFlags(0x360C);
  program->profileCommands.ResetFeature(0);  // Sniper Mode: the picture stays
  EXPECT_EQ(discardCount, 0);
  program->profileCommands.ResetFeature(2);
  EXPECT_EQ(discardCount, 1);
  // The reset clears the 0x3000 bits and keeps the others: 0x360C becomes 0x060C.
  EXPECT_EQ(program->live.record.SizeFlags(), 0x060C);
}

class ResetAndWriteCommands : public ProgramFixture {};

TEST_F(ResetAndWriteCommands, ResetToDefaultsAsksFirst) {
  program->live.record.lowRecoil[0][0] = 5;
  dialogs.QueueAnswer(MessageAnswer::No);
  program->profileCommands.ResetToDefaults();
  EXPECT_EQ(program->live.record.lowRecoil[0][0], 5);
  EXPECT_FALSE(program->live.unsavedChanges);
  // Asserted before Calls()[0] is read: exactly one box must have appeared.
  ASSERT_EQ(Boxes(), std::vector<std::string>{kResetAllQuestion});
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Question);
  EXPECT_EQ(dialogs.Calls()[0].buttons, MessageButtons::YesNo);

  program->combos.active.count = 3;
  dialogs.QueueAnswer(MessageAnswer::Yes);
  program->profileCommands.ResetToDefaults();
  EXPECT_EQ(std::memcmp(&program->live.record, &DefaultRecord(), CONFIG_RECORD_SIZE), 0);
  EXPECT_TRUE(program->live.configDirty);
  EXPECT_TRUE(program->live.unsavedChanges);
  for (auto& dirty : program->live.slotDirty) EXPECT_TRUE(dirty);
  EXPECT_EQ(program->combos.active.count, 3);  // the combo selection is not part of it
}

TEST_F(ResetAndWriteCommands, WriteTakesTheFullOrTheRecordOnlyPath) {
  program->shell.appState = STATE_WORKING;
  // With no unsaved changes the command neither moves the state nor requests a write.
  program->profileCommands.WritePendingChanges();  // nothing pending
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
  EXPECT_FALSE(program->shell.syncWriteRequested);

  program->live.unsavedChanges = true;
  program->live.configDirty = true;
  program->profileCommands.WritePendingChanges();
  EXPECT_EQ(program->shell.appState, STATE_FLASH_WRITE_START);
  EXPECT_EQ(program->shell.savedState, STATE_WORKING);
  EXPECT_FALSE(program->shell.syncWriteRequested);
  // Cleared when the write is requested, before any of it has run, so a repeated call would find
  // nothing pending.
  EXPECT_FALSE(program->live.unsavedChanges);

  program->shell.appState = STATE_WORKING;
  // Set to another state first, so that finding STATE_WORKING below proves the command stored it.
  program->shell.savedState = STATE_WAITING;
  program->live.unsavedChanges = true;
  // Without configDirty the record-only path is taken: STATE_WRITING_FLASH plus the sync request,
  // where the full path entered STATE_FLASH_WRITE_START and made no request.
  program->live.configDirty = false;
  program->profileCommands.WritePendingChanges();
  EXPECT_EQ(program->shell.appState, STATE_WRITING_FLASH);
  EXPECT_EQ(program->shell.savedState, STATE_WORKING);
  EXPECT_TRUE(program->shell.syncWriteRequested);
  EXPECT_FALSE(program->live.unsavedChanges);
}

}  // namespace
}  // namespace torq
