// The Rapid Fire and Auto Fire page through the window: the twelve button pictures, the rate
// slider and its snap to the eight steps, and what confirming writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "tests/app/pages/page_scenario.h"

namespace torq {
namespace {

using testing::ThumbX;
using testing::ThumbY;

constexpr int kRateTrackX = 160, kRateTrackY = 472;
// Button row r's picture is 44 x 48 at these corners (A B X Y / LS LB LT START / RS RB RT BACK).
constexpr std::array<std::array<int, 2>, 12> kButtonCorners = {{{24, 296},
                                                                {74, 296},
                                                                {124, 296},
                                                                {174, 296},
                                                                {24, 350},
                                                                {74, 350},
                                                                {124, 350},
                                                                {174, 350},
                                                                {24, 404},
                                                                {74, 404},
                                                                {124, 404},
                                                                {174, 404}}};

std::array<std::uint8_t, 6> Bytes(const FireRecord& fire) {
  std::array<std::uint8_t, 6> bytes{};
  std::memcpy(bytes.data(), &fire, bytes.size());
  return bytes;
}

class FirePage : public testing::PageScenario {
 protected:
  void ClickButton(int row) { Click(kButtonCorners[row][0] + 22, kButtonCorners[row][1] + 24); }
  void DragRate(int fromPixel, int toPixel) {
    Drag(ThumbX(kRateTrackX, fromPixel), ThumbY(kRateTrackY), kRateTrackX + toPixel, ThumbY(kRateTrackY));
  }
};

TEST_F(FirePage, RateDraggedToPixel140AndEveryButtonGivesTheCheckedBytes) {
  Plug();
  Open(2);  // Rapid Fire; rateIndex 3 puts the thumb at pixel 94
  DragRate(94, 140);
  for (int row = 0; row < 12; ++row) ClickButton(row);
  Confirm();
  Dump("after");
  ASSERT_TRUE(RunScript());
  EXPECT_EQ(Bytes(Record("after").rapidFire[2]), (std::array<std::uint8_t, 6>{0x04, 0x06, 0x06, 0x00, 0xF3, 0xF3}));
}

struct RateCase {
  const char* name;
  int toPixel;  // -1: the slider is not touched
  std::uint8_t rateIndex;
};

void PrintTo(const RateCase& test, std::ostream* out) { *out << test.name; }

class RateSnap : public FirePage, public ::testing::WithParamInterface<RateCase> {};

// The thumb settles on the nearest step after the release; the timings follow the step from
// the rate table (the default record holds 6, 6 at step 3, the table 8, 8).
TEST_P(RateSnap, ReleaseSettlesOnTheNearestStep) {
  Plug();
  Open(2);
  if (GetParam().toPixel >= 0) DragRate(94, GetParam().toPixel);
  Confirm();
  Dump("after");
  ASSERT_TRUE(RunScript());
  const ConfigurationRecord after = Record("after");
  const std::uint8_t rate = GetParam().rateIndex;
  EXPECT_EQ(Bytes(after.rapidFire[2]),
            (std::array<std::uint8_t, 6>{rate, after.fireRates[rate][0], after.fireRates[rate][1], 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Pixels, RateSnap,
                         ::testing::Values(RateCase{"Untouched", -1, 3}, RateCase{"Pixel140", 140, 4},
                                           RateCase{"Pixel205", 205, 7}, RateCase{"FullRight", 220, 7},
                                           RateCase{"FullLeft", 0, 0}, RateCase{"Pixel109", 109, 3}),
                         testing::CaseName());

TEST_F(FirePage, StoredButtonsOpenCheckedAndBitsNoButtonOwnsAreDropped) {
  ConfigurationRecord record = DefaultRecord();
  record.rapidFire[2].SetButtonMask(0x000C | FIRE_BUTTON_LT);
  record.rapidFire[2].zero = 0x55;
  Plug(record);
  Open(2);
  ClickButton(0);  // A on
  Confirm();
  Dump("after");
  ASSERT_TRUE(RunScript());
  const FireRecord& fire = Record("after").rapidFire[2];
  EXPECT_EQ(fire.ButtonMask(), FIRE_BUTTON_LT | FIRE_BUTTON_A);
  EXPECT_EQ(fire.zero, 0);
}

TEST_F(FirePage, AutoFireAndRapidFireEditTheirOwnRecordsOnEachSlot) {
  Plug(testing::RecordWithFeatures(FEATURE_RAPID_FIRE, FEATURE_AUTO_FIRE, FEATURE_RAPID_FIRE, FEATURE_LOW_RECOIL));
  Open(0);
  ClickButton(0);
  DragRate(94, 0);
  Confirm();
  Open(2);
  ClickButton(11);
  Confirm();
  Open(1);  // Auto Fire
  ClickButton(3);
  DragRate(94, 220);
  Confirm();
  Dump("after");
  ASSERT_TRUE(RunScript());
  const ConfigurationRecord after = Record("after");
  const ConfigurationRecord& before = DefaultRecord();
  EXPECT_EQ(after.rapidFire[0].ButtonMask(), FIRE_BUTTON_A);
  EXPECT_EQ(after.rapidFire[0].rateIndex, 0);
  EXPECT_EQ(after.rapidFire[2].ButtonMask(), FIRE_BUTTON_BACK);
  EXPECT_EQ(after.rapidFire[2].rateIndex, 3);
  EXPECT_EQ(after.autoFire[1].ButtonMask(), FIRE_BUTTON_Y);
  EXPECT_EQ(after.autoFire[1].rateIndex, 7);
  // Each page wrote only its own record.
  EXPECT_EQ(Bytes(after.autoFire[0]), Bytes(before.autoFire[0]));
  EXPECT_EQ(Bytes(after.autoFire[2]), Bytes(before.autoFire[2]));
  EXPECT_EQ(Bytes(after.rapidFire[1]), Bytes(before.rapidFire[1]));
}

}  // namespace
}  // namespace torq
