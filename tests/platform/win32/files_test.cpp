// The Windows files backend: replacement through MoveFileExW that never leaves a half
// file, picked files that are plain files only, and the per-user folder of the log.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/engine_log.h"
#include "platform/files/atomic_file.h"
#include "platform/files/picked_file.h"
#include "platform/files/utf8_file.h"
#include "platform/files/win32/wide_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

// Copies the text byte for byte, so Bytes("") is an empty vector, which the tests use as the
// content of an empty file.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The iterator skips "." and ".." but promises no order, so callers compare either a single name
// or the count.
std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(Win32AtomicFile, ReplacesWholeAndLeavesNoTemporaryBehind) {
  testing::TempDir dir;
  const std::string file = dir.File("profile.ini");
  ASSERT_TRUE(ReplaceFileContents(file, Bytes("first")));
  ASSERT_TRUE(ReplaceFileContents(file, Bytes("second, longer")));
  EXPECT_EQ(testing::ReadBytes(file), Bytes("second, longer"));
  // Going from 14 bytes to none shows that a shorter content leaves no tail of the longer one
  // behind.
  ASSERT_TRUE(ReplaceFileContents(file, Bytes("")));
  EXPECT_TRUE(testing::ReadBytes(file).empty());
  // Comparing the whole listing, rather than looking for one name, makes a leftover temporary file
  // of any name fail the test.
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"profile.ini"});
}

TEST(Win32AtomicFile, RefusesWhatCouldNotBeWrittenInPlace) {
  testing::TempDir dir;
  const std::string readOnly = dir.File("kept.ini");
  ASSERT_TRUE(ReplaceFileContents(readOnly, Bytes("the player's")));
  ASSERT_NE(SetFileAttributesW(WideText(readOnly).c_str(), FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_FALSE(ReplaceFileContents(readOnly, Bytes("ours")));
  EXPECT_EQ(testing::ReadBytes(readOnly), Bytes("the player's"));
  // Windows refuses a plain delete of a read-only file, so the attribute is cleared before the
  // temporary folder goes away.
  SetFileAttributesW(WideText(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);

  std::filesystem::create_directory(dir.path() / "folder");
  EXPECT_FALSE(ReplaceFileContents(dir.File("folder"), Bytes("x")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder"));
  EXPECT_FALSE(ReplaceFileContents(dir.File("no-such-folder/a.ini"), Bytes("x")));
  EXPECT_FALSE(ReplaceFileContents("", Bytes("x")));
  // The two entries are kept.ini and folder: the four refused calls left no temporary file and did
  // not create no-such-folder.
  EXPECT_EQ(FolderNames(dir.path()).size(), 2u);
}

TEST(Win32PickedFile, ReadsPlainFilesUpToTheLimit) {
  testing::TempDir dir;
  const std::string file = dir.File("picture.png");
  ASSERT_TRUE(testing::WriteBytes(file, Bytes("0123456789")));
  EXPECT_EQ(ReadPickedFile(file, 100), Bytes("0123456789"));
  // A longer file is cut at the limit, not refused: 10 bytes with a limit of 4 give "0123".
  EXPECT_EQ(ReadPickedFile(file, 4), Bytes("0123"));
}

TEST(Win32PickedFile, RefusesWhatIsNoPlainFile) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  // Besides a missing file and a folder, these are names Windows resolves to devices or pipes,
  // with or without the device prefix. Each must give nullopt, which differs from the empty vector
  // of an empty file.
  const std::vector<std::string> refused = {dir.File("missing.png"),          dir.File("folder"), "NUL", "CON",
                                            "\\\\.\\pipe\\torq-no-such-pipe", "\\\\.\\NUL",       ""};
  for (const std::string& path : refused) EXPECT_EQ(ReadPickedFile(path, 100), std::nullopt) << path;
}

TEST(Win32StateFolder, LogsGoToTheUsersLocalApplicationData) {
  const std::string folder = UserStateDirectory();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.ends_with("\\Torq Customizer")) << folder;
  const std::string log = ResolveLogPath("TorqCustomizer.log", "");
  EXPECT_EQ(log, folder + "\\TorqCustomizer.log");
  // This looks at the real user's folder, not a temporary one: by the time the log path is
  // resolved, the folder has to exist.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(WideText(folder))));

  testing::TempDir dir;
  // An override folder takes a relative name, an absolute name ignores the override, and an empty
  // name stays empty.
  EXPECT_EQ(ResolveLogPath("a.log", dir.File("override")), dir.File("override") + "\\a.log");
  EXPECT_EQ(ResolveLogPath("C:\\elsewhere\\b.log", dir.File("ignored")), "C:\\elsewhere\\b.log");
  EXPECT_EQ(ResolveLogPath("", ""), "");
}

TEST(Win32Utf8File, NamesOutsideTheCodePageOpen) {
  testing::TempDir dir;
  // The name is UTF-8 and mixes an accented letter with two Japanese characters. Checking it
  // through WideText below catches a file that was created under wrongly converted characters,
  // which opening alone would not show.
  const std::string name = dir.File("Jos\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC.log");
  std::FILE* file = OpenUtf8File(name, "w");
  ASSERT_NE(file, nullptr);
  std::fputs("line", file);
  // Closing flushes the buffered text, so the read below sees it.
  std::fclose(file);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WideText(name))));
  EXPECT_EQ(ReadPickedFile(name, 100), Bytes("line"));
}

}  // namespace
}  // namespace torq
