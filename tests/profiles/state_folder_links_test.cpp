// Nothing planted in the state folder is followed: a link in the place of a journal or of a
// last-read profile keeps pointing where it did and its target keeps its bytes, a state
// folder that is a link does not lend its target's mode, and what is not a regular file is
// left where it is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "profiles/write_journal.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

const std::vector<std::uint8_t> kVictimBytes = {'m', 'i', 'n', 'e', '\n'};

WriteJournalEntry SomeEntry() {
  WriteJournalEntry entry;
  entry.record = DefaultRecord();
  entry.slots = {true, false, false, false};
  entry.fullUpdate = true;
  return entry;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class StateFolderLinks : public ::testing::Test {
 protected:
  StateFolderLinks() {
    fs::create_directories(State());
    fs::create_directories(Outside());
    EXPECT_TRUE(WriteBytes(Victim(), kVictimBytes));
  }
  [[nodiscard]] std::string State() const { return dir.File("state"); }
  [[nodiscard]] std::string Outside() const { return dir.File("outside"); }
  [[nodiscard]] std::string Victim() const { return dir.File("outside/victim"); }
  // A link named `name` in the state folder pointing at the victim.
  void PlantLink(const std::string& name) const { fs::create_symlink(Victim(), fs::path(State()) / name); }
  void ExpectLinkAndVictimUnchanged(const std::string& name) const {
    const fs::path link = fs::path(State()) / name;
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link))) << name << " is no longer a link";
    EXPECT_EQ(fs::read_symlink(link), fs::path(Victim())) << name;
    EXPECT_EQ(ReadBytes(Victim()), kVictimBytes) << "the target of " << name << " was written";
  }

  testing::TempDir dir{"torq-state-links"};
  WriteJournal journal{dir.File("state")};
  ControllerIdentity controller{0x1C1A, 0x0272, ""};
};

TEST_F(StateFolderLinks, LastReadProfileLinkIsNotFollowed) {
  PlantLink("1c1a-0272.profile");
  EXPECT_FALSE(journal.KeepLastRead(controller, DefaultRecord()));
  ExpectLinkAndVictimUnchanged("1c1a-0272.profile");
}

TEST_F(StateFolderLinks, JournalLinkIsNeitherWrittenNorReadNorRemoved) {
  PlantLink("1c1a-0272.journal");
  EXPECT_FALSE(journal.Keep(controller, SomeEntry()));
  ExpectLinkAndVictimUnchanged("1c1a-0272.journal");

  // A link to a real journal is not read through either.
  const std::string real = dir.File("outside/real.journal");
  ASSERT_TRUE(WriteBytes(real, SerializeJournal(SomeEntry())));
  fs::remove(fs::path(State()) / "1c1a-0272.journal");
  fs::create_symlink(real, fs::path(State()) / "1c1a-0272.journal");
  EXPECT_NE(journal.Find(controller).lookup, JournalLookup::Found);

  journal.Drop(controller);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fs::path(State()) / "1c1a-0272.journal")));
  EXPECT_TRUE(fs::exists(real));
}

TEST_F(StateFolderLinks, JournalThatIsAFolderIsLeftAlone) {
  fs::create_directories(fs::path(State()) / "1c1a-0272.journal");
  EXPECT_NE(journal.Find(controller).lookup, JournalLookup::Found);
  journal.Drop(controller);
  EXPECT_TRUE(fs::is_directory(fs::path(State()) / "1c1a-0272.journal"));
  EXPECT_FALSE(journal.Keep(controller, SomeEntry()));
  EXPECT_TRUE(fs::is_directory(fs::path(State()) / "1c1a-0272.journal"));
}

TEST_F(StateFolderLinks, StateFolderThatIsALinkKeepsItsTargetsModeAndGetsNothing) {
  const std::string target = dir.File("elsewhere");
  fs::create_directories(target);
  ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
  const WriteJournal linked{dir.File("linked-state")};
  fs::create_symlink(target, dir.File("linked-state"));

  EXPECT_FALSE(linked.Keep(controller, SomeEntry()));
  EXPECT_FALSE(linked.KeepLastRead(controller, DefaultRecord()));
  EXPECT_EQ(ModeOf(target), 0755u);
  EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(StateFolderLinks, FolderOfAnotherUserKeepsItsMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the folder to another user";
  const std::string other = dir.File("other");
  fs::create_directories(other);
  ASSERT_EQ(::chmod(other.c_str(), 0755), 0);
  ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
  const WriteJournal theirs{other};
  (void)theirs.Keep(controller, SomeEntry());
  EXPECT_EQ(ModeOf(other), 0755u);
}

TEST_F(StateFolderLinks, OwnFolderIsMadePrivate) {
  ASSERT_EQ(::chmod(State().c_str(), 0755), 0);
  ASSERT_TRUE(journal.Keep(controller, SomeEntry()));
  EXPECT_EQ(ModeOf(State()), 0700u);
  // The journal itself is the player's alone.
  EXPECT_EQ(ModeOf(journal.JournalPath(controller)), 0600u);
}

}  // namespace
}  // namespace torq
