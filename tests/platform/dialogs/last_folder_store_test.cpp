// The remembered chooser folder: where it is kept, what is written, and what is not trusted
// when read back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/dialogs/system/last_folder_store.h"
#include "tests/support/temp_dir.h"

namespace torq::test {
namespace {

TEST(LastFolderStore, RemembersTheChosenFilesFolderAcrossStores) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "My Profiles");
  const std::string file = dir.File("config/torq-customizer/last-folder");
  EXPECT_EQ(LastFolderStore(file).Load(), std::nullopt);  // nothing remembered yet
  ASSERT_TRUE(LastFolderStore(file).Remember(dir.File("My Profiles/race.profile")));
  EXPECT_EQ(LastFolderStore(file).Load(), dir.File("My Profiles"));
}

TEST(LastFolderStore, IgnoresWhatCannotBeAFolderToOpen) {
  testing::TempDir dir;
  const std::string file = dir.File("last-folder");
  // Relative names and names with a line break are not written.
  EXPECT_FALSE(LastFolderStore(file).Remember("race.profile"));
  EXPECT_FALSE(LastFolderStore(file).Remember(dir.File("a\nb/race.profile")));
  EXPECT_FALSE(std::filesystem::exists(file));
  // A folder that has gone since, or an edited file with a relative path, is not offered.
  for (const std::string& stored : {dir.File("gone"), std::string("relative/folder"), std::string()}) {
    std::ofstream(file, std::ios::trunc) << stored << '\n';
    EXPECT_EQ(LastFolderStore(file).Load(), std::nullopt) << stored;
  }
}

// A link planted in the file's place is not followed: the file it points at keeps its
// bytes; a named pipe there is neither waited on nor replaced.
TEST(LastFolderStore, LinkOrPipeInTheFilesPlaceIsLeftAlone) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "config");
  std::filesystem::create_directories(dir.path() / "Profiles");
  const std::string victim = dir.File("victim");
  std::ofstream(victim) << "keep\n";
  const std::string file = dir.File("config/last-folder");
  std::filesystem::create_symlink(victim, file);
  EXPECT_FALSE(LastFolderStore(file).Remember(dir.File("Profiles/a.profile")));
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(file)));
  std::ifstream in(victim);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "keep");

  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(LastFolderStore(file).Load(), std::nullopt);
  EXPECT_FALSE(LastFolderStore(file).Remember(dir.File("Profiles/a.profile")));
  EXPECT_EQ(std::filesystem::status(file).type(), std::filesystem::file_type::fifo);
}

TEST(LastFolderStore, LivesInTheUsersConfigFolder) {
  EXPECT_EQ(LastFolderFile("/cfg", "/home/p", "torq-customizer"), "/cfg/torq-customizer/last-folder");
  EXPECT_EQ(LastFolderFile(nullptr, "/home/p", "torq-customizer"), "/home/p/.config/torq-customizer/last-folder");
  EXPECT_EQ(LastFolderFile("relative", "/home/p", "torq-customizer"), "/home/p/.config/torq-customizer/last-folder");
  EXPECT_EQ(LastFolderFile(nullptr, nullptr, "torq-customizer"), std::nullopt);
}

}  // namespace
}  // namespace torq::test
