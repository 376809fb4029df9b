// The remembered chooser folder: where it is kept, what is written, and what is not trusted
// when read back.
#include <gtest/gtest.h>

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

TEST(LastFolderStore, LivesInTheUsersConfigFolder) {
  EXPECT_EQ(LastFolderFile("/cfg", "/home/p", "torq-customizer"), "/cfg/torq-customizer/last-folder");
  EXPECT_EQ(LastFolderFile(nullptr, "/home/p", "torq-customizer"), "/home/p/.config/torq-customizer/last-folder");
  EXPECT_EQ(LastFolderFile("relative", "/home/p", "torq-customizer"), "/home/p/.config/torq-customizer/last-folder");
  EXPECT_EQ(LastFolderFile(nullptr, nullptr, "torq-customizer"), std::nullopt);
}

}  // namespace
}  // namespace torq::test
