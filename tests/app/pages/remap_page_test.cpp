// Button Remapping through the window: icons dragged from the palette and between the
// call-out circles, and the codes and gains confirming writes into the slot's block.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/app/pages/page_scenario.h"

namespace torq {
namespace {

// Centres of the palette icons (27 x 30) and call-out circles (18 x 19) the cases use.
struct Point {
  int x, y;
};
constexpr Point kPaletteA{320 + 13, 314 + 15};
constexpr Point kCircleA{276 + 9, 460 + 9};
constexpr Point kCircleB{276 + 9, 397 + 9};
constexpr Point kCircleX{276 + 9, 430 + 9};
constexpr Point kCircleLT{36 + 9, 306 + 9};
constexpr Point kRightHalf{400, 450};       // beside the controller, no palette icon
constexpr Point kBetweenCircles{150, 400};  // on the controller picture, no circle

// Input indices of the circles above.
constexpr int kInputA = 10, kInputB = 11, kInputX = 12, kInputLT = 14;

struct MapEntry {
  int input;
  std::uint8_t code;
  std::uint16_t gain;
};

struct RemapCase {
  const char* name;
  Point from, to;
  const char* button;
  std::vector<MapEntry> changed;  // everything else keeps the default block's values
};

void PrintTo(const RemapCase& test, std::ostream* out) { *out << test.name; }

class RemapDrop : public testing::PageScenario, public ::testing::WithParamInterface<RemapCase> {};

TEST_P(RemapDrop, ConfirmWritesTheDroppedAssignment) {
  const RemapCase& test = GetParam();
  Plug();
  Open(1);  // Button Remapping
  if (test.from.x != 0) Drag(test.from.x, test.from.y, test.to.x, test.to.y, test.button);
  Confirm();
  Dump("after");
  ASSERT_TRUE(RunScript());
  ButtonMapBlock expected = DefaultRecord().buttonMap[1];
  for (const MapEntry& entry : test.changed) {
    expected.target[entry.input] = entry.code;
    expected.SetGain(entry.input, entry.gain);
  }
  const ConfigurationRecord after = Record("after");
  for (int input = 0; input < BUTTON_MAP_TARGETS; ++input)
    EXPECT_EQ(after.buttonMap[1].target[input], expected.target[input]) << input;
  for (int input = 0; input < BUTTON_MAP_GAINS; ++input)
    EXPECT_EQ(after.buttonMap[1].Gain(input), expected.Gain(input)) << input;
}

INSTANTIATE_TEST_SUITE_P(Drops, RemapDrop,
                         ::testing::Values(
                             // The identity block shows every icon in its own circle and is written back as it was.
                             RemapCase{"Untouched", {}, {}, "left", {}},
                             // Two physical buttons now act as A.
                             RemapCase{"PaletteOntoOccupiedCircle", kPaletteA, kCircleB, "left", {{kInputB, 11, 1}}},
                             RemapCase{"CircleOffTheController", kCircleLT, kRightHalf, "left", {{kInputLT, 0, 0}}},
                             RemapCase{"CircleOntoThePictureBetweenCircles", kCircleLT, kBetweenCircles, "left", {}},
                             RemapCase{"PaletteOffThePicture", kPaletteA, kRightHalf, "left", {}},
                             // A moves; X's own icon is gone, not swapped into A's circle.
                             RemapCase{
                                 "CircleOntoCircle", kCircleA, kCircleX, "left", {{kInputA, 0, 0}, {kInputX, 11, 1}}},
                             RemapCase{"CircleOntoItself", kCircleA, kCircleA, "left", {}},
                             RemapCase{"RightButtonStartsNoDrag", kPaletteA, kCircleB, "right", {}}),
                         testing::CaseName());

TEST_F(RemapDrop, UnknownCodeShowsAnEmptyCircleAndIsWrittenAsNone) {
  ConfigurationRecord record = DefaultRecord();
  record.buttonMap[1].target[kInputB] = 4;
  Plug(record);
  Open(1);
  Confirm();
  Dump("after");
  ASSERT_TRUE(RunScript());
  const ButtonMapBlock& map = Record("after").buttonMap[1];
  EXPECT_EQ(map.target[kInputB], 0);
  EXPECT_EQ(map.Gain(kInputB), 0);
  EXPECT_EQ(map.target[kInputA], 11);
}

}  // namespace
}  // namespace torq
