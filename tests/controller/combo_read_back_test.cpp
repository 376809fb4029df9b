// Combos read back from a controller survive a later write that rebuilds the combo block (a
// profile load or a reset marks every slot): known ids get their bodies and pictures from
// the built-in database again; a block holding an id the database does not know is left on
// the controller untouched, pictures included.
#include <gtest/gtest.h>

#include <vector>

#include "assets/embedded_assets.h"
#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "tests/support/controller_fixture.h"
#include "tests/support/reference_combo_image.h"

namespace torq::testing {
namespace {

class ComboReadBack : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    const auto games = workspace->comboDatabase.Games();
    ASSERT_GE(games.size(), 2u);
    first = &ComboDatabase::SequencesOf(games[0])[0];
    second = &ComboDatabase::SequencesOf(games[1])[0];
    ConfigurationRecord record = DefaultRecord();
    record.slots[0].featureCode = FEATURE_CODE_BASE + FEATURE_COMBO_SEQUENCES;
    record = StampedAsWritten(record);
    setup.controller->ProgramFlash(CONFIG_RECORD_ADDRESS, record.Bytes());
    setup.controller->FillFlash(COMBO_IMAGE_BASE, 2 * COMBO_IMAGE_STRIDE, 0x3C);
  }

  // The controller's block holds these sequences (bodies as the database has them, or a
  // stand-in body for an id it does not know).
  void ControllerHolds(const std::vector<std::uint16_t>& ids) {
    ComboState block;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      block.active.ids[i] = ids[i];
      block.active.lengths[i] = 15;
      block.active.bodies[i] = kStandIn;
      for (const ComboSequence* known : {first, second}) {
        if (known->id == ids[i]) {
          block.active.lengths[i] = known->length;
          block.active.bodies[i] = known->body;
        }
      }
    }
    block.active.count = static_cast<std::int32_t>(ids.size());
    BuildComboBlock(block);
    stored.assign(block.block.begin(), block.block.end());
    setup.controller->ProgramFlash(COMBO_BLOCK_ADDRESS, stored);
  }

  // Connects as an arrival does, then writes everything as after a profile load.
  void ConnectAndWriteAll() {
    device.reset();
    workspace->connection.WriteRadioState(nullptr);
    ASSERT_TRUE(workspace->status.controllerConnected.load());
    workspace->live.MarkAllDirty();
    ASSERT_TRUE(WriteAll(workspace->connection.Device()).Ok());
    EXPECT_TRUE(MessageBoxes().empty());
  }

  static constexpr std::uint8_t kStandIn[15] = {3, 0, 0, 0, 0xFF, 0xF7, 1, 0, 0x10, 1, 0, 0, 1, 0, 0x20};
  const ComboSequence* first = nullptr;
  const ComboSequence* second = nullptr;
  std::vector<std::uint8_t> stored;
};

TEST_F(ComboReadBack, KnownSequencesKeepTheirBodiesAndGetTheirPictures) {
  ControllerHolds({static_cast<std::uint16_t>(second->id), static_cast<std::uint16_t>(first->id)});
  ConnectAndWriteAll();
  EXPECT_EQ(Flash(COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE), stored);
  EXPECT_EQ(Flash(COMBO_IMAGE_BASE, COMBO_IMAGE_SIZE), ReferenceComboImage::Slot(second->game->title, second->name));
  EXPECT_EQ(Flash(COMBO_IMAGE_BASE + COMBO_IMAGE_STRIDE, COMBO_IMAGE_SIZE),
            ReferenceComboImage::Slot(first->game->title, first->name));
}

TEST_F(ComboReadBack, AnUnknownIdLeavesBlockAndPicturesAsTheyWere) {
  ControllerHolds({static_cast<std::uint16_t>(first->id), 0xFFFE});
  ConnectAndWriteAll();
  EXPECT_EQ(Flash(COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE), stored);
  EXPECT_TRUE(AllBytesAre(Flash(COMBO_IMAGE_BASE, 2 * COMBO_IMAGE_STRIDE), 0x3C));
}

}  // namespace
}  // namespace torq::testing
