// Ids read back from the controller's combo block, matched with the database again: only a
// list whose every id the database knows is ready for the updater to upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "combos/combo_selection.h"
#include "controller/update_worker.h"
#include "tests/support/combo_database_builder.h"

namespace torq {
namespace {

using testing::DatabaseBuilder;

// Checks how ids found in a controller's combo block are matched with a database of two games
// built in memory. ReadBack writes directory entries into the block and restores the active list
// from them; each test then resolves that list and looks at what was filled in. The database is
// loaded in the constructor, before any test body runs.
const std::vector<std::uint8_t> kBody27(27, 0xA1);
// Length and fill byte both differ from the other body, so a mix-up of the two shows.
const std::vector<std::uint8_t> kBody15(15, 0xB2);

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
  void ReadBack(std::initializer_list<std::uint16_t> ids) {
    int i = 0;
    // Only the id differs between entries: Hook too is entered with 15, though its body has 27
    // bytes, so the right body has to come from the database.
    for (const std::uint16_t id : ids) WriteDirectoryEntry(combos.block, i++, ComboDirectoryEntry{0x275090, 15, id});
    RestoreActiveCombos(combos);
  }
  // Declared before the database, so the bytes it was loaded from outlive it.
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
  // Bodies follow each other from offset 144 in list order: Dash fills 144 to 158, Hook 159 to
  // 185.
  EXPECT_TRUE(std::equal(kBody15.begin(), kBody15.end(), combos.block.begin() + 144));
  EXPECT_TRUE(std::equal(kBody27.begin(), kBody27.end(), combos.block.begin() + 144 + 15));
}

TEST_F(ResolveTest, AnUnknownIdLeavesTheListAsIdsSoTheControllersBlockIsKept) {
  ReadBack({0x0701, 0x1234});
  EXPECT_EQ(ResolveActiveCombos(combos, database), ComboResolveResult::UnknownIds);
  ASSERT_EQ(combos.active.count, 2);
  EXPECT_EQ(combos.active.ids[1], 0x1234u);
  // The first id is known, yet it gets no body either: one unknown id holds back the whole list.
  EXPECT_EQ(combos.active.bodies[0], nullptr);
  EXPECT_FALSE(ActiveCombosReadyForUpload(combos));
}

}  // namespace
}  // namespace torq
