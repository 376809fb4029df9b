/*
 * Drives the slot context menu of the main screen through simulated frames and checks what it does
 * to the menu's state, the live record, the file dialogs and the drawn pixels. The helpers in Menu
 * compute pointer positions from the live state, so the tests follow the font's line height
 * instead of fixed coordinates. Picker builds on Menu and also opens the colour picker. A test
 * opens the menu first, then hovers or clicks, because row positions are read from the rows of the
 * current menu.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/profile_commands.h"
#include "profiles/profile_storage.h"
#include "tests/app/main_screen_fixture.h"

namespace torq {
namespace {

using testing::MainScreenTest;
using testing::SlotX;
using testing::SlotY;

class Menu : public MainScreenTest {
 protected:
  // Right press on a slot and its release: the menu stays open.
  void OpenOnSlot(int slot, int x = -1, int y = -1) {
    // A negative coordinate selects the slot's own point, so a caller can override x and y
    // separately.
    if (x < 0) x = SlotX(slot);
    if (y < 0) y = SlotY(slot);
    Frame(x, y, 2);
    Frame(x, y, 0);
    ASSERT_TRUE(program->slotMenu.IsOpen());
  }
  int LineHeight() const { return static_cast<int>(smallFont->GetHeight()); }
  // The hit band of a row: rows start at the menu's top edge.
  int RowTop(int row) const {
    const ContextMenuState& menu = program->slotMenu.State();
    int y = menu.top;
    // Separators take 16 pixels and other rows a text line. Row 2 follows the title and one
    // separator, so with a line height of 20 it starts at top + 36.
    for (int r = 0; r < row; ++r) y += menu.items[r].rowKind == MENU_ROW_SEPARATOR ? 16 : LineHeight();
    return y;
  }
  // Half a text line is added for separators too, so the point stays inside their 16 pixels only
  // while the line height is below 32.
  int RowMiddleY(int row) const { return RowTop(row) + LineHeight() / 2; }
  int MenuMiddleX() const { return program->slotMenu.State().left + program->slotMenu.State().width / 2; }
  // A left click at (x, y) while the menu is open, then the release it swallows.
  void MenuClick(int x, int y) {
    // The pointer arrives with no button down, so the next frame is a fresh press. Without the
    // last frame, a click that closed the menu would still be swallowed when the next step begins.
    Frame(x, y, 0);
    Frame(x, y, 1);
    Frame(x, y, 0);
  }
};

TEST_F(Menu, RightPressOnASlotOpensItAtThePointer) {
  EXPECT_EQ(Frame(460, 60, 2), kUpdatePointerTaken);
  ASSERT_TRUE(program->slotMenu.IsOpen());
  const ContextMenuState& menu = program->slotMenu.State();
  EXPECT_EQ(menu.menuSlot, 0);
  EXPECT_EQ(menu.left, 460);
  EXPECT_EQ(menu.top, 60);
  EXPECT_STREQ(menu.items[0].text, "Sniper Mode");
  EXPECT_GE(menu.width, 200);
  // The text's width plus 26, but at least 200: a text of 160 gives 200, one of 190 gives 216.
  EXPECT_EQ(menu.width,
            std::max(200, static_cast<int>(smallFont->GetStringWidth("Reset feature to default setting")) + 26));
  // The rows use all but 10 pixels of this. With a line height of 20 it is 10 + 112 + 220 = 342.
  EXPECT_EQ(menu.height, 10 + 7 * 16 + 11 * LineHeight());  // seven separators, eleven text rows
  EXPECT_FALSE(menu.pickerOpen);
  // -2 is the value before any hover; a pointer on a separator gives -1 instead.
  EXPECT_EQ(menu.highlightedItem, -2);
  EXPECT_EQ(Frame(460, 60, 0), kUpdatePointerTaken);  // the menu has the pointer now
}

TEST_F(Menu, RightPressAwayFromTheSlotsOpensNothing) {
  Frame(300, 300, 2);
  EXPECT_FALSE(program->slotMenu.IsOpen());
}

TEST_F(Menu, RowsOfferOnlyTheModesTheFeatureSupports) {
  struct Case {
    int feature;
    const char* kinds;  // rows 4, 5, 7, 8, 10: 3 command, 1 disabled
  };
  // Each digit is one row's kind, in the order 4, 5, 7, 8, 10. "31313" therefore means that rows
  // 4, 7 and 10 can be chosen while 5 and 8 are disabled.
  const Case cases[] = {{FEATURE_COMBO_SEQUENCES, "11113"},
                        {FEATURE_CUSTOM_IMAGE, "11113"},
                        {FEATURE_BUTTON_REMAPPING, "31313"},
                        {FEATURE_RAPID_FIRE, "33333"},
                        {FEATURE_REVERSE_Y_AXIS, "33333"}};
  for (const Case& c : cases) {
    // A slot stores the feature's number plus 200.
    program->live.record.slots[2].featureCode = static_cast<std::uint8_t>(200 + c.feature);
    program->slotMenu.Prepare(2);
    const ContextMenuState& menu = program->slotMenu.State();
    std::string kinds;
    for (int row : {4, 5, 7, 8, 10}) kinds += static_cast<char>('0' + menu.items[row].rowKind);
    EXPECT_EQ(kinds, c.kinds) << "feature " << c.feature;
    EXPECT_EQ(menu.items[2].rowKind, MENU_ROW_COMMAND);
    EXPECT_EQ(menu.items[12].rowKind, MENU_ROW_PICKER);
  }
}

TEST_F(Menu, EachModeRowSetsItsBits) {
  struct Case {
    int row;
    std::uint8_t expected;  // from an old slotMode of 0xEE
  };
  // The low three bits hold the mode: 0, 1, 4, 2, 5 and 3 for these rows in turn. All but row 2
  // also set 0x10, which 0xEE lacks. Row 4, for example, gives 0xEE & 0xF9 = 0xE8, then | 0x11 =
  // 0xF9; the upper three bits survive.
  const Case cases[] = {
      {2, 0xEE & 0xF8},          {4, (0xEE & 0xF9) | 0x11}, {5, (0xEE & 0xFC) | 0x14},
      {7, (0xEE & 0xFA) | 0x12}, {8, (0xEE & 0xFD) | 0x15}, {10, (0xEE & 0xFB) | 0x13},
  };
  for (const Case& c : cases) {
    // Both values are put back in each round, since the click before changed them and would hide a
    // row that does nothing.
    program->live.record.slotMode[3] = 0xEE;
    program->live.unsavedChanges = false;
    OpenOnSlot(3);
    MenuClick(MenuMiddleX(), RowMiddleY(c.row));
    EXPECT_FALSE(program->slotMenu.IsOpen()) << "row " << c.row;
    EXPECT_EQ(program->live.record.slotMode[3], c.expected) << "row " << c.row;
    EXPECT_TRUE(program->live.unsavedChanges);
  }
}

TEST_F(Menu, TheClickThatClosesTheMenuReachesNothingElse) {
  OpenOnSlot(0);
  Frame(MenuMiddleX(), RowMiddleY(10), 0);
  EXPECT_EQ(Frame(MenuMiddleX(), RowMiddleY(10), 1), kUpdatePointerTaken);
  EXPECT_FALSE(program->slotMenu.IsOpen());
  EXPECT_TRUE(program->machine.swallowUntilRelease);
  // Still held and now over a slot: no editor opens.
  EXPECT_EQ(Frame(SlotX(3), SlotY(3), 1), kUpdatePointerTaken);
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
  Frame(SlotX(3), SlotY(3), 0);
  EXPECT_FALSE(program->machine.swallowUntilRelease);
}

TEST_F(Menu, DisabledRowsAndTheTitleDoNothing) {
  program->live.record.slots[1].featureCode = 200;  // Combo Sequences: no F1/F2 modes
  const std::uint8_t before = program->live.record.slotMode[1];
  OpenOnSlot(1);
  // Rows 2 and 10 are left out because they remain commands for this feature and would close the
  // menu, which has to stay open for the whole loop.
  for (int row : {0, 1, 4, 5, 7, 8}) {
    MenuClick(MenuMiddleX(), RowMiddleY(row));
    EXPECT_TRUE(program->slotMenu.IsOpen()) << "row " << row;
  }
  EXPECT_EQ(program->live.record.slotMode[1], before);
}

TEST_F(Menu, HitRowsStartAtTheMenusTopEdge) {
  OpenOnSlot(2);
  const ContextMenuState& menu = program->slotMenu.State();
  Frame(MenuMiddleX(), RowTop(2));  // "Not active" starts right there, not five pixels lower
  EXPECT_EQ(menu.highlightedItem, 2);
  Frame(MenuMiddleX(), RowTop(2) - 1);  // the separator above
  EXPECT_EQ(menu.highlightedItem, -1);
}

TEST_F(Menu, ClickAboveOrBelowStaysOpenClickBesideCloses) {
  OpenOnSlot(2);
  // A copy, not a reference, so the edges of the first opening stay at hand while the menu closes
  // and opens again at the same point.
  const ContextMenuState menu = program->slotMenu.State();
  const std::uint8_t mode = program->live.record.slotMode[2];
  MenuClick(MenuMiddleX(), menu.top - 3);
  EXPECT_TRUE(program->slotMenu.IsOpen());
  MenuClick(MenuMiddleX(), menu.top + menu.height + 20);
  EXPECT_TRUE(program->slotMenu.IsOpen());
  // left - 1 and left + width are the first pixels outside on either side. Both clicks are level
  // with a command row, so the unchanged mode shows that the row was not taken.
  MenuClick(menu.left - 1, RowMiddleY(2));
  EXPECT_FALSE(program->slotMenu.IsOpen());
  OpenOnSlot(2);
  MenuClick(menu.left + menu.width, RowMiddleY(2));
  EXPECT_FALSE(program->slotMenu.IsOpen());
  EXPECT_EQ(program->live.record.slotMode[2], mode);
}

TEST_F(Menu, OpenedNearTheEdgesEndsFivePixelsInside) {
  program->slotMenu.Open(1000, 590);
  const ContextMenuState& menu = program->slotMenu.State();
  // At least 200 wide, the menu would reach 1200 or more from x = 1000, so it is moved; a width of
  // 200 puts left at 819.
  EXPECT_EQ(menu.left + menu.width, 1019);
  EXPECT_EQ(menu.top + menu.height, 595);
  // Just short of the edge it stays where it was asked.
  program->slotMenu.Open(1023 - menu.width, 599 - menu.height);
  // Edges at 1023 and 599 are left alone, although they lie beyond the 1019 and 595 that a moved
  // menu gets.
  EXPECT_EQ(menu.left, 1023 - menu.width);
  EXPECT_EQ(menu.top, 599 - menu.height);
}

class Picker : public Menu {
 protected:
  void OpenPicker(int slot) {
    OpenOnSlot(slot);
    // Hovering over row 12 is enough to open the picker; no click is needed.
    Frame(MenuMiddleX(), RowMiddleY(12));
    ASSERT_TRUE(program->slotMenu.State().pickerOpen);
  }
};

TEST_F(Picker, OpensBesideItsRowAndClosesOnAnotherRow) {
  OpenPicker(0);
  const ContextMenuState& menu = program->slotMenu.State();
  EXPECT_EQ(menu.pickerItem, 12);
  // The picker overlaps the menu by five pixels, so the pointer can cross from the row without a
  // gap.
  EXPECT_EQ(menu.pickerLeft, menu.left + menu.width - 5);
  EXPECT_EQ(menu.pickerTop, RowTop(12) - 4);
  EXPECT_EQ(menu.pickerWidth, 296);
  EXPECT_EQ(menu.pickerHeight, LineHeight() + 50);
  EXPECT_EQ(menu.highlightedItem, 12);
  Frame(MenuMiddleX(), RowMiddleY(10));
  EXPECT_FALSE(menu.pickerOpen);
}

TEST_F(Picker, SwatchClickStoresItsColour) {
  struct Case {
    int column;
    bool lowerRow;
    int colour;
  };
  // The lower row continues after the nine colours of the upper one: column 4 there is 9 + 4 = 13.
  const Case cases[] = {{0, false, 0}, {8, false, 8}, {0, true, 9}, {4, true, 13}, {8, true, 17}};
  for (const Case& c : cases) {
    OpenPicker(1);
    const ContextMenuState& menu = program->slotMenu.State();
    const int x = menu.pickerLeft + 6 + 32 * c.column + 14;
    // These points lie near the picker's outer edge, above or below the swatches themselves,
    // because each half of the picker's height counts as its row.
    const int y = menu.pickerTop + (c.lowerRow ? menu.pickerHeight - 3 : 2);
    Frame(x, y);
    EXPECT_EQ(menu.hoveredSwatch, c.colour);
    EXPECT_EQ(menu.highlightedItem, 12);
    MenuClick(x, y);
    EXPECT_FALSE(program->slotMenu.IsOpen());
    EXPECT_EQ(program->live.record.IconColour(1), c.colour);
  }
}

TEST_F(Picker, TheMiddleLineBelongsToTheUpperRow) {
  OpenPicker(1);
  const ContextMenuState& menu = program->slotMenu.State();
  const int x = menu.pickerLeft + 6 + 32 * 3 + 14;
  // With a line height of 20 the picker is 70 high: offset 35 still gives colour 3, and offset 36
  // gives 3 + 9 = 12.
  const int middle = menu.pickerTop + menu.pickerHeight / 2;
  Frame(x, middle);
  EXPECT_EQ(menu.hoveredSwatch, 3);
  Frame(x, middle + 1);
  EXPECT_EQ(menu.hoveredSwatch, 12);
}

TEST_F(Picker, ClickBetweenSwatchesStoresMinusOneAndDrawsTheFirstColour) {
  OpenPicker(3);
  const ContextMenuState& menu = program->slotMenu.State();
  // Nine columns of 32 starting at 6 end before offset 294, and this point is at 295.
  const int x = menu.pickerLeft + menu.pickerWidth - 1;  // right of the last column
  const int y = menu.pickerTop + 10;
  Frame(x, y);
  EXPECT_EQ(menu.hoveredSwatch, -1);
  MenuClick(x, y);
  EXPECT_FALSE(program->slotMenu.IsOpen());
  EXPECT_EQ(program->live.record.IconColour(3), -1);
  Render();
  // The icon pixel drawn for -1 is kept, then compared with the same pixel after colour 0 is
  // stored.
  const std::uint32_t minusOne = engine.PixelAt(499 + 2, 104 + 27);
  program->live.record.SetIconColourValue(3, 0);
  Render();
  EXPECT_EQ(engine.PixelAt(499 + 2, 104 + 27), minusOne);
}

TEST_F(Picker, NearTheRightEdgeItMovesToLeft723) {
  program->slotMenu.Open(800, 100);
  const ContextMenuState& menu = program->slotMenu.State();
  // Makes sure the picker would not fit beside the menu, as the move to the left happens only
  // then.
  ASSERT_GE(menu.left + menu.width - 5 + 296, 1019);
  Frame(MenuMiddleX(), RowMiddleY(12));
  EXPECT_TRUE(menu.pickerOpen);
  // 723 + 296 = 1019, the same right edge that a moved menu gets.
  EXPECT_EQ(menu.pickerLeft, 723);
}

TEST_F(Picker, PickerIsDrawnWithEveryRowAndTheHoveredSwatchOutlined) {
  OpenPicker(0);
  const ContextMenuState& menu = program->slotMenu.State();
  const int x = menu.pickerLeft + 6 + 32 * 2 + 14;
  const int y = menu.pickerTop + 10;
  Frame(x, y);
  Render();
  EXPECT_EQ(engine.PixelAt(menu.pickerLeft + 6 + 32 * 2 + 14, menu.pickerTop + 6 + 14), 0xFF9E1CD2u);
  // The left edge of the hovered column 2 carries the outline; the same edge of column 3, 32
  // pixels further on, does not.
  EXPECT_EQ(engine.PixelAt(menu.pickerLeft + 6 + 32 * 2, menu.pickerTop + 6 + 14), 0xFFFFFF00u);
  EXPECT_EQ(engine.PixelAt(menu.pickerLeft + 6 + 32 * 3, menu.pickerTop + 6 + 14), 0xFF000000u);
  EXPECT_EQ(engine.PixelAt(menu.pickerLeft + 6 + 32 * 8 + 10, menu.pickerTop + 38 + 10), 0xFF0B7DB9u);
}

TEST_F(Menu, SaveProfileAsksForAFileAndLoadProfileToo) {
  // An empty answer stands for a cancelled dialog. Each dialog needs its own queued answer, and
  // the calls add up, so the second one is at index 1.
  dialogs.QueueFile(std::nullopt);
  OpenOnSlot(0);
  MenuClick(MenuMiddleX(), RowMiddleY(15));
  EXPECT_FALSE(program->slotMenu.IsOpen());
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::FileDialog);
  EXPECT_EQ(dialogs.Calls()[0].fileKind, FileDialogKind::Save);
  dialogs.QueueFile(std::nullopt);
  OpenOnSlot(0);
  MenuClick(MenuMiddleX(), RowMiddleY(14));
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[1].fileKind, FileDialogKind::Open);
}

TEST_F(Menu, ResetFeatureRestoresTheSlotsDefaults) {
  program->live.record.slotMode[2] = 0x13;
  program->live.record.SetIconColourValue(2, 9);
  program->live.record.rapidFire[2].rateIndex = 6;
  OpenOnSlot(2);
  MenuClick(MenuMiddleX(), RowMiddleY(17));
  EXPECT_FALSE(program->slotMenu.IsOpen());
  EXPECT_EQ(program->live.record.IconColour(2), 0);
  // Compared with a fresh default record, so the test holds whatever the default rate is.
  EXPECT_EQ(program->live.record.rapidFire[2].rateIndex, DefaultRecord().rapidFire[2].rateIndex);
}

TEST_F(Menu, HighlightBarFollowsCommandRows) {
  OpenOnSlot(0);
  Frame(MenuMiddleX(), RowMiddleY(10));
  Render();
  const ContextMenuState& menu = program->slotMenu.State();
  // Rows are drawn five pixels below their hit bands, so 5 is added to reach the bar and 1 more to
  // be inside it.
  EXPECT_EQ(engine.PixelAt(menu.left + 5, RowTop(10) + 5 + 1), 0xFFA0A000u);
  EXPECT_EQ(engine.PixelAt(menu.left + 5, RowTop(2) + 5 + 1), 0xFF303030u);
  // The shadow is below and to the right of the body.
  EXPECT_NE(engine.PixelAt(menu.left + menu.width + 4, menu.top + 20), 0xFF303030u);
}

}  // namespace
}  // namespace torq
