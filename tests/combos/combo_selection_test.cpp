// The combo block built from the active list, and the ids read back from it.
#include "combos/combo_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "combos/combo_block.h"

namespace torq {
namespace {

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

}  // namespace
}  // namespace torq
