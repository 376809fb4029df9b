// The set-up history on its own: steps, the limit, redo dropped by a new change, and what
// the controller holds.
#include "app/setup_history.h"

#include <gtest/gtest.h>

namespace torq {
namespace {

// Only slot 0's feature code differs from the defaults, so two calls with the same code give equal
// set-ups. Codes from 0 to 255 survive the cast to a byte.
SetupSnapshot WithSlotCode(int code) {
  SetupSnapshot setup;
  setup.record.slots[0].featureCode = static_cast<std::uint8_t>(code);
  return setup;
}

TEST(SetupHistory, UndoesAndRedoesStepsAndANewChangeDropsTheRedo) {
  SetupHistory history;
  EXPECT_TRUE(history.Record(WithSlotCode(200)));
  EXPECT_FALSE(history.Record(WithSlotCode(200)));  // the same set-up is no step
  EXPECT_TRUE(history.Record(WithSlotCode(201)));
  EXPECT_TRUE(history.Record(WithSlotCode(202)));

  // The history holds 200, 201 and 202. Two undos step back to 201 and then 200, the third finds
  // nothing older, and Redo moves forward to 201.
  ASSERT_TRUE(history.Undo());
  const auto back = history.Undo();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->record.slots[0].featureCode, 200);
  EXPECT_FALSE(history.Undo());
  EXPECT_EQ(history.Redo()->record.slots[0].featureCode, 201);

  // Recorded while standing at 201, so 205 replaces 202 as the next step and one undo leads back
  // to 201.
  EXPECT_TRUE(history.Record(WithSlotCode(205)));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Undo()->record.slots[0].featureCode, 201);
}

TEST(SetupHistory, KeepsAtLeastAHundredSteps) {
  SetupHistory history;
  for (int step = 0; step <= 150; ++step) {
    SetupSnapshot setup;
    // A new byte value in each of the 151 rounds keeps Record from refusing a set-up as a repeat.
    setup.record.fireRates[0][0] = static_cast<std::uint8_t>(step);
    ASSERT_TRUE(history.Record(setup));
  }
  int undone = 0;
  while (history.Undo()) ++undone;
  EXPECT_GE(undone, 100);
  EXPECT_EQ(undone, static_cast<int>(SetupHistory::kStepsKept));
}

TEST(SetupHistory, TellsWhetherTheControllerHoldsASetup) {
  SetupHistory history;
  EXPECT_FALSE(history.ControllerHolds(WithSlotCode(200)));
  history.SetControllerSetup(WithSlotCode(200));
  EXPECT_TRUE(history.ControllerHolds(WithSlotCode(200)));
  EXPECT_FALSE(history.ControllerHolds(WithSlotCode(201)));
  // Each variant starts from the held code 200 again, so only the part changed afterwards can
  // decide the answer.
  SetupSnapshot checksummed = WithSlotCode(200);
  checksummed.record.SetGenCrc(0x113A);  // what a write fills in is no change
  EXPECT_TRUE(history.ControllerHolds(checksummed));
  SetupSnapshot pictured = WithSlotCode(200);
  CustomImageBuffer picture{};
  picture[7] = 1;
  pictured.customImage = std::make_shared<const CustomImageBuffer>(picture);
  EXPECT_FALSE(history.ControllerHolds(pictured));
  SetupSnapshot combo = WithSlotCode(200);
  combo.combos.count = 1;
  combo.combos.ids[0] = 3;
  EXPECT_FALSE(history.ControllerHolds(combo));
}

}  // namespace
}  // namespace torq
