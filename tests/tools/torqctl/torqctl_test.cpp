// torqctl end to end: the built binary on a virtual controller kept in a folder, and once
// on the real HID backend of a machine without a controller.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "platform/files/own_folder.h"
#include "sim/virtual_controller.h"
#include "tests/support/file_bytes.h"
#include "tests/support/independent_profile.h"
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

// A profile with a valid file checksum but a record identifier of 0: written as it stood,
// the next connect refused the record and reset the set-up. It is written as a record the
// controller takes back; a record with a value it cannot hold is refused and nothing is
// written.
TEST_F(Torqctl, RestoredRecordPassesTheNextConnectsChecks) {
  ASSERT_EQ(RunVirtual("backup a.profile").exitCode, 0);
  const std::vector<std::uint8_t> saved = ReadBytes(dir.File("a.profile"));
  ASSERT_EQ(saved.size(), 1556u);
  std::vector<std::uint8_t> record(saved.begin() + 8, saved.end());
  std::fill_n(record.begin(), 4, std::uint8_t{0});  // versionId
  record[offsetof(ConfigurationRecord, lowRecoil) + 3 * 2] = 42;
  ASSERT_TRUE(WriteBytes(dir.File("zero-id.profile"), testing::IndependentProfile(record)));

  const RunResult restored = RunVirtual("restore zero-id.profile --yes");
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  const json info = InfoJson();
  EXPECT_TRUE(info["recordValid"].get<bool>()) << info.dump();
  EXPECT_EQ(StoredRecord()[offsetof(ConfigurationRecord, lowRecoil) + 3 * 2], 42);

  std::vector<std::uint8_t> unknownFeature(saved.begin() + 8, saved.end());
  unknownFeature[offsetof(ConfigurationRecord, slots) + 2 * 2 + 1] = 215;
  ASSERT_TRUE(WriteBytes(dir.File("unknown.profile"), testing::IndependentProfile(unknownFeature)));
  const std::vector<std::uint8_t> before = Flash();
  const RunResult refused = RunVirtual("restore unknown.profile --yes");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("Profile data is not valid!"), std::string::npos) << refused.err;
  EXPECT_EQ(Flash(), before);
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

// What stands in controller.flash's place may be anything: a folder (which ended torqctl with
// an uncaught exception), a link to /dev/zero (read until memory ran out), a named pipe
// (blocked for good, deaf to SIGINT and SIGTERM). Each is refused at once with one line,
// exit 1, and left as it is.
TEST_F(Torqctl, FlashThatIsNotAFileIsRefusedAtOnce) {
  std::filesystem::create_directories(dir.path() / "D");
  struct Case {
    const char* name;
    void (*plant)(const std::string& path);
  };
  const Case cases[] = {
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"short file", [](const std::string& path) { std::ofstream(path) << "not a flash"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(FlashPath());
    c.plant(FlashPath());
    const RunResult result = RunVirtualWithin(8, "info");
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("controller.flash"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(FlashPath()))) << "left as it is";
  }
}

// Another program holds the virtual controller, and there is no runtime folder to keep a
// note in: the lock on the flash file itself still refuses the second program (it used to
// be skipped, and an `info` read the controller in the middle of a firmware update).
TEST_F(Torqctl, VirtualControllerIsLockedWithoutARuntimeFolder) {
  ASSERT_EQ(RunVirtual("info").exitCode, 0);
  RegularFile held;
  ASSERT_EQ(OpenRegularFile(FlashPath(), FileAccess::ReadWrite, held), FileOutcome::Done);
  ASSERT_EQ(held.TryLock(), FileOutcome::Done);
  const std::string command = "cd '" + dir.path().string() + "' && env -u XDG_RUNTIME_DIR '" + TORQCTL_BINARY +
                              "' --virtual D info >out.txt 2>err.txt </dev/null";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 5) << ReadText(dir.File("err.txt"));
  EXPECT_NE(ReadText(dir.File("err.txt")).find("in use by another program"), std::string::npos)
      << ReadText(dir.File("err.txt"));
}

// Runs torqctl in the test's folder with standard error on a pipe; once a line containing
// `trigger` has come, sends it `signal`. The exit status and everything it wrote there.
RunResult RunAndSignalOnLine(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                             const std::string& trigger, int signal) {
  RunResult result;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TORQCTL_BINARY));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(TORQCTL_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  bool signalled = false;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    result.err.append(buffer, static_cast<std::size_t>(got));
    if (!signalled && result.err.find(trigger) != std::string::npos) {
      ::kill(child, signal);
      signalled = true;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// SIGTERM in the middle of a firmware update is reported as SIGTERM, not as Ctrl-C.
TEST_F(Torqctl, SigtermIsCalledByItsName) {
  std::filesystem::create_directories(dir.path() / "D");
  bool seen = false;
  // The update is quick on the virtual controller; the signal may come after it ended.
  for (int attempt = 0; attempt < 8 && !seen; ++attempt) {
    ASSERT_TRUE(WriteBytes(FlashPath(), OldControllerFlash(true)));
    const RunResult result = RunAndSignalOnLine(dir.path(), {"--virtual", "D", "firmware", "update", "--yes"},
                                                "Initialising Firmware Upgrade", SIGTERM);
    if (result.exitCode == 0) continue;
    seen = true;
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("interrupted by SIGTERM"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Ctrl-C"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(seen) << "the signal never came before the update ended";
}

// A profile that is missing or a folder is a failure (exit 1, the window's read error),
// not a usage error; nothing is opened or created for it.
TEST_F(Torqctl, MissingOrFolderProfileFailsWithTheReadError) {
  std::filesystem::create_directories(dir.path() / "folder.profile");
  for (const char* file : {"missing.profile", "folder.profile"}) {
    SCOPED_TRACE(file);
    const RunResult result = RunVirtual(std::string("restore ") + file + " --yes");
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("READ ERROR"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "D"));
}

// A file name reaches the terminal in torqctl's lines: escape, bell and line feed in it are
// masked, so one line stays one line and no sequence reaches the terminal.
TEST_F(Torqctl, FileNamesAreMaskedOnTheTerminal) {
  const std::string name =
      "evil\x1b]0;owned\x07\nline\xc2\x9b"
      "31m.profile";
  auto clean = [](const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        ++lines;
        continue;
      }
      if (c < 0x20 || c == 0x7F) return false;
      if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
    }
    return lines == 1;
  };
  const RunResult saved = RunVirtual("backup '" + name + "'");
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_TRUE(clean(saved.out)) << saved.out;
  const RunResult restored = RunVirtual("restore 'missing-" + name + "' --yes");
  EXPECT_EQ(restored.exitCode, 1);
  EXPECT_TRUE(clean(restored.err)) << restored.err;
  std::ofstream(dir.File("bad-" + name)) << "not a profile";
  const RunResult refused = RunVirtual("restore 'bad-" + name + "' --yes");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(clean(refused.err)) << refused.err;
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
  for (const char* arguments : {"", "frobnicate", "backup", "firmware", "reset"}) {
    const RunResult result = RunVirtual(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << arguments << ": " << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "D"));
  EXPECT_EQ(Run("--version").out, "torqctl 1.2\n");
}

}  // namespace
}  // namespace torq
