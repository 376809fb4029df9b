// The combo block built from the active list, the ids read back from it, and those ids
// matched with the database again.
#include "combos/combo_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "controller/update_worker.h"
#include "tests/support/combo_database_builder.h"

namespace torq {
namespace {

using testing::DatabaseBuilder;

std::vector<std::uint8_t> Body(std::size_t length, std::uint8_t fill) {
  return std::vector<std::uint8_t>(length, fill);
}

// Both bodies live at namespace scope because the active list holds raw pointers to their bytes.
const std::vector<std::uint8_t> kBody27 = Body(27, 0xA1);
const std::vector<std::uint8_t> kBody15 = Body(15, 0xB2);

TEST(ComboBlock, BodiesArePackedAfterTheDirectoryInListOrder) {
  ComboState combos;
  // Stale bytes everywhere, so the zeros checked below prove that the build clears the unused
  // directory entries.
  combos.block.fill(0xEE);
  combos.active.ids = {0x0701, 0x0E05};
  combos.active.lengths = {27, 15};
  combos.active.bodies = {kBody27.data(), kBody15.data()};
  combos.active.count = 2;
  BuildComboBlock(combos);

  const ComboDirectoryEntry first = ReadDirectoryEntry(combos.block, 0);
  const ComboDirectoryEntry second = ReadDirectoryEntry(combos.block, 1);
  // Bodies begin 144 (0x90) bytes into the block, which puts the first at 0x275090; the second
  // follows 27 (0x1B) bytes later, at 0x2750AB.
  EXPECT_EQ(first.address, 0x275090u);
  EXPECT_EQ(first.length, 27);
  EXPECT_EQ(first.id, 0x0701);
  EXPECT_EQ(second.address, 0x2750ABu);
  EXPECT_EQ(second.length, 15);
  EXPECT_EQ(second.id, 0x0E05);
  EXPECT_TRUE(std::equal(kBody27.begin(), kBody27.end(), combos.block.begin() + 144));
  EXPECT_TRUE(std::equal(kBody15.begin(), kBody15.end(), combos.block.begin() + 144 + 27));
  EXPECT_TRUE(
      std::all_of(combos.block.begin() + 16, combos.block.begin() + 144, [](std::uint8_t b) { return b == 0; }));

  // An empty list has to wipe the two entries left by the build above.
  combos.active = ActiveCombos{};
  BuildComboBlock(combos);
  EXPECT_TRUE(std::all_of(combos.block.begin(), combos.block.begin() + 144, [](std::uint8_t b) { return b == 0; }));
}

// Ids 0 and 0xFFFF mark unused entries, so entries 0 and 3 close up into list positions 0 and 1.
// The second round has to give 2 again, not 4: reading back replaces the list instead of adding to
// it.
TEST(ComboBlock, ReadBackSkipsUnusedEntriesAndIsTheSameTwice) {
  ComboState combos;
  const std::uint16_t ids[] = {0x0701, 0, 0xFFFF, 0x0E05};
  for (int i = 0; i < 4; ++i) WriteDirectoryEntry(combos.block, i, ComboDirectoryEntry{0x275090, 15, ids[i]});
  for (int round = 0; round < 2; ++round) {
    RestoreActiveCombos(combos);
    ASSERT_EQ(combos.active.count, 2) << "round " << round;
    EXPECT_EQ(combos.active.ids[0], 0x0701u);
    EXPECT_EQ(combos.active.ids[1], 0x0E05u);
    // Reading back gives no body pointer; it stays null until the id is resolved against a
    // database.
    EXPECT_EQ(combos.active.bodies[0], nullptr);
  }
}

// Holds a two-game database and a combo state for reading ids back and resolving them. stored is
// declared before database because the index points into it and must not outlive it.
class ResolveTest : public ::testing::Test {
 protected:
  ResolveTest()
      : stored(DatabaseBuilder(2)
                   .Game("Steel Game", "", 1)
                   .Sequence(0x0701, "Hook", "", kBody27)
                   .Game("Other Game", "", 1)
                   .Sequence(0x0E05, "Dash", "", kBody15)
                   .Bytes()) {
    EXPECT_EQ(database.LoadComboDatabase(stored).status, ComboDatabaseStatus::Loaded);
  }
  // Puts the ids into consecutive entries, each with length 15 whatever the sequence's real
  // length, then reads them back.
  void ReadBack(std::initializer_list<std::uint16_t> ids) {
    int i = 0;
    for (const std::uint16_t id : ids) WriteDirectoryEntry(combos.block, i++, ComboDirectoryEntry{0x275090, 15, id});
    RestoreActiveCombos(combos);
  }
  std::vector<std::uint8_t> stored;
  ComboDatabase database;
  ComboState combos;
};

TEST_F(ResolveTest, KnownIdsGetBodiesAndTextsInTheControllersOrder) {
  ReadBack({0x0E05, 0x0701});
  EXPECT_EQ(ResolveActiveCombos(combos, database), ComboResolveResult::Resolved);
  ASSERT_EQ(combos.active.count, 2);
  EXPECT_EQ(combos.active.ids[0], 0x0E05u);
  EXPECT_EQ(combos.active.lengths[0], 15u);
  EXPECT_STREQ(combos.active.names[0], "Dash");
  EXPECT_STREQ(combos.active.gameTitles[0], "Other Game");
  EXPECT_STREQ(combos.active.gameTitles[1], "Steel Game");
  EXPECT_TRUE(ActiveCombosReadyForUpload(combos));
  // A rebuild keeps both bodies.
  BuildComboBlock(combos);
  EXPECT_TRUE(std::equal(kBody15.begin(), kBody15.end(), combos.block.begin() + 144));
  // All 27 bytes being here shows that the length came from the database, since ReadBack wrote 15
  // for this entry.
  EXPECT_TRUE(std::equal(kBody27.begin(), kBody27.end(), combos.block.begin() + 144 + 15));
}

TEST_F(ResolveTest, AnUnknownIdLeavesTheListAsIdsSoTheControllersBlockIsKept) {
  ReadBack({0x0701, 0x1234});
  EXPECT_EQ(ResolveActiveCombos(combos, database), ComboResolveResult::UnknownIds);
  ASSERT_EQ(combos.active.count, 2);
  EXPECT_EQ(combos.active.ids[1], 0x1234u);
  // 0x0701 is known, yet it gets no body either: one unknown id holds back the whole list.
  EXPECT_EQ(combos.active.bodies[0], nullptr);
  EXPECT_FALSE(ActiveCombosReadyForUpload(combos));
}

}  // namespace
}  // namespace torq
