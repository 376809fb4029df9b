/*
 * Drives the main screen one frame at a time with a pointer position and button bits (1 left, 2
 * right), then reads back its hover, tooltip, help and drag state or counts pixels of a rendered
 * picture. A press on a palette entry starts a drag, held frames carry it, and the record changes
 * only in the frame that releases it over a slot. Frame updates the state and Render draws it, so
 * a pixel check needs a Render after the last change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/controller_fade.h"
#include "tests/app/main_screen_fixture.h"

namespace torq {
namespace {

using testing::MainScreenTest;
using testing::PaletteX;
using testing::PaletteY;
using testing::SlotX;
using testing::SlotY;

using HitTest = MainScreenTest;

TEST_F(HitTest, PaletteEntriesAndSlotsByTheirEdges) {
  struct Case {
    int x, y, target;
  };
  // Icons are 54 pixels square, both edge pixels included: entry 0 covers x 617 to 670 and y 352
  // to 405, so 671 and 406 miss. Slots follow the palette in the numbering, slot 0 being target
  // 10. Between slot 0, ending at x 492, and slot 1, starting at 499, lies a gap that hits
  // nothing.
  const Case cases[] = {
      {617, 352, 0},  {670, 405, 0},  {671, 352, -1}, {617, 406, -1}, {745, 352, 2}, {873, 418, 9},
      {926, 471, 9},  {927, 471, -1}, {439, 44, 10},  {492, 97, 10},  {493, 44, -1}, {499, 44, 11},
      {439, 104, 12}, {552, 157, 13}, {553, 157, -1}, {300, 300, -1},
  };
  for (const Case& c : cases) {
    Frame(c.x, c.y);
    EXPECT_EQ(program->mainScreen.State().hoverTarget, c.target) << c.x << "," << c.y;
  }
}

TEST_F(HitTest, TooltipCountStartsAtZeroAndRestartsOnAnotherIcon) {
  // The first frame over an icon sets the count to 0 and later ones add 1, so 61 frames give 60.
  for (int frame = 1; frame <= 61; ++frame) Frame(PaletteX(4), PaletteY(4));
  EXPECT_EQ(program->mainScreen.State().tooltipFeature, 4);
  EXPECT_EQ(program->mainScreen.State().tooltipFrames, 60);  // not yet above the delay
  Frame(PaletteX(4), PaletteY(4));
  EXPECT_EQ(program->mainScreen.State().tooltipFrames, 61);
  Frame(PaletteX(5), PaletteY(5));
  EXPECT_EQ(program->mainScreen.State().tooltipFeature, 5);
  EXPECT_EQ(program->mainScreen.State().tooltipFrames, 0);
  for (int frame = 0; frame < 200; ++frame) Frame(PaletteX(5), PaletteY(5));
  // The count stops at 100 instead of growing with the 200 frames.
  EXPECT_EQ(program->mainScreen.State().tooltipFrames, 100);
}

TEST_F(HitTest, TooltipIsDrawnOnlyAfterTheDelayAndNeverOverASlot) {
  const int x = PaletteX(2), y = PaletteY(2);
  // Counts the tooltip's body colour in a box under the pointer. The screen behind may hold the
  // same colour, so the test compares two counts instead of expecting 0 beforehand.
  auto tooltipPixels = [&] { return CountPixels(x - 80, y + 25, 160, 22, 0xFF303030); };
  for (int frame = 0; frame < 61; ++frame) Frame(x, y);
  Render();
  const int before = tooltipPixels();
  Frame(x, y);
  Render();
  EXPECT_GT(tooltipPixels(), before + 300);

  for (int frame = 0; frame < 100; ++frame) Frame(SlotX(0), SlotY(0));
  EXPECT_EQ(program->mainScreen.State().tooltipFrames, 0);
  EXPECT_EQ(program->mainScreen.State().tooltipFeature, -1);
}

TEST_F(HitTest, TooltipStaysInsideTheWindow) {
  // Entry 4's tooltip near the right edge would run past it without the clamp: shown after
  // 80 frames over the entry, then drawn at a pointer that has moved to the corner since.
  for (int frame = 0; frame <= 80; ++frame) Frame(PaletteX(4), PaletteY(4));
  ASSERT_EQ(program->mainScreen.State().tooltipFrames, 80);
  // Set on the shell directly, without a Frame, so the hover state keeps its count of 80 while
  // Render sees the new pointer.
  program->shell.mouse = MouseSample{1020, 590, 0, 0};
  Render();
  const int width = static_cast<int>(smallFont->GetStringWidth("Button Remapping")) + 22;
  const int height = static_cast<int>(smallFont->GetHeight());
  // Body from (1019 - w, 595 - h): its bottom-right pixel is the outline's, inside the window.
  EXPECT_GT(CountPixels(1019 - width, 595 - height, width, height, 0xFF303030), width * height / 3);
  EXPECT_EQ(CountPixels(1019 - width, 596, width, 4, 0xFF303030), 0);
}

TEST_F(HitTest, HelpKeepsThePaletteFeatureOverEmptyScreenButNotASlot) {
  Frame(PaletteX(3), PaletteY(3));
  EXPECT_EQ(program->mainScreen.State().helpFeature, 3);
  Frame(300, 560);
  EXPECT_EQ(program->mainScreen.State().helpFeature, 3);
  Frame(SlotX(1), SlotY(1));
  EXPECT_EQ(program->mainScreen.State().helpFeature, -1);
  // Passing over the slot cleared the feature, and going back to empty screen does not restore it.
  Frame(300, 560);
  EXPECT_EQ(program->mainScreen.State().helpFeature, -1);
}

TEST_F(HitTest, HelpPanelShowsTextOnlyWhenThereIsSomethingToSay) {
  Frame(300, 560);
  Render();
  // Taken before an icon is hovered: afterwards the help would stay on over empty screen and spoil
  // this baseline.
  const int empty = CountPixels(28, 270, 420, 266, 0xFFFFFFFF);
  Frame(PaletteX(0), PaletteY(0));
  Render();
  const int withHelp = CountPixels(28, 270, 420, 266, 0xFFFFFFFF);
  EXPECT_GT(withHelp, empty + 200);
  // Over a slot: the slot's title and the "Change Settings" text.
  Frame(SlotX(2), SlotY(2));
  Render();
  EXPECT_GT(CountPixels(28, 270, 420, 266, 0xFFFFFFFF), empty + 200);
}

class Drag : public MainScreenTest {
 protected:
  // Presses on palette entry `entry`, moves over a few frames to (x, y) and lets go there.
  void DragAndDrop(int entry, int x, int y) {
    Frame(PaletteX(entry), PaletteY(entry));
    Frame(PaletteX(entry), PaletteY(entry), 1);
    Frame((PaletteX(entry) + x) / 2, (PaletteY(entry) + y) / 2, 1);
    Frame(x, y, 1);
    // The drop happens in this frame: the button goes up at the place where the last held frame
    // left the pointer.
    Frame(x, y, 0);
  }
  std::array<std::uint8_t, CONFIG_RECORD_SIZE> RecordBytes() {
    std::array<std::uint8_t, CONFIG_RECORD_SIZE> bytes{};
    std::ranges::copy(program->live.record.Bytes(), bytes.begin());
    return bytes;
  }
};

TEST_F(Drag, RapidFireOntoSlotThreeTakesTheSlotWithModeAndColourReset) {
  ConfigurationRecord& record = program->live.record;
  record.slotMode[3] = 0xFF;
  record.SetIconColourValue(3, 7);
  program->live.unsavedChanges = false;
  // Entry 2 at (745, 352), slot 3 at (499, 104).
  Frame(745, 352);
  EXPECT_EQ(Frame(745, 352, 1), kUpdatePointerTaken);
  EXPECT_TRUE(program->mainScreen.State().dragging);
  EXPECT_EQ(program->mainScreen.State().draggedFeature, 2);
  EXPECT_EQ(Frame(600, 200, 1), kUpdatePointerTaken);
  // Half of the 54-pixel icon is 27, which puts its centre on the pointer.
  EXPECT_EQ(program->mainScreen.State().dragIcon.left, 600 - 27);
  EXPECT_EQ(program->mainScreen.State().dragIcon.top, 200 - 27);
  Frame(499, 104, 1);
  EXPECT_EQ(record.slots[3].featureCode, 203);  // nothing before the release
  EXPECT_EQ(Frame(499, 104, 0), kUpdatePointerFree);
  EXPECT_FALSE(program->mainScreen.State().dragging);
  EXPECT_EQ(record.slots[3].featureCode, 202);
  // The drop keeps bit 0x80, sets 0x10 and clears the rest: 0xFF becomes 0x90.
  EXPECT_EQ(record.slotMode[3], (0xFF & 0x90) | 0x10);
  EXPECT_EQ(record.IconColour(3), 0);
  EXPECT_TRUE(program->live.unsavedChanges);
}

TEST_F(Drag, SameFeatureOntoItsOwnSlotResetsModeAndColour) {
  ConfigurationRecord& record = program->live.record;
  ASSERT_EQ(record.slots[0].featureCode, 201);
  record.slotMode[0] = 0x13;
  record.SetIconColourValue(0, 5);
  DragAndDrop(1, SlotX(0), SlotY(0));
  EXPECT_EQ(record.slots[0].featureCode, 201);
  EXPECT_EQ(record.slotMode[0] & SLOT_MODE_MASK, 0);
  EXPECT_EQ(record.IconColour(0), 0);
}

TEST_F(Drag, OnceOnlyFeatureAlreadyPlacedIsRefusedEverywhere) {
  DragAndDrop(8, SlotX(1), SlotY(1));  // Custom Image into slot 1
  ASSERT_EQ(program->live.record.slots[1].featureCode, 208);
  // A mark that a reset would wipe, so the byte comparison also shows that the slot holding the
  // feature was left alone, unlike the slot in the test above.
  program->live.record.slotMode[1] = 0x13;
  const auto before = RecordBytes();
  DragAndDrop(8, SlotX(2), SlotY(2));
  DragAndDrop(8, SlotX(1), SlotY(1));  // also onto the slot that holds it
  EXPECT_EQ(RecordBytes(), before);
}

TEST_F(Drag, ReleasedAwayFromTheSlotsChangesNothing) {
  const auto before = RecordBytes();
  DragAndDrop(2, 300, 300);
  DragAndDrop(2, PaletteX(6), PaletteY(6));
  EXPECT_EQ(RecordBytes(), before);
  EXPECT_FALSE(program->mainScreen.State().dragging);
}

TEST_F(Drag, RightButtonOnThePaletteStartsNoDrag) {
  Frame(PaletteX(2), PaletteY(2), 2);
  EXPECT_FALSE(program->mainScreen.State().dragging);
  // Adding the left button while the right one is held does not start a drag either.
  Frame(PaletteX(2), PaletteY(2), 3);
  EXPECT_FALSE(program->mainScreen.State().dragging);
}

TEST_F(Drag, HelpFollowsTheDraggedFeature) {
  Frame(PaletteX(6), PaletteY(6), 1);
  Frame(SlotX(0), SlotY(0), 1);
  EXPECT_EQ(program->mainScreen.State().helpFeature, -1);  // over a slot
  EXPECT_EQ(program->mainScreen.State().draggedFeature, 6);
  Render();
  // The help panel shows the dragged feature's title and text.
  EXPECT_GT(CountPixels(28, 336, 420, 200, 0xFFFFFFFF), 200);
}

TEST_F(Drag, ADragTheControllerTookAlongIsNotDroppedLater) {
  Frame(PaletteX(2), PaletteY(2), 1);
  Frame(SlotX(3), SlotY(3), 1);
  // The controller leaves: the fade out runs and the release happens there.
  program->controllerFade.BeginFadeOut();
  Frame(SlotX(3), SlotY(3), 0);
  // Back in the working state with the button already up, a drag still remembered would be dropped
  // on slot 3 here.
  program->shell.appState = STATE_WORKING;
  Frame(SlotX(3), SlotY(3), 0);
  EXPECT_EQ(program->live.record.slots[3].featureCode, 203);
  EXPECT_FALSE(program->mainScreen.State().dragging);
}

TEST_F(Drag, AMenuOpenWhenTheControllerLeavesIsClosed) {
  Frame(SlotX(1), SlotY(1), 2);
  ASSERT_TRUE(program->slotMenu.IsOpen());
  program->controllerFade.BeginFadeOut();
  // Closed by BeginFadeOut itself, as no frame has run in between.
  EXPECT_FALSE(program->slotMenu.IsOpen());
}

TEST_F(Drag, DraggedIconIsDrawnCentredOnThePointer) {
  Frame(PaletteX(2), PaletteY(2), 1);
  Frame(200, 250, 1);
  Render();
  const std::uint32_t withDrag = engine.PixelAt(200, 250);
  // Letting go over empty screen removes the icon, so the pixel under the pointer changes.
  Frame(200, 250, 0);
  Render();
  EXPECT_NE(engine.PixelAt(200, 250), withDrag);
}

}  // namespace
}  // namespace torq
