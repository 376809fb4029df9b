// The program's own folders: every call reaches its file from the folder opened once, never
// through a link in the file's (or the folder's) place, never waiting on a pipe, and leaves
// what is not a regular file as it is. The contract a Win32 backend keeps too.
#include "platform/files/own_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace torq {
namespace {

namespace fs = std::filesystem;

// The result only points into text and copies nothing. A temporary built from a literal lives
// until the end of the full expression, which covers the call it is passed to; a span kept in a
// variable would dangle.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Opens by path and follows links, unlike the calls under test. A file that cannot be opened gives
// an empty string, so compare against text that is not empty.
std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OwnFolderTest : public ::testing::Test {
 protected:
  testing::TempDir dir{"torq-own-folder"};
};

TEST_F(OwnFolderTest, ReplaceReadRemoveOnRegularFiles) {
  // The test makes neither "state" nor "deep" itself, so Open has to create the parent as well.
  const OwnFolder folder = OwnFolder::Open(dir.File("state/deep"), OwnFolder::SetUp::CreatePrivate);
  ASSERT_TRUE(folder.IsOpen()) << folder.Problem();
  EXPECT_EQ(folder.Look("a"), FileOutcome::Missing);
  EXPECT_EQ(folder.Replace("a", Bytes("first")), FileOutcome::Done);
  EXPECT_EQ(folder.Replace("a", Bytes("second")), FileOutcome::Done);
  std::vector<std::uint8_t> read;
  EXPECT_EQ(folder.Read("a", 100, read), FileOutcome::Done);
  EXPECT_EQ(std::string(read.begin(), read.end()), "second");
  // The size decides before a byte is read.
  EXPECT_EQ(folder.Read("a", 5, read), FileOutcome::TooLarge);
  // The earlier read left six bytes here, so an empty vector shows that a refused Read also clears
  // its output.
  EXPECT_TRUE(read.empty());
  // Masking with perms::all (0777) drops the set-id and sticky bits, so the comparison is exactly
  // 0600 here and 0700 for the folder.
  EXPECT_EQ(fs::status(dir.File("state/deep/a")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(dir.File("state/deep")).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(folder.Remove("a"), FileOutcome::Done);
  EXPECT_EQ(folder.Remove("a"), FileOutcome::Missing);
  // Nothing is left behind by the replacements.
  EXPECT_TRUE(fs::is_empty(dir.File("state/deep")));
}

TEST_F(OwnFolderTest, NamesWithAFolderInThemAreRefused) {
  const OwnFolder folder = OwnFolder::Open(dir.path().string(), OwnFolder::SetUp::OpenOnly);
  for (const char* name : {"", ".", "..", "a/b", "../escape"})
    EXPECT_EQ(folder.Replace(name, Bytes("x")), FileOutcome::Failed) << name;
  // The outcome alone would not show that nothing was written: "../escape" would land beside the
  // temporary folder, so that place is checked too.
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escape"));
}

TEST_F(OwnFolderTest, WhatIsNotARegularFileIsLeftAsItIs) {
  const OwnFolder folder = OwnFolder::Open(dir.path().string(), OwnFolder::SetUp::OpenOnly);
  // The unnamed stream is destroyed at the end of the statement, so the text is flushed and closed
  // before the link to it is tried.
  std::ofstream(dir.File("victim")) << "victim";
  fs::create_symlink(dir.File("victim"), dir.File("link"));
  fs::create_directory(dir.File("folder"));
  // Nothing opens the other end, so a plain blocking open of this pipe would hang the test instead
  // of failing it.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  for (const char* name : {"link", "folder", "pipe"}) {
    SCOPED_TRACE(name);
    std::uint32_t type = 0;
    EXPECT_EQ(folder.Look(name, &type), FileOutcome::NotRegular);
    EXPECT_EQ(folder.Replace(name, Bytes("new")), FileOutcome::NotRegular);
    std::vector<std::uint8_t> read;
    EXPECT_EQ(folder.Read(name, 100, read), FileOutcome::NotRegular);
    EXPECT_EQ(folder.Remove(name), FileOutcome::NotRegular);
    RegularFile file;
    EXPECT_EQ(folder.OpenFile(name, FileAccess::CreateFresh, file), FileOutcome::NotRegular);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_STREQ(DescribeNotRegular(S_IFLNK), "a link");
  EXPECT_STREQ(DescribeNotRegular(S_IFIFO), "a named pipe");
  // symlink_status looks at the link itself; status would follow it and report the victim's type.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("link"))));
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));
  EXPECT_EQ(fs::status(dir.File("pipe")).type(), fs::file_type::fifo);
  // The link leads to a regular file, so a Replace or CreateFresh that followed it would have
  // changed this text.
  EXPECT_EQ(Contents(dir.File("victim")), "victim");
}

TEST_F(OwnFolderTest, AFolderThatIsALinkIsNotOpened) {
  fs::create_directory(dir.File("real"));
  fs::create_symlink(dir.File("real"), dir.File("linked"));
  // The link's target is a real folder, so an Open that followed it would succeed.
  const OwnFolder folder = OwnFolder::Open(dir.File("linked"), OwnFolder::SetUp::CreatePrivate);
  EXPECT_FALSE(folder.IsOpen());
  EXPECT_NE(folder.Problem().find("a link"), std::string::npos) << folder.Problem();
  // A folder that did not open can still be called: it answers Failed, and the check below shows
  // nothing reached the target.
  EXPECT_EQ(folder.Replace("a", Bytes("x")), FileOutcome::Failed);
  EXPECT_TRUE(fs::is_empty(dir.File("real")));
  EXPECT_FALSE(OwnFolder::Open(dir.File("missing"), OwnFolder::SetUp::OpenOnly).IsOpen());
}

TEST_F(OwnFolderTest, RegularFilesByPathWriteAtLockAndGrow) {
  RegularFile file;
  ASSERT_EQ(OpenRegularFile(dir.File("flash"), FileAccess::CreateOrOpen, file), FileOutcome::Done);
  EXPECT_EQ(file.Size(), 0);
  // Growing an empty file to 8 fills it with zeros; "ab" written at offset 2 then takes bytes 2
  // and 3, which gives the array expected below.
  ASSERT_TRUE(file.Resize(8));
  ASSERT_TRUE(file.WriteAt(2, Bytes("ab")));
  EXPECT_EQ(file.TryLock(), FileOutcome::Done);
  RegularFile second;
  ASSERT_EQ(OpenRegularFile(dir.File("flash"), FileAccess::Read, second), FileOutcome::Done);
  // Both handles belong to one process, so the lock has to be held per open file: a classic POSIX
  // record lock would not conflict here.
  EXPECT_EQ(second.TryLock(), FileOutcome::Busy);
  std::vector<std::uint8_t> bytes;
  // The limit equals the file's size, so it is inclusive, and the lock held by the first handle
  // does not stop reads.
  ASSERT_EQ(second.ReadAll(8, bytes), FileOutcome::Done);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 'a', 'b', 0, 0, 0, 0}));
  fs::create_symlink(dir.File("flash"), dir.File("flash-link"));
  RegularFile throughLink;
  EXPECT_EQ(OpenRegularFile(dir.File("flash-link"), FileAccess::Read, throughLink), FileOutcome::NotRegular);
  EXPECT_EQ(OpenRegularFile(dir.File("none"), FileAccess::Read, throughLink), FileOutcome::Missing);
}

}  // namespace
}  // namespace torq
