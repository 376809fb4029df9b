// Sniper Mode, Analog Sensitivity, Low Recoil, Reverse Y-Axis and Left Handed Mode through
// the window: each case opens a page on a prepared record, moves its controls and confirms.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>

#include "tests/app/pages/page_scenario.h"

namespace torq {
namespace {

using testing::PageScenario;
using testing::ThumbX;
using testing::ThumbY;

// Left end shared by the slider tracks below: track pixel p lies at window x 160 + p, so a
// 220-pixel track ends at x 380.
constexpr int kSliderX = 160;
// The index is the row on the page, not the byte in stickScale: on the Sniper Mode page row 0
// writes byte 0 and row 3 writes byte 4, while on the Analog Sensitivity page row 1 writes byte 2.
constexpr std::array<int, 4> kRowSliderY = {312, 362, 412, 462};
constexpr std::array<int, 2> kRecoilSliderY = {332, 447};
// Centres of the round check boxes (22 x 22).
constexpr std::array<std::array<int, 2>, 2> kReverseBoxes = {{{68 + 11, 432 + 11}, {258 + 11, 432 + 11}}};
constexpr std::array<std::array<int, 2>, 3> kLeftHandedBoxes = {{{240, 325}, {240, 400}, {240, 475}}};

// The slot every case edits; its feature is set by the case's record.
constexpr int kSlot = 2;

// The callbacks run in field order, the page being opened between prepare and gestures. Those two
// may be null, which keeps the default record or confirms the page untouched; check is called
// without a null test, so a case must supply it.
struct PageCase {
  const char* name;
  int feature;
  std::function<void(ConfigurationRecord&)> prepare;  // the record the controller holds
  std::function<void(PageScenario&)> gestures;        // done on the open page before confirming
  std::function<void(const ConfigurationRecord& before, const ConfigurationRecord& after)> check;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PageCase. It makes a failing case print its name instead of its raw bytes.
void PrintTo(const PageCase& test, std::ostream* out) { *out << test.name; }

// A thumb at `fromPixel` of a 220-pixel track dragged to `toPixel`.
void DragThumb(PageScenario& page, int trackY, int fromPixel, int toPixel) {
  // The press must land on the thumb, so fromPixel has to match the value the page opens with:
  // value * 220 / 1000, which gives 110 for 500, 220 for 1000 and 22 for 100. The release point is
  // not limited to the track: toPixel 300 lets go at x 460, 80 pixels past the right end.
  page.Drag(ThumbX(kSliderX, fromPixel), ThumbY(trackY), kSliderX + toPixel, ThumbY(trackY));
}
void ClickAt(PageScenario& page, const std::array<int, 2>& point) { page.Click(point[0], point[1]); }

class PageConfirm : public PageScenario, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageConfirm, WritesTheControls) {
  const PageCase& test = GetParam();
  ConfigurationRecord record = DefaultRecord();
  // Goes in before prepare and Plug: the slot must hold the feature when the record reaches the
  // controller, and prepare can still override anything set here.
  record.slots[kSlot].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + test.feature);
  if (test.prepare) test.prepare(record);
  Plug(record);
  Dump("before");
  Open(kSlot);
  if (test.gestures) test.gestures(*this);
  Confirm();
  Dump("after");
  // Both dumps are read back after the script has run; a failed run ends the case here, before
  // check looks at them.
  ASSERT_TRUE(RunScript());
  test.check(Record("before"), Record("after"));
}

// Points into the record passed in, so the result is valid only as long as that record. Bytes 2
// and 5 belong to the triggers, the other four to the sticks.
const std::uint8_t* Scale(const ConfigurationRecord& record) { return record.stickScale[kSlot]; }

INSTANTIATE_TEST_SUITE_P(
    Pages, PageConfirm,
    ::testing::Values(PageCase{"SniperUntouched", FEATURE_SNIPER_MODE, nullptr, nullptr,
                               [](const auto&, const auto& after) {
                                 // A stored byte is a fifth of the slider value, so the default
                                 // 100 opens as 500 and comes back as 500 / 5 = 100.
                                 EXPECT_EQ((std::array<int, 6>{Scale(after)[0], Scale(after)[1], Scale(after)[2],
                                                               Scale(after)[3], Scale(after)[4], Scale(after)[5]}),
                                           (std::array<int, 6>{100, 100, 100, 100, 100, 100}));
                               }},
                      // Dragging never reaches the top value: the fully right thumb reads 999.
                      PageCase{"SniperRow0FullyRight", FEATURE_SNIPER_MODE, nullptr,
                               [](PageScenario& page) { DragThumb(page, kRowSliderY[0], 110, 300); },
                               [](const auto&, const auto& after) {
                                 // 999 / 5 is 199.8, and the fraction is dropped.
                                 EXPECT_EQ(Scale(after)[0], 199);
                                 EXPECT_EQ(Scale(after)[1], 100);
                               }},
                      // Sniper Mode leaves the trigger bytes to Analog Sensitivity; a thumb set to 1000 and
                      // not dragged keeps 200.
                      PageCase{"SniperRow3FullyLeftKeepsTriggers", FEATURE_SNIPER_MODE,
                               [](ConfigurationRecord& record) {
                                 // 7 and 9 differ from the default 100, so a page that reset the
                                 // trigger bytes or wrote them from a slider would fail the
                                 // checks.
                                 record.stickScale[kSlot][2] = 7;
                                 record.stickScale[kSlot][5] = 9;
                                 record.stickScale[kSlot][0] = 200;
                               },
                               [](PageScenario& page) { DragThumb(page, kRowSliderY[3], 110, -40); },
                               [](const auto&, const auto& after) {
                                 EXPECT_EQ(Scale(after)[4], 0);
                                 EXPECT_EQ(Scale(after)[0], 200);
                                 EXPECT_EQ(Scale(after)[2], 7);
                                 EXPECT_EQ(Scale(after)[5], 9);
                               }},
                      PageCase{"AnalogAveragesEachStick", FEATURE_ANALOG_SENSITIVITY,
                               [](ConfigurationRecord& record) {
                                 // Both pairs have an odd sum, so the checks also fix the
                                 // rounding: 201 / 2 and 61 / 2 lose their half and give 100 and
                                 // 30, and each average goes to both bytes of its pair.
                                 record.stickScale[kSlot][0] = 150;
                                 record.stickScale[kSlot][1] = 51;
                                 record.stickScale[kSlot][3] = 20;
                                 record.stickScale[kSlot][4] = 41;
                                 record.stickScale[kSlot][5] = 60;
                               },
                               nullptr,
                               [](const auto&, const auto& after) {
                                 EXPECT_EQ(Scale(after)[0], 100);
                                 EXPECT_EQ(Scale(after)[1], 100);
                                 EXPECT_EQ(Scale(after)[3], 30);
                                 EXPECT_EQ(Scale(after)[4], 30);
                                 EXPECT_EQ(Scale(after)[5], 60);
                               }},
                      // Pixel 23 reads 104 (22 would read 99: the stored ratio is just below 1000 / 220).
                      PageCase{"AnalogLeftTriggerDragged", FEATURE_ANALOG_SENSITIVITY, nullptr,
                               [](PageScenario& page) { DragThumb(page, kRowSliderY[1], 110, 23); },
                               [](const auto&, const auto& after) { EXPECT_EQ(Scale(after)[2], 20); }},
                      // 37 % opens at value 370 (pixel 81) and is written back as it was.
                      PageCase{"LowRecoilUntouched", FEATURE_LOW_RECOIL,
                               [](ConfigurationRecord& record) { record.lowRecoil[kSlot][0] = 37; }, nullptr,
                               [](const auto&, const auto& after) {
                                 // The page keeps the value 370 instead of working it out again
                                 // from the thumb's place, and 370 / 10 gives 37. Read from pixel
                                 // 81 it would be 81 * 1000 / 220 = 368 and be stored as 36, which
                                 // is what the next case gets by dragging there.
                                 EXPECT_EQ(after.lowRecoil[kSlot][0], 37);
                                 EXPECT_EQ(after.lowRecoil[kSlot][1], 100);
                               }},
                      PageCase{"LowRecoilLeftDraggedToPixel81", FEATURE_LOW_RECOIL, nullptr,
                               [](PageScenario& page) { DragThumb(page, kRecoilSliderY[0], 220, 81); },
                               [](const auto&, const auto& after) { EXPECT_EQ(after.lowRecoil[kSlot][0], 36); }},
                      PageCase{"LowRecoilRightFullyRight", FEATURE_LOW_RECOIL,
                               [](ConfigurationRecord& record) { record.lowRecoil[kSlot][1] = 10; },
                               [](PageScenario& page) { DragThumb(page, kRecoilSliderY[1], 22, 260); },
                               [](const auto&, const auto& after) { EXPECT_EQ(after.lowRecoil[kSlot][1], 99); }},
                      // The other six bits of the mode byte stay as they were.
                      PageCase{"ReverseRightOn0x13", FEATURE_REVERSE_Y_AXIS,
                               [](ConfigurationRecord& record) { record.slotMode[kSlot] = 0x13; },
                               [](PageScenario& page) { ClickAt(page, kReverseBoxes[1]); },
                               [](const auto&, const auto& after) { EXPECT_EQ(after.slotMode[kSlot], 0x53); }},
                      PageCase{"ReverseBothOff0xF5", FEATURE_REVERSE_Y_AXIS,
                               [](ConfigurationRecord& record) { record.slotMode[kSlot] = 0xF5; },
                               [](PageScenario& page) {
                                 // Bit 0x20 belongs to the first box and 0x40 to the second. 0xF5
                                 // has both set, so the boxes open checked and the two clicks
                                 // clear them: 0xF5 without 0x60 is 0x95. In the case before, 0x13
                                 // has neither, and one click on the second box adds 0x40 to give
                                 // 0x53.
                                 ClickAt(page, kReverseBoxes[0]);
                                 ClickAt(page, kReverseBoxes[1]);
                               },
                               [](const auto&, const auto& after) { EXPECT_EQ(after.slotMode[kSlot], 0x95); }},
                      PageCase{"LeftHandedStoredOrder", FEATURE_LEFT_HANDED_MODE,
                               [](ConfigurationRecord& record) {
                                 record.leftHanded[kSlot][0] = 1;
                                 record.leftHanded[kSlot][2] = 1;
                               },
                               nullptr,
                               [](const auto&, const auto& after) {
                                 EXPECT_EQ((std::array<int, 3>{after.leftHanded[kSlot][0], after.leftHanded[kSlot][1],
                                                               after.leftHanded[kSlot][2]}),
                                           (std::array<int, 3>{1, 0, 1}));
                               }},
                      // The first box is the pad row, stored in the last byte.
                      PageCase{"LeftHandedFirstBox", FEATURE_LEFT_HANDED_MODE, nullptr,
                               [](PageScenario& page) { ClickAt(page, kLeftHandedBoxes[0]); },
                               [](const auto&, const auto& after) {
                                 EXPECT_EQ((std::array<int, 3>{after.leftHanded[kSlot][0], after.leftHanded[kSlot][1],
                                                               after.leftHanded[kSlot][2]}),
                                           (std::array<int, 3>{0, 0, 1}));
                               }}),
    testing::CaseName());

TEST_F(PageScenario, ReverseYDroppedOnASlotWithItsRightBoxChecked) {
  Plug();
  Assign(FEATURE_REVERSE_Y_AXIS, 3);
  Open(3);
  Click(kReverseBoxes[1][0], kReverseBoxes[1][1]);
  Confirm();
  Dump("after");
  ASSERT_TRUE(RunScript());
  // The drop leaves 0x10 in the mode byte, and the checked right box adds 0x40: 0x10 | 0x40 =
  // 0x50.
  EXPECT_EQ(Record("after").slotMode[3], 0x50);
}

}  // namespace
}  // namespace torq
