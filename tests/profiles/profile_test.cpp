// Profile files: loading, saving, and what a file must hold to be taken.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "profiles/profile_file.h"
#include "profiles/profile_storage.h"
#include "status/reporter.h"
#include "tests/support/file_bytes.h"
#include "tests/support/independent_profile.h"
#include "tests/support/log_lines.h"
#include "tests/support/message_boxes.h"
#include "tests/support/stamped_record.h"

namespace torq {
namespace {

namespace fs = std::filesystem;
using testing::IndependentProfile;
using testing::ReadBytes;
using testing::WriteBytes;

// A record image in which every byte is different from its neighbours and from the
// default, with the firmware version given. The fields the connect checks (identifier,
// size) and those whose values the record limits (features, modes, rate indices, scales,
// rumble strengths, swap switches) hold values the tool could write itself; every other
// byte keeps the pattern.
std::vector<std::uint8_t> PatternImage(std::uint16_t firmwareVersion) {
  // The size is the record's own 1548 bytes, so the two memcpy calls below cover the image
  // exactly, in and out of the record.
  std::vector<std::uint8_t> image(1548);
  // Byte i holds i * 7 + 3 cut to eight bits: 3, 10, 17 and so on. As 7 is odd, the values repeat
  // only after 256 bytes, so a shifted or swapped field shows up in a comparison.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ConfigurationRecord record{};
  std::memcpy(&record, image.data(), image.size());
  record.SetVersionId(RECORD_VERSION_ID);
  // The size shares its 16 bits with flags: the top four bits keep the pattern, the lower twelve
  // take the record size.
  record.SetSizeFlags(static_cast<std::uint16_t>((record.SizeFlags() & 0xF000) | RECORD_SIZE_VALUE));
  record.SetFirmwareVersion(firmwareVersion);
  // Four different features, because a record with Custom Image or Combo Sequences in two slots is
  // refused on load.
  const int features[SLOT_COUNT] = {FEATURE_SNIPER_MODE, FEATURE_BUTTON_REMAPPING, FEATURE_CUSTOM_IMAGE,
                                    FEATURE_AUTO_FIRE};
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    record.slots[slot].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + features[slot]);
    // The mode sits in the low three bits. Slots 0 to 3 get modes 1 to 4, below the refused 6 and
    // 7, and the upper five bits keep the pattern to show that a load carries them.
    record.slotMode[slot] = static_cast<std::uint8_t>((record.slotMode[slot] & 0xF8) | (slot + 1));
    record.rapidFire[slot].rateIndex = static_cast<std::uint8_t>(slot);
    // Counts down from 7 to 4 while Rapid Fire counts up from 0 to 3, so mixing up the two tables
    // would be noticed. 7 is still accepted, 8 is not.
    record.autoFire[slot].rateIndex = static_cast<std::uint8_t>(7 - slot);
    // Every scale is different: slot 3, axis 5 gives (3 * 6 + 5) * 8 = 184, under the refused 201.
    for (int axis = 0; axis < 6; ++axis)
      record.stickScale[slot][axis] = static_cast<std::uint8_t>((slot * 6 + axis) * 8);
    // The largest strength is (3 * 2 + 1) * 13 = 91, under the refused 101.
    for (int side = 0; side < 2; ++side)
      record.lowRecoil[slot][side] = static_cast<std::uint8_t>((slot * 2 + side) * 13);
    for (int swap = 0; swap < 3; ++swap) record.leftHanded[slot][swap] = static_cast<std::uint8_t>((slot + swap) & 1);
  }
  std::memcpy(image.data(), &record, image.size());
  return image;
}

// Copies the record into a vector, so that a test can compare it with an image by value and gtest
// can print both when they differ.
std::vector<std::uint8_t> BytesOf(const ConfigurationRecord& record) {
  const auto bytes = record.Bytes();
  return {bytes.begin(), bytes.end()};
}

// While it lives, file permissions bind this thread even when it runs as root: the
// capabilities that override them are taken out of the thread's effective set (they stay
// permitted and come back at the end). For any other user it changes nothing.
class PermissionsBind {
 public:
  PermissionsBind() {
    // The header's pid of 0 means the calling thread. If the sets cannot be read, changed_ stays
    // false and the destructor leaves the thread as it is.
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    // Version 3 of the interface splits the 64 capabilities over two 32-bit words, hence the
    // arrays of two. The three capabilities taken out here all have numbers below 32, so only word
    // 0 changes.
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    // The permitted set is passed back unchanged, which is what lets the destructor raise the
    // effective bits again.
    changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  // Also runs when a test leaves early through GTEST_SKIP or a failed ASSERT, since both return
  // from the test body. It therefore comes before TearDown, which then has the full capabilities
  // back.
  ~PermissionsBind() {
    if (changed_) (void)::syscall(SYS_capset, &header_, saved_);
  }
  // A copy would restore the saved sets a second time, at the end of its own life.
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

  // True when a new file really cannot be made in directory, which the tests then rely on.
  static bool CannotCreateIn(const fs::path& directory) {
    const fs::path probe = directory / "probe";
    // O_EXCL makes the call succeed only by creating the entry, which is the right that the
    // directory's permissions govern. A probe that does get created is removed again, so tests
    // that count entries are not disturbed.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

class Profiles : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("torq-profiles-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    live.record = DefaultRecord();
  }
  void TearDown() override {
    fs::permissions(directory_, fs::perms::owner_all);
    fs::remove_all(directory_);
  }
  void ClearFlags() {
    live.configDirty = false;
    for (auto& dirty : live.slotDirty) dirty = false;
    live.unsavedChanges = false;
  }

  // The texts of the message boxes shown so far.
  [[nodiscard]] std::vector<std::string> Boxes() const { return testing::MessageBoxTexts(dialogs); }
  [[nodiscard]] std::vector<std::string> Log() const { return log.Lines(); }
  [[nodiscard]] bool Logged(const std::string& line) const { return log.Contains(line); }
  void ClearLog() { log.Clear(); }

  fs::path directory_;
  testing::LogLines log;
  ScriptedDialogs dialogs;
  Reporter reporter{&log, &dialogs};
  LiveConfiguration live;
};

TEST_F(Profiles, IndependentlyBuiltProfileLoadsAndSavesBackIdentically) {
  const std::vector<std::uint8_t> file = IndependentProfile(PatternImage(0x0233));
  const fs::path path = directory_ / "built.profile";
  ASSERT_TRUE(WriteBytes(path, file));
  ClearFlags();

  ASSERT_TRUE(LoadProfileFrom(path.string(), live, reporter));
  EXPECT_EQ(BytesOf(live.record), PatternImage(0x0233));
  EXPECT_TRUE(live.configDirty);
  EXPECT_TRUE(live.unsavedChanges);
  for (auto& dirty : live.slotDirty) EXPECT_TRUE(dirty);
  EXPECT_TRUE(Boxes().empty());

  const fs::path saved = directory_ / "saved.profile";
  ASSERT_TRUE(SaveProfileTo(saved.string(), live.record, reporter));
  EXPECT_EQ(ReadBytes(saved), file);
}

TEST_F(Profiles, LoadTakesTheCarriedFirmwareVersion) {
  const fs::path path = directory_ / "old.profile";
  ASSERT_TRUE(WriteBytes(path, IndependentProfile(PatternImage(0x0232))));
  ASSERT_TRUE(LoadProfileFrom(path.string(), live, reporter));
  std::vector<std::uint8_t> expected = PatternImage(0x0233);
  EXPECT_EQ(BytesOf(live.record), expected);
  EXPECT_EQ(live.record.FirmwareVersion(), 0x0233);
}

TEST_F(Profiles, SaveThenLoadKeepsTheImage) {
  ConfigurationRecord& record = live.record;
  record.SetFirmwareVersion(0x0232);
  record.SetGenCrc(0x1234);  // carried as it stands
  record.lowRecoil[2][1] = 42;
  const ConfigurationRecord saved = record;
  const fs::path path = directory_ / "mine.profile";
  ASSERT_TRUE(SaveProfileTo(path.string(), live.record, reporter));
  EXPECT_EQ(ReadBytes(path).size(), PROFILE_FILE_SIZE);
  live.record = DefaultRecord();
  ASSERT_TRUE(LoadProfileFrom(path.string(), live, reporter));
  ConfigurationRecord expected = saved;
  expected.SetFirmwareVersion(0x0233);
  EXPECT_EQ(std::memcmp(&expected, &live.record, CONFIG_RECORD_SIZE), 0);
  EXPECT_EQ(live.record.GenCrc(), 0x1234);
}

TEST_F(Profiles, InvalidFilesAreRefusedAndChangeNothing) {
  const std::vector<std::uint8_t> good = IndependentProfile(PatternImage(0x0233));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  std::vector<Case> cases;
  cases.push_back({"1555 bytes", {good.begin(), good.end() - 1}});
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"1557 bytes", longer});
  cases.push_back({"empty", {}});
  std::vector<std::uint8_t> lower = good;
  lower[0] = 'b';
  cases.push_back({"magic in lower case", lower});
  std::vector<std::uint8_t> lastLetter = good;
  lastLetter[3] = 'p';
  cases.push_back({"last magic letter in lower case", lastLetter});
  std::vector<std::uint8_t> lastByte = good;
  lastByte.back() = static_cast<std::uint8_t>(lastByte.back() + 1);
  cases.push_back({"last image byte changed", lastByte});
  std::vector<std::uint8_t> checksum = good;
  checksum[4] ^= 0x01;
  cases.push_back({"checksum high byte changed", checksum});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.ClearCalls();
    ClearLog();
    live.record = DefaultRecord();
    ClearFlags();
    const fs::path path = directory_ / "bad.profile";
    ASSERT_TRUE(WriteBytes(path, c.file));
    EXPECT_FALSE(LoadProfileFrom(path.string(), live, reporter));
    EXPECT_EQ(std::memcmp(&live.record, &DefaultRecord(), CONFIG_RECORD_SIZE), 0);
    EXPECT_FALSE(live.configDirty);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileNotValid});
    EXPECT_EQ(dialogs.Calls().back().icon, MessageIcon::Error);
    EXPECT_EQ(dialogs.Calls().back().caption, "Torq Customizer");
    EXPECT_TRUE(Logged(kProfileNotValid));
  }
}

// A pipe nobody writes to would block the program for good, and a device may never end:
// only plain files are read, and anything else gives the read error at once.
TEST_F(Profiles, LoadRefusesWhatIsNotAPlainFileWithoutBlocking) {
  const fs::path fifo = directory_ / "pipe.profile";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path linkToFifo = directory_ / "link.profile";
  fs::create_symlink(fifo.filename(), linkToFifo);
  const fs::path folder = directory_ / "folder.profile";
  fs::create_directory(folder);

  for (const fs::path& path : {fifo, linkToFifo, folder, fs::path("/dev/zero")}) {
    SCOPED_TRACE(path.string());
    dialogs.ClearCalls();
    ClearLog();
    live.record = DefaultRecord();
    ClearFlags();
    EXPECT_FALSE(LoadProfileFrom(path.string(), live, reporter));
    EXPECT_EQ(std::memcmp(&live.record, &DefaultRecord(), CONFIG_RECORD_SIZE), 0);
    EXPECT_FALSE(live.configDirty);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileReadError});
    EXPECT_TRUE(Logged("LOAD COMPLETE PROFILE\n \nREAD ERROR"));
  }
}

TEST_F(Profiles, AcceptedDespiteOddFields) {
  struct Case {
    const char* name;
    std::size_t imageOffset;  // a record byte spoiled before the checksum is computed
    std::size_t fileOffset;   // a header byte spoiled afterwards
    std::uint8_t value;
  };
  // Neither the "EE" bytes nor the record's own identifier or checksum are looked at.
  const Case cases[] = {
      {"byte 6 not E", 0, 6, 'x'},
      {"byte 7 not E", 0, 7, 0},
      {"wrong versionId", 0, 0, 0},
      {"wrong genCrc", 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> image = PatternImage(0x0233);
    if (c.fileOffset == 0) image[c.imageOffset] ^= 0x5A;
    std::vector<std::uint8_t> file = IndependentProfile(image);
    if (c.fileOffset != 0) file[c.fileOffset] = c.value;
    const fs::path path = directory_ / "odd.profile";
    ASSERT_TRUE(WriteBytes(path, file));
    EXPECT_TRUE(LoadProfileFrom(path.string(), live, reporter));
    // The identifier is set as the firmware version is, so that the controller accepts the
    // record once it is written; the checksum is stamped by the write.
    std::vector<std::uint8_t> expected = image;
    const std::vector<std::uint8_t> pattern = PatternImage(0x0233);
    std::copy_n(pattern.begin(), 4, expected.begin());
    EXPECT_EQ(BytesOf(live.record), expected);
  }
}

// A profile with a valid file checksum but a record identifier of 0 and no size: loaded, it
// becomes a record that the connect after its write accepts (the set-up is not reset).
TEST_F(Profiles, RecordIdentifierAndSizeAreSetSoThatTheNextConnectAcceptsTheRecord) {
  ConfigurationRecord odd = DefaultRecord();
  odd.SetVersionId(0);
  odd.SetSizeFlags(static_cast<std::uint16_t>(SIZE_FLAG_CUSTOM_IMAGE_PRESENT));
  odd.lowRecoil[1][0] = 37;
  const fs::path path = directory_ / "zero-id.profile";
  ASSERT_TRUE(WriteBytes(path, IndependentProfile(BytesOf(odd))));
  ASSERT_TRUE(LoadProfileFrom(path.string(), live, reporter));

  ConfigurationRecord written = testing::StampedAsWritten(live.record);
  EXPECT_TRUE(ValidateRecord(written, REQUIRED_FIRMWARE_VERSION, reporter));
  EXPECT_EQ(live.record.VersionId(), RECORD_VERSION_ID);
  EXPECT_EQ(live.record.SizeFlags(), RECORD_SIZE_VALUE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT);
  EXPECT_EQ(live.record.lowRecoil[1][0], 37);
}

// Values the record cannot hold are refused with the load's own error, and nothing changes:
// the controller would be given a set-up it cannot run.
TEST_F(Profiles, ValuesOutsideWhatTheRecordMayHoldAreRefused) {
  struct Case {
    const char* name;
    void (*spoil)(ConfigurationRecord& record);
  };
  const Case cases[] = {
      {"feature code 199", [](ConfigurationRecord& r) { r.slots[0].featureCode = 199; }},
      {"feature code 210", [](ConfigurationRecord& r) { r.slots[3].featureCode = 210; }},
      {"Custom Image in two slots",
       [](ConfigurationRecord& r) {
         r.slots[1].featureCode = FEATURE_CODE_BASE + FEATURE_CUSTOM_IMAGE;
         r.slots[2].featureCode = FEATURE_CODE_BASE + FEATURE_CUSTOM_IMAGE;
       }},
      {"Combo Sequences in two slots",
       [](ConfigurationRecord& r) {
         r.slots[0].featureCode = FEATURE_CODE_BASE + FEATURE_COMBO_SEQUENCES;
         r.slots[3].featureCode = FEATURE_CODE_BASE + FEATURE_COMBO_SEQUENCES;
       }},
      {"Rapid Fire rate index 8", [](ConfigurationRecord& r) { r.rapidFire[2].rateIndex = 8; }},
      {"Auto Fire rate index 255", [](ConfigurationRecord& r) { r.autoFire[0].rateIndex = 255; }},
      {"stick scale 201", [](ConfigurationRecord& r) { r.stickScale[1][5] = 201; }},
      {"rumble 101", [](ConfigurationRecord& r) { r.lowRecoil[0][1] = 101; }},
      {"swap switch 2", [](ConfigurationRecord& r) { r.leftHanded[2][0] = 2; }},
      {"mode 6", [](ConfigurationRecord& r) { r.slotMode[1] = 0x16; }},
      {"mode 7", [](ConfigurationRecord& r) { r.slotMode[2] = 0x17; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigurationRecord bad = DefaultRecord();
    c.spoil(bad);
    const fs::path path = directory_ / "bad-values.profile";
    ASSERT_TRUE(WriteBytes(path, IndependentProfile(BytesOf(bad))));
    dialogs.ClearCalls();
    ClearLog();
    live.record = DefaultRecord();
    live.record.lowRecoil[3][0] = 12;
    const ConfigurationRecord before = live.record;
    ClearFlags();
    EXPECT_FALSE(LoadProfileFrom(path.string(), live, reporter));
    EXPECT_EQ(BytesOf(live.record), BytesOf(before));
    EXPECT_FALSE(live.configDirty);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileNotValid});
    EXPECT_TRUE(Logged(kProfileNotValid));
  }
}

// A save that cannot complete must leave the profile that was there before untouched and
// say so, instead of leaving a truncated file reported as saved.
TEST_F(Profiles, FailedSaveKeepsTheOldFile) {
  const fs::path path = directory_ / "keep.profile";
  const std::vector<std::uint8_t> old = IndependentProfile(PatternImage(0x0233));
  ASSERT_TRUE(WriteBytes(path, old));

  // A disk that fills up part of the way through: the file size limit stops the write.
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit small = previous;
  small.rlim_cur = 1000;
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = SaveProfileTo(path.string(), live.record, reporter).Ok();
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileSaveError});
  EXPECT_TRUE(Logged("SAVE COMPLETE PROFILE\n \nWRITE ERROR"));
  // Nothing but the old profile is left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
}

TEST_F(Profiles, SaveIntoMissingDirectoryFails) {
  EXPECT_FALSE(SaveProfileTo((directory_ / "no-such-dir" / "x.profile").string(), live.record, reporter));
  EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileSaveError});
}

TEST_F(Profiles, SaveIntoUnwritableDirectoryKeepsTheOldFile) {
  const fs::path path = directory_ / "keep.profile";
  const std::vector<std::uint8_t> old(PROFILE_FILE_SIZE, 0x5A);
  ASSERT_TRUE(WriteBytes(path, old));
  fs::permissions(directory_, fs::perms::owner_read | fs::perms::owner_exec);
  PermissionsBind bind;
  if (!PermissionsBind::CannotCreateIn(directory_)) GTEST_SKIP() << "the directory cannot be made unwritable here";
  EXPECT_FALSE(SaveProfileTo(path.string(), live.record, reporter));
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileSaveError});
  EXPECT_TRUE(Logged(kProfileSaveError));
}

// A profile that could not be opened for writing is not replaced behind the player's back.
TEST_F(Profiles, SaveKeepsAReadOnlyProfile) {
  const fs::path path = directory_ / "locked.profile";
  const std::vector<std::uint8_t> old(PROFILE_FILE_SIZE, 0x5A);
  ASSERT_TRUE(WriteBytes(path, old));
  ::chmod(path.c_str(), 0444);
  PermissionsBind bind;
  EXPECT_FALSE(SaveProfileTo(path.string(), live.record, reporter));
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileSaveError});
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
}

TEST_F(Profiles, SaveThroughALinkReplacesTheFileItNames) {
  const fs::path target = directory_ / "real.profile";
  const fs::path link = directory_ / "link.profile";
  ASSERT_TRUE(WriteBytes(target, std::vector<std::uint8_t>(PROFILE_FILE_SIZE, 0x5A)));
  fs::create_symlink(target.filename(), link);
  ASSERT_TRUE(SaveProfileTo(link.string(), live.record, reporter));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), IndependentProfile(BytesOf(live.record)));
}

// A link whose file is not there yet: saving creates that file, as writing through the link
// would, and the link stays a link.
TEST_F(Profiles, SaveThroughADanglingLinkCreatesTheFileItNames) {
  fs::create_directory(directory_ / "kept");
  const fs::path target = directory_ / "kept" / "new.profile";
  const fs::path link = directory_ / "link.profile";
  const fs::path chained = directory_ / "chained.profile";
  fs::create_symlink("kept/new.profile", link);
  fs::create_symlink(link.filename(), chained);
  ASSERT_TRUE(SaveProfileTo(chained.string(), live.record, reporter));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(chained));
  EXPECT_EQ(ReadBytes(target), IndependentProfile(BytesOf(live.record)));
}

TEST_F(Profiles, SaveRefusesALoopOfLinks) {
  const fs::path first = directory_ / "a.profile";
  const fs::path second = directory_ / "b.profile";
  fs::create_symlink(second.filename(), first);
  fs::create_symlink(first.filename(), second);
  EXPECT_FALSE(SaveProfileTo(first.string(), live.record, reporter));
  EXPECT_TRUE(fs::is_symlink(first));
  EXPECT_TRUE(fs::is_symlink(second));
  EXPECT_EQ(Boxes(), std::vector<std::string>{kProfileSaveError});
}

TEST_F(Profiles, SaveReplacesAnExistingProfile) {
  const fs::path path = directory_ / "replace.profile";
  ASSERT_TRUE(WriteBytes(path, std::vector<std::uint8_t>(3000, 0x11)));
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(SaveProfileTo(path.string(), live.record, reporter));
  EXPECT_EQ(ReadBytes(path), IndependentProfile(BytesOf(live.record)));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Profiles, SaveKeepsTheOwnerOfTheProfileItReplaces) {
  const fs::path path = directory_ / "theirs.profile";
  ASSERT_TRUE(WriteBytes(path, std::vector<std::uint8_t>(PROFILE_FILE_SIZE, 0x11)));
  const uid_t otherUser = 65534;
  if (::geteuid() != 0 || ::chown(path.c_str(), otherUser, otherUser) != 0) {
    GTEST_SKIP() << "only root can give the file to another owner";
  }
  ASSERT_TRUE(SaveProfileTo(path.string(), live.record, reporter));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, otherUser);
  EXPECT_EQ(after.st_gid, static_cast<gid_t>(otherUser));
  EXPECT_EQ(ReadBytes(path), IndependentProfile(BytesOf(live.record)));
}

}  // namespace
}  // namespace torq
