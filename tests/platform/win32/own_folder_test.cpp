// The Windows backend of the program's own folders: regular files only, names without a
// folder or a stream in them, locks that leave the holder's note readable, and a folder
// that is no folder refused.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/instance_lock.h"
#include "platform/files/own_folder.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

// The span does not own its bytes. Bytes("x") points into a temporary string that lives until the
// end of the full expression, so pass it straight to a call; a stored span would dangle.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Win32OwnFolder, ReplaceReadRemoveAndNothingLeftBehind) {
  testing::TempDir dir;
  // Neither state nor deep exists yet, so CreatePrivate has to make both levels.
  const OwnFolder folder = OwnFolder::Open(dir.File("state\\deep"), OwnFolder::SetUp::CreatePrivate);
  ASSERT_TRUE(folder.IsOpen()) << folder.Problem();
  EXPECT_EQ(folder.Look("a"), FileOutcome::Missing);
  EXPECT_EQ(folder.Replace("a", Bytes("first, longer")), FileOutcome::Done);
  // The second content is shorter on purpose: written over the first without truncation, it would
  // read back as "second longer".
  EXPECT_EQ(folder.Replace("a", Bytes("second")), FileOutcome::Done);
  std::vector<std::uint8_t> read;
  EXPECT_EQ(folder.Read("a", 100, read), FileOutcome::Done);
  EXPECT_EQ(std::string(read.begin(), read.end()), "second");
  // Six bytes do not fit a limit of 5. Read refuses rather than cutting the content, and empties
  // the buffer, which still held "second" from the call before.
  EXPECT_EQ(folder.Read("a", 5, read), FileOutcome::TooLarge);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(folder.Remove("a"), FileOutcome::Done);
  EXPECT_EQ(folder.Remove("a"), FileOutcome::Missing);
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("state\\deep")));
}

// The names cover climbing out with either separator, a subfolder, a stream after a colon, the two
// dot names and the empty name. Replace and OpenFile are both tried, as each could create a file.
TEST(Win32OwnFolder, NamesThatLeaveTheFolderOrNameAStreamAreRefused) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("inner"));
  const OwnFolder folder = OwnFolder::Open(dir.File("inner"), OwnFolder::SetUp::OpenOnly);
  ASSERT_TRUE(folder.IsOpen()) << folder.Problem();
  for (const char* name : {"..\\escape", "../escape", "sub\\x", "x:stream", "..", ".", ""}) {
    EXPECT_EQ(folder.Replace(name, Bytes("x")), FileOutcome::Failed) << name;
    RegularFile file;
    EXPECT_EQ(folder.OpenFile(name, FileAccess::CreateOrOpen, file), FileOutcome::Failed) << name;
  }
  // This is the parent of inner, where "..\escape" would have landed.
  EXPECT_FALSE(std::filesystem::exists(dir.File("escape")));
}

TEST(Win32OwnFolder, AFolderOrADeviceInAFilesPlaceIsLeftAsItIs) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  const OwnFolder folder = OwnFolder::Open(dir.path().string(), OwnFolder::SetUp::OpenOnly);
  ASSERT_TRUE(folder.IsOpen()) << folder.Problem();
  struct Case {
    const char* name;
    const char* described;
  };
  // NUL names the null device in every folder.
  for (const Case& c : {Case{"folder", "a folder"}, Case{"NUL", "a device"}}) {
    // Look reports the type through this optional pointer, and DescribeNotRegular turns it into
    // the words for the user.
    std::uint32_t type = 0;
    EXPECT_EQ(folder.Look(c.name, &type), FileOutcome::NotRegular) << c.name;
    EXPECT_STREQ(DescribeNotRegular(type), c.described) << c.name;
    EXPECT_EQ(folder.Replace(c.name, Bytes("new")), FileOutcome::NotRegular) << c.name;
    RegularFile file;
    // CreateFresh is the access that would make a new file, so it must refuse too and leave file
    // closed.
    EXPECT_EQ(folder.OpenFile(c.name, FileAccess::CreateFresh, file), FileOutcome::NotRegular) << c.name;
    EXPECT_FALSE(file.IsOpen()) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
}

TEST(Win32OwnFolder, AFileInTheFoldersPlaceIsNoFolder) {
  testing::TempDir dir;
  // The stream is a temporary, so the file is written and closed before the next line opens its
  // path as a folder.
  std::ofstream(dir.File("plain")) << "x";
  const OwnFolder folder = OwnFolder::Open(dir.File("plain"), OwnFolder::SetUp::OpenOnly);
  EXPECT_FALSE(folder.IsOpen());
  EXPECT_NE(folder.Problem().find("not a folder"), std::string::npos) << folder.Problem();
  // OpenOnly does not create a missing folder, unlike CreatePrivate.
  EXPECT_FALSE(OwnFolder::Open(dir.File("missing"), OwnFolder::SetUp::OpenOnly).IsOpen());
}

TEST(Win32OwnFolder, ALockedNoteStaysReadableAndASecondLockIsBusy) {
  testing::TempDir dir;
  const OwnFolder folder = OwnFolder::Open(dir.path().string(), OwnFolder::SetUp::OpenOnly);
  RegularFile holder;
  ASSERT_EQ(folder.OpenFile("note", FileAccess::CreateOrOpen, holder), FileOutcome::Done);
  ASSERT_EQ(holder.TryLock(), FileOutcome::Done);
  // The order matters: the lock is taken before the old note is cut away, so one that loses the
  // race does not wipe the holder's note.
  ASSERT_TRUE(holder.Resize(0));
  ASSERT_TRUE(holder.WriteAt(0, Bytes("1234 torqctl\n")));
  RegularFile reader;
  ASSERT_EQ(folder.OpenFile("note", FileAccess::Read, reader), FileOutcome::Done);
  // The second handle is refused within the same process, so the lock belongs to the open file and
  // not to the process. Reading through that handle still works.
  EXPECT_EQ(reader.TryLock(), FileOutcome::Busy);
  std::vector<std::uint8_t> read;
  ASSERT_EQ(reader.ReadAll(4096, read), FileOutcome::Done);
  EXPECT_EQ(std::string(read.begin(), read.end()), "1234 torqctl\n");
  // Assigning an empty RegularFile closes the old handle and with it drops the lock, so the reader
  // can take it, even though it was opened for reading.
  holder = RegularFile();
  EXPECT_EQ(reader.TryLock(), FileOutcome::Done);
}

// The separator is dropped except at a drive's root: "C:" alone would mean the current directory
// on that drive, so "C:\" keeps it. A bare name gets "." as its folder.
TEST(Win32OwnFolder, PathsSplitAtEitherSeparator) {
  using Split = std::pair<std::string, std::string>;
  EXPECT_EQ(SplitFolderAndName("C:\\a\\b.log"), (Split{"C:\\a", "b.log"}));
  EXPECT_EQ(SplitFolderAndName("C:/a/b.log"), (Split{"C:/a", "b.log"}));
  EXPECT_EQ(SplitFolderAndName("C:\\b.log"), (Split{"C:\\", "b.log"}));
  EXPECT_EQ(SplitFolderAndName("b.log"), (Split{".", "b.log"}));
}

// The controller's lock on an existing file (a virtual controller's flash) is one at a
// time, and the file stays writable by others while it is held.
TEST(Win32ExistingLock, AFileIsLockedOnceAndStaysWritable) {
  testing::TempDir dir;
  const std::string flash = dir.File("controller.flash");
  std::ofstream(flash) << "flash";
  InstanceLock first = InstanceLock::TryAcquireExisting(flash);
  ASSERT_EQ(first.state(), InstanceLockState::Acquired);
  EXPECT_EQ(InstanceLock::TryAcquireExisting(flash).state(), InstanceLockState::HeldByAnother);
  {
    // Opening with in and out together keeps the existing content; out alone would truncate the
    // file.
    std::ofstream writer(flash, std::ios::binary | std::ios::in | std::ios::out);
    writer << "FLASH";
    EXPECT_TRUE(writer.good());
  }
  // Assigning an Unavailable lock over the held one releases it, which lets the next attempt
  // succeed.
  first = InstanceLock::Unavailable(0);
  EXPECT_EQ(InstanceLock::TryAcquireExisting(flash).state(), InstanceLockState::Acquired);
  // An existing file is required: a missing one is reported as Unavailable, not created.
  EXPECT_EQ(InstanceLock::TryAcquireExisting(dir.File("missing")).state(), InstanceLockState::Unavailable);
}

// A device interface path is locked by name: one holder, whatever case the path is in.
TEST(Win32ExistingLock, ADevicePathIsLockedOnceWhateverItsCase) {
  const std::string path = "\\\\?\\hid#vid_1234&pid_5678#7&test&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  std::string upper = path;
  // toupper is undefined for negative values, so each char goes through unsigned char first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  InstanceLock first = InstanceLock::TryAcquireExisting(path);
  ASSERT_EQ(first.state(), InstanceLockState::Acquired);
  EXPECT_EQ(InstanceLock::TryAcquireExisting(upper).state(), InstanceLockState::HeldByAnother);
  first = InstanceLock::Unavailable(0);
  // The upper-case spelling can now take the lock, so releasing it under one spelling frees it for
  // the other.
  EXPECT_EQ(InstanceLock::TryAcquireExisting(upper).state(), InstanceLockState::Acquired);
}

}  // namespace
}  // namespace torq
