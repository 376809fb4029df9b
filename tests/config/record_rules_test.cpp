// The configuration record's checksum, default record and slot edit rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "config/configuration_record.h"

namespace torq {
namespace {

// Gives each test its own live configuration holding the default record, plus helpers that clear
// the change flags and check which of them an edit has set.
class RecordRules : public ::testing::Test {
 protected:
  RecordRules() { live.record = DefaultRecord(); }
  void ClearFlags() {
    live.configDirty = false;
    for (auto& dirty : live.slotDirty) dirty = false;
    live.unsavedChanges = false;
  }
  // Exact in both directions: the edited slot's flag must be set and the other slots' flags must
  // be clear, so an edit that marks too much fails as well.
  void ExpectOnlySlotMarked(int slot) {
    EXPECT_TRUE(live.configDirty);
    EXPECT_TRUE(live.unsavedChanges);
    for (int i = 0; i < SLOT_COUNT; ++i) EXPECT_EQ(live.slotDirty[static_cast<std::size_t>(i)].load(), i == slot);
  }
  void ExpectNothingMarked() {
    EXPECT_FALSE(live.configDirty);
    EXPECT_FALSE(live.unsavedChanges);
    for (auto& dirty : live.slotDirty) EXPECT_FALSE(dirty);
  }

  LiveConfiguration live;
};

TEST(GenCrc, OneShiftStepPerByte) {
  constexpr std::string_view abc = "abc";
  // The span's length comes from the string view and is 3, so the literal's terminating zero is
  // not summed.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(abc.data());
  EXPECT_EQ(ComputeGenCrc({bytes, abc.size()}, GENCRC_CONSTANT), 0x7855);
  EXPECT_EQ(ComputeGenCrc({bytes, abc.size()}, PROFILE_CRC_CONSTANT), 0x3F09);
  // No bytes at all: the sum stays 0 and only the final XOR remains.
  EXPECT_EQ(ComputeGenCrc({}, GENCRC_CONSTANT), GENCRC_CONSTANT);
}

TEST(DefaultRecord, HoldsTheDefaultColumn) {
  const ConfigurationRecord& record = DefaultRecord();
  // Raw offsets are checked next to the accessors, so a field that moves in the layout fails here
  // even if its accessor still agrees with itself.
  const auto bytes = record.Bytes();
  EXPECT_EQ(record.VersionId(), 0x013579BDu);
  EXPECT_EQ(bytes[0], 0xBD);  // little-endian on the wire
  EXPECT_EQ(record.SizeFlags(), 0x460C);
  EXPECT_EQ(record.FirmwareVersion(), 0x0233);
  EXPECT_EQ(record.GenCrc(), 0);
  // Four two-byte entries: the first byte counts the slots 0 to 3, the second is a feature code,
  // 200 plus the feature's index.
  const std::uint8_t slots[8] = {0, 201, 1, 204, 2, 202, 3, 203};
  EXPECT_EQ(std::memcmp(&bytes[0x0A], slots, 8), 0);
  const std::uint8_t fire[6] = {3, 6, 6, 0, 0, 0};
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    EXPECT_EQ(record.slotMode[slot], 0x10);
    EXPECT_EQ(std::memcmp(&record.rapidFire[slot], fire, 6), 0);
    EXPECT_EQ(std::memcmp(&record.autoFire[slot], fire, 6), 0);
    EXPECT_EQ(record.lowRecoil[slot][0], 100);
    EXPECT_EQ(record.lowRecoil[slot][1], 100);
    for (std::uint8_t scale : record.stickScale[slot]) EXPECT_EQ(scale, 100);
    const ButtonMapBlock& map = record.buttonMap[slot];
    EXPECT_EQ(map.target[0], 1);
    EXPECT_EQ(map.target[20], 21);
    EXPECT_EQ(map.target[21], 0);
    EXPECT_EQ(map.Gain(2), 1);
    EXPECT_EQ(map.Gain(14), 0x00FF);
    EXPECT_EQ(map.Gain(22), 0);
    EXPECT_EQ(record.IconColour(slot), 0);
  }
  const std::uint8_t rates[16] = {25, 25, 17, 17, 10, 10, 8, 8, 6, 6, 4, 4, 3, 3, 2, 2};
  EXPECT_EQ(std::memcmp(&bytes[0x46], rates, 16), 0);
  EXPECT_EQ(bytes[0x51C], 4);
  EXPECT_EQ(bytes[0x51D], 4);
  // This zero run takes in the 880 bytes of combo data from 0x19A and the four icon colours from
  // 0x50C. ASSERT stops at the first wrong byte instead of reporting hundreds of them.
  for (std::size_t i = 0x19A; i < 0x51C; ++i) ASSERT_EQ(bytes[i], 0) << i;
  for (std::size_t i = 0x51E; i < CONFIG_RECORD_SIZE; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(DefaultRecord, StampedAsWrittenGivesKnownChecksum) {
  // What the write does to the record before it goes out.
  ConfigurationRecord record = DefaultRecord();
  // Takes 0x460C to 0x060C. The low part, 0x60C, is the record's size of 1548 bytes and must stay.
  record.SetSizeFlags(static_cast<std::uint16_t>(record.SizeFlags() & ~SIZE_FLAG_FACTORY_DEFAULTS));
  record.SetClearedWord(0);
  // The checksum runs over the whole record, its own field included, so the field has to be zero
  // before the sum is taken.
  record.SetGenCrc(0);
  EXPECT_EQ(record.SizeFlags(), 0x060C);
  EXPECT_EQ(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT), 0x7D84);
}

TEST_F(RecordRules, SingleSlotFeatureIsHeldByOneSlotOnly) {
  AssignFeature(live, 0, FEATURE_CUSTOM_IMAGE);
  // The first assignment marks slot 0, so the flags are cleared and the snapshot taken after it;
  // whatever shows up later comes from the two refused calls.
  ClearFlags();
  const ConfigurationRecord before = live.record;
  AssignFeature(live, 1, FEATURE_CUSTOM_IMAGE);  // another slot
  AssignFeature(live, 0, FEATURE_CUSTOM_IMAGE);  // the slot that already holds it
  EXPECT_EQ(std::memcmp(&before, &live.record, CONFIG_RECORD_SIZE), 0);
  ExpectNothingMarked();
}

TEST_F(RecordRules, MultiSlotFeatureMayFillEverySlot) {
  for (int slot = 0; slot < SLOT_COUNT; ++slot) AssignFeature(live, slot, FEATURE_SNIPER_MODE);
  for (int slot = 0; slot < SLOT_COUNT; ++slot) EXPECT_EQ(live.record.slots[slot].featureCode, 201);
}

TEST_F(RecordRules, AssignResetsModeAndColourButKeepsData) {
  ConfigurationRecord& record = live.record;
  record.slotMode[2] = 0xFF;
  record.SetIconColourValue(2, 7);
  // The values 7 and 1 do not occur in the default fire block {3, 6, 6, 0, 0, 0}, so an assignment
  // that reset this data would show.
  record.rapidFire[2].rateIndex = 7;
  record.autoFire[2].rateIndex = 1;
  ClearFlags();
  AssignFeature(live, 2, FEATURE_AUTO_FIRE);
  EXPECT_EQ(record.slots[2].featureCode, 209);
  EXPECT_EQ(record.slotMode[2], 0x90);  // bit 7 kept, bit 4 set, everything else cleared
  EXPECT_EQ(record.IconColour(2), 0);
  EXPECT_EQ(record.rapidFire[2].rateIndex, 7);
  EXPECT_EQ(record.autoFire[2].rateIndex, 1);
  ExpectOnlySlotMarked(2);
}

// The low three bits hold the mode, and a mode other than "Not active" also sets bit 4. For
// "Toggle F1" from 0x6E, clearing the low bits gives 0x68, bit 4 makes it 0x78 and mode 1 makes it
// 0x79.
TEST_F(RecordRules, ModeChangesFollowTheirBitRules) {
  struct Case {
    int mode;
    std::uint8_t before;
    std::uint8_t after;
  };
  // Bits 3 and 5-7 survive every mode change; "Not active" leaves bit 4 alone.
  const Case cases[] = {
      {MODE_NOT_ACTIVE, 0x7D, 0x78}, {MODE_NOT_ACTIVE, 0x05, 0x00},    {MODE_TOGGLE_F1, 0x6E, 0x79},
      {MODE_TOGGLE_F2, 0x6D, 0x7A},  {MODE_ALWAYS_ACTIVE, 0x64, 0x73}, {MODE_HOLD_F1, 0xEB, 0xFC},
      {MODE_HOLD_F2, 0x62, 0x75},    {MODE_TOGGLE_F1, 0x00, 0x11},
  };
  for (const Case& c : cases) {
    // The braces widen the byte to int, because a stream would print an 8-bit value as a
    // character.
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " from 0x" << std::hex << int{c.before});
    // Cleared for each case, or the mark left by the previous one would hide a call that sets
    // none.
    ClearFlags();
    live.record.slotMode[1] = c.before;
    SetActivationMode(live, 1, c.mode);
    EXPECT_EQ(live.record.slotMode[1], c.after);
    EXPECT_EQ(live.record.slotMode[1] & SLOT_MODE_MASK, c.mode);
    EXPECT_TRUE(live.unsavedChanges);
    EXPECT_FALSE(live.configDirty);  // a mode lives in the record alone
  }
}

TEST_F(RecordRules, AlwaysActiveOnCustomImageActivatesThePicture) {
  AssignFeature(live, 3, FEATURE_CUSTOM_IMAGE);
  SetActivationMode(live, 3, MODE_TOGGLE_F1);
  // Holding the Custom Image feature is not enough: a toggle mode leaves the picture flag clear.
  EXPECT_EQ(live.record.SizeFlags() & SIZE_FLAG_CUSTOM_IMAGE_ACTIVE, 0);
  SetActivationMode(live, 3, MODE_ALWAYS_ACTIVE);
  EXPECT_NE(live.record.SizeFlags() & SIZE_FLAG_CUSTOM_IMAGE_ACTIVE, 0);
  // Another feature's "Always active" leaves the picture flag alone.
  live.record.SetSizeFlags(0x060C);
  // Slot 0 still holds its default feature, code 201, so this call takes the path of a slot
  // without the picture.
  SetActivationMode(live, 0, MODE_ALWAYS_ACTIVE);
  EXPECT_EQ(live.record.SizeFlags(), 0x060C);
}

TEST_F(RecordRules, ReverseBitsSurviveModeChangesButNotAssignOrReset) {
  live.record.slotMode[0] = 0x10 | SLOT_MODE_REVERSE_LEFT_Y | SLOT_MODE_REVERSE_RIGHT_Y;
  SetActivationMode(live, 0, MODE_NOT_ACTIVE);
  // Passing through "Not active" and on to another mode shows that neither step drops bits 5 and
  // 6.
  SetActivationMode(live, 0, MODE_HOLD_F2);
  EXPECT_EQ(live.record.slotMode[0] & 0x60, 0x60);
  RestoreFeatureDefaults(live, 0);
  EXPECT_EQ(live.record.slotMode[0], 0x10);
  // 0x75 is both reverse bits, bit 4 and mode 5. Bit 7 is clear here, so the assignment leaves
  // 0x10 and not 0x90.
  live.record.slotMode[0] = 0x75;
  AssignFeature(live, 0, FEATURE_REVERSE_Y_AXIS);
  EXPECT_EQ(live.record.slotMode[0], 0x10);
}

TEST_F(RecordRules, IconColourIsStoredAsGiven) {
  ClearFlags();
  SetIconColour(live, 1, 17);
  EXPECT_EQ(live.record.IconColour(1), 17);
  ExpectOnlySlotMarked(1);
  SetIconColour(live, 1, -1);  // a click between swatches
  EXPECT_EQ(live.record.IconColour(1), -1);
  // The colour is kept as four bytes with its sign, so -1 fills the top byte too. It is not
  // clamped on storing; the slot picture code deals with values outside the swatches.
  EXPECT_EQ(live.record.iconColour[1][3], 0xFF);
}

TEST_F(RecordRules, ResetRestoresExactlyTheFeaturesData) {
  // Start from a record where every byte differs from the default, then reset one slot
  // per feature and compare against the bytes the reset may touch.
  struct Case {
    int feature;
    std::vector<std::pair<std::size_t, std::size_t>> restored;  // [offset, offset + size)
  };
  // Slot 1 rather than 0, so that each slot * size term counts and a reset that always hit the
  // first slot would fail.
  const int slot = 1;
  const std::size_t stick = 0x5E + slot * 6;
  // Sniper Mode restores bytes 0, 1, 3 and 4 of the slot's six stick bytes and leaves 2 and 5.
  // Rapid Fire restores its own slot's 6 bytes, while Auto Fire restores all four slots' 24; both
  // also restore the first four bytes of the rate table at 0x46. An empty list means that only the
  // mode, the colour and perhaps the size flags change.
  const std::vector<Case> cases = {
      {FEATURE_COMBO_SEQUENCES, {{0x19A, 0x19A + 880}}},
      {FEATURE_SNIPER_MODE, {{stick, stick + 2}, {stick + 3, stick + 5}}},
      {FEATURE_RAPID_FIRE, {{0x16 + slot * 6, 0x16 + slot * 6 + 6}, {0x46, 0x4A}}},
      {FEATURE_LOW_RECOIL, {{0x56 + slot * 2, 0x56 + slot * 2 + 2}}},
      {FEATURE_BUTTON_REMAPPING, {{0x76 + slot * 70, 0x76 + slot * 70 + 70}}},
      {FEATURE_REVERSE_Y_AXIS, {}},
      {FEATURE_ANALOG_SENSITIVITY, {{stick, stick + 6}}},
      {FEATURE_LEFT_HANDED_MODE, {{0x18E + slot * 3, 0x18E + slot * 3 + 3}}},
      {FEATURE_CUSTOM_IMAGE, {}},
      {FEATURE_AUTO_FIRE, {{0x2E, 0x2E + 24}, {0x46, 0x4A}}},
  };
  const auto defaults = DefaultRecord().Bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "feature " << c.feature);
    ConfigurationRecord& record = live.record;
    // A view into the live record: the loop below writes the record through it, and the final
    // comparison reads the reset's result through it.
    auto bytes = record.Bytes();
    // The complement differs from the default in every byte, 100 becoming 0x9B for example, so a
    // restored byte can never be mistaken for an untouched one.
    for (std::size_t i = 0; i < CONFIG_RECORD_SIZE; ++i) bytes[i] = static_cast<std::uint8_t>(~defaults[i]);
    // The reset picks its data by the slot's feature code, so a valid code must replace the
    // complemented one.
    record.slots[slot].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + c.feature);
    record.slotMode[slot] = 0xFF;
    record.SetSizeFlags(0xF60C);
    const ConfigurationRecord before = record;
    ClearFlags();
    RestoreFeatureDefaults(live, slot);
    ExpectOnlySlotMarked(slot);
    EXPECT_EQ(record.slotMode[slot], 0x90);
    EXPECT_EQ(record.IconColour(slot), 0);
    // Resetting Custom Image clears bits 12 and 13 of the size flags, 0xF60C to 0xC60C; the other
    // features leave the flags as they are.
    const std::uint16_t expectedFlags = c.feature == FEATURE_CUSTOM_IMAGE ? 0xC60C : 0xF60C;
    EXPECT_EQ(record.SizeFlags(), expectedFlags);
    const auto old = before.Bytes();
    for (std::size_t i = 0; i < CONFIG_RECORD_SIZE; ++i) {
      // These bytes change by rules of their own and were checked above: the size flags, this
      // slot's mode and this slot's four colour bytes.
      if (i == 0x04 || i == 0x05 || i == 0x12 + slot || (i >= 0x50C + slot * 4 && i < 0x510 + slot * 4)) continue;
      bool inRestored = false;
      for (auto [from, to] : c.restored) inRestored = inRestored || (i >= from && i < to);
      ASSERT_EQ(bytes[i], inRestored ? defaults[i] : old[i]) << "offset 0x" << std::hex << i;
    }
  }
}

TEST_F(RecordRules, OutOfRangeArgumentsChangeNothing) {
  ClearFlags();
  const ConfigurationRecord before = live.record;
  AssignFeature(live, 4, FEATURE_SNIPER_MODE);
  AssignFeature(live, -1, FEATURE_SNIPER_MODE);
  // Each bad argument lies just past its range: slots run from 0 to 3, the highest feature index
  // used here is 9 and the highest mode is 5.
  AssignFeature(live, 0, 10);
  SetActivationMode(live, 0, 6);
  SetIconColour(live, 4, 3);
  RestoreFeatureDefaults(live, -1);
  EXPECT_EQ(std::memcmp(&before, &live.record, CONFIG_RECORD_SIZE), 0);
  ExpectNothingMarked();
}

}  // namespace
}  // namespace torq
