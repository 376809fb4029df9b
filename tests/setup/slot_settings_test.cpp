// The set-up keys read from a record and applied back change no byte, whatever the record
// holds, and the window's rules refuse what the window would not do.
#include "setup/slot_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration_record.h"

namespace torq {
namespace {

using nlohmann::ordered_json;

std::vector<std::uint8_t> BytesOf(const ConfigurationRecord& record) {
  return {record.Bytes().begin(), record.Bytes().end()};
}

// Every feature in slot 1 over a record with values no key can write: a colour from between
// the swatches, mode bits 6 and 7, out-of-range sliders, remap codes no button stands for,
// a swap byte of 2, unowned fire mask bits.
TEST(SlotSettings, ReadKeysAppliedBackLeaveEveryByte) {
  for (int feature = -1; feature < FEATURE_COUNT; ++feature) {
    ConfigurationRecord record = DefaultRecord();
    record.slots[0].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + (feature < 0 ? 55 : feature));
    record.slotMode[0] = 0xF7;
    record.SetIconColourValue(0, -1);
    record.rapidFire[0].rateIndex = 9;
    record.rapidFire[0].SetButtonMask(0xFFFF);
    record.autoFire[0].timing1 = 77;
    record.stickScale[0][0] = 250;
    record.stickScale[0][1] = 3;
    record.lowRecoil[0][1] = 180;
    record.buttonMap[0].target[10] = 99;
    record.buttonMap[0].SetGain(11, 7);
    record.leftHanded[0][2] = 2;
    LiveConfiguration live;
    live.record = record;
    SetupTarget target{live};
    const ordered_json settings = ReadSlotSettings(record, nullptr, 0);
    const auto applied = ApplySlotSettings(target, 0, settings);
    ASSERT_TRUE(applied.Ok()) << feature << ": " << applied.GetError().Message();
    EXPECT_EQ(BytesOf(live.record), BytesOf(record)) << "feature " << feature << ": " << settings.dump();
    EXPECT_FALSE(live.unsavedChanges) << feature;
  }
}

TEST(SlotSettings, RefusalsNameTheKeyAndChangeNothing) {
  struct Case {
    ordered_json changes;
    std::string key;
  };
  const std::vector<Case> cases = {
      {{{"feature", "reverse-y-axis"}}, "feature"},  // slot 3 holds it below
      {{{"feature", "warp-drive"}}, "feature"},
      {{{"mode", "sometimes"}}, "mode"},
      {{{"colour", 18}}, "colour"},
      {{{"left-x", 10}}, "left-x"},  // slot 1 holds Low Recoil below
      {{{"rumble-left", 101}}, "rumble-left"},
      {{{"mode", "always"}, {"rumble-right", -1}}, "rumble-right"},   // the mode goes back too
      {{{"feature", "combo-sequences"}, {"combos", {1}}}, "combos"},  // a profile holds no combo list
  };
  for (const Case& refused : cases) {
    ConfigurationRecord record = DefaultRecord();
    record.slots[0].featureCode = FEATURE_CODE_BASE + FEATURE_LOW_RECOIL;
    record.slots[2].featureCode = FEATURE_CODE_BASE + FEATURE_REVERSE_Y_AXIS;
    LiveConfiguration live;
    live.record = record;
    SetupTarget target{live};
    const ordered_json& changes = refused.changes;
    const auto applied = ApplySlotSettings(target, 0, changes);
    ASSERT_FALSE(applied.Ok()) << changes.dump();
    EXPECT_EQ(applied.GetError().key, refused.key) << changes.dump();
    EXPECT_EQ(BytesOf(live.record), BytesOf(record)) << changes.dump();
    EXPECT_FALSE(live.configDirty) << changes.dump();
  }
}

TEST(SlotSettings, FireRateCopiesItsTimingsAndAnalogRowsSetBothAxes) {
  LiveConfiguration live;
  live.record = DefaultRecord();
  SetupTarget target{live};
  ASSERT_TRUE(ApplySlotSettings(target, 2, {{"rate", 8}, {"buttons", {"Y", "LB"}}}).Ok());
  const FireRecord& fire = live.record.rapidFire[2];
  EXPECT_EQ(fire.rateIndex, 7);
  EXPECT_EQ(fire.timing1, live.record.fireRates[7][0]);
  EXPECT_EQ(fire.timing2, live.record.fireRates[7][1]);
  EXPECT_EQ(fire.ButtonMask(), FIRE_BUTTON_Y | FIRE_BUTTON_LB);
  EXPECT_TRUE(live.unsavedChanges);
  EXPECT_FALSE(live.configDirty);  // the record alone, as the page's confirm

  ASSERT_TRUE(ApplySlotSettings(target, 0, {{"feature", "analog-sensitivity"}, {"left-stick", 40}}).Ok());
  EXPECT_EQ(live.record.stickScale[0][0], 40);
  EXPECT_EQ(live.record.stickScale[0][1], 40);
  EXPECT_EQ(live.record.slotMode[0], 0x10);  // the assignment's mode: not active, bit 4
  EXPECT_TRUE(live.configDirty);
}

}  // namespace
}  // namespace torq
