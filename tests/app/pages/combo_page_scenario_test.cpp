// The Combo Sequences page end to end in torq-demo: a sequence picked through the page and
// written lands in the virtual controller's combo block and combo image exactly as the
// database and an independent drawing have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/embedded_assets.h"
#include "combos/combo_database.h"
#include "device/little_endian.h"
#include "tests/app/pages/page_scenario.h"
#include "tests/support/reference_combo_image.h"

namespace torq::testing {
namespace {

// Rows of the list: the first at y 302, one font line (17 pixels) each.
constexpr int kListX = 100, kFirstRowY = 310, kSecondRowY = 327;

class ComboPageScenario : public PageScenario {};

TEST_F(ComboPageScenario, FirstSequenceOfTheFirstGameIsWrittenWithItsImage) {
  ComboDatabase database;
  ASSERT_EQ(database.LoadComboDatabase(assets::Find("comboDatabase.bin")).status, ComboDatabaseStatus::Loaded);
  const ComboSequence& sequence = ComboDatabase::SequencesOf(database.Games()[0])[0];

  Plug();
  Assign(FEATURE_COMBO_SEQUENCES, 0);
  Open(0);
  Click(kListX, kFirstRowY);   // expands the first game
  Click(kListX, kSecondRowY);  // checks its first sequence
  MoveTo(200, kSecondRowY + 17 * 2);
  Frames(70);
  Line("screenshot " + Path("page.png"));
  Confirm();
  Click(945, 560);
  Line("wait-idle 60");
  Line("expect-state 5");
  Line("dump-flash 0x75000 8192 " + Path("block.bin"));
  Line("dump-flash 0xA5000 20480 " + Path("image.bin"));
  ASSERT_TRUE(RunScript());

  const std::vector<std::uint8_t> block = ReadBytes(Path("block.bin"));
  ASSERT_EQ(block.size(), 8192u);
  EXPECT_EQ(LoadLE32(block.data()), 0x275090u);
  EXPECT_EQ(LoadLE16(block.data() + 4), sequence.length);
  EXPECT_EQ(LoadLE16(block.data() + 6), sequence.id & 0xFFFF);
  EXPECT_TRUE(std::equal(sequence.body, sequence.body + sequence.length, block.begin() + 144));
  EXPECT_TRUE(std::all_of(block.begin() + 8, block.begin() + 144, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(ReadBytes(Path("image.bin")), ReferenceComboImage::Slot(sequence.game->title, sequence.name));
}

}  // namespace
}  // namespace torq::testing
