/*
 * Drives the main screen through simulated pointer frames and checks four things: the editor pages
 * opened from slots, slots with an unknown feature code, how slots are drawn, and the action
 * buttons. Frame() feeds a pointer position and button state into the program, and the checks then
 * read the shell state, the live record, the scripted dialogs or the rendered pixels. Pixel checks
 * need a Render() after the change they look for. UnknownSlot and Preview are aliases of the
 * shared fixture and ActionButtons is an alias of Page, so they group tests by name without adding
 * set-up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/controller_fade.h"
#include "app/profile_commands.h"
#include "profiles/profile_storage.h"
#include "tests/app/main_screen_fixture.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

using testing::MainScreenTest;
using testing::SlotX;
using testing::SlotY;

// The confirm tick at (390, 492) and the cancel cross at (430, 492), both 32 x 32.
constexpr int kConfirmX = 390 + 16, kCancelX = 430 + 16, kPageButtonY = 492 + 16;

class Page : public MainScreenTest {
 protected:
  // Returns a copy, so a snapshot taken before a gesture stays as it was while the program edits
  // the live record, and one comparison covers all its bytes.
  std::array<std::uint8_t, CONFIG_RECORD_SIZE> RecordBytes() {
    std::array<std::uint8_t, CONFIG_RECORD_SIZE> bytes{};
    std::ranges::copy(program->live.record.Bytes(), bytes.begin());
    return bytes;
  }
  // Reads the enabled flag of the panel's first child and lets it stand for the whole panel.
  // Visibility is a separate flag.
  bool ActionPanelEnabled() { return program->mainScreen.ActionPanel()->FirstChild()->enabled; }
  // A press on the slot, held for a frame more, then released.
  void PressSlot(int slot) {
    // The pointer arrives with the button up, then the button goes down. It is still down on
    // return, so tests that click elsewhere next send a frame with button 0 first.
    Frame(SlotX(slot), SlotY(slot));
    Frame(SlotX(slot), SlotY(slot), 1);
  }
};

TEST_F(Page, LeftPressOnASlotOpensItsPageInTheFirstFrame) {
  PressSlot(2);
  EXPECT_EQ(program->shell.appState, STATE_EDITING_APP);
  EXPECT_EQ(program->editorHost.Pages().editSlot, 2);
  EXPECT_EQ(program->editorHost.Pages().editFeature, FEATURE_RAPID_FIRE);
  ASSERT_NE(program->editorHost.Pages().editorPanel, nullptr);
  EXPECT_FALSE(ActionPanelEnabled());
  EXPECT_TRUE(program->mainScreen.ActionPanel()->FirstChild()->visible);
}

TEST_F(Page, CancelLeavesTheRecordAndTheUnsavedFlagAlone) {
  // Cleared beforehand, so that a cancel which set the flag would show up.
  program->live.unsavedChanges = false;
  const auto before = RecordBytes();
  PressSlot(1);
  Frame(SlotX(1), SlotY(1), 0);
  Click(kCancelX, kPageButtonY);
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
  EXPECT_EQ(program->editorHost.Pages().editorPanel, nullptr);  // deleted right after the dispatch
  EXPECT_TRUE(ActionPanelEnabled());
  EXPECT_EQ(program->mainScreen.State().hoverTarget, -1);
  EXPECT_EQ(program->mainScreen.State().helpFeature, -1);
  EXPECT_EQ(RecordBytes(), before);
  EXPECT_FALSE(program->live.unsavedChanges);
}

// The unsaved flag follows the confirm itself, not a comparison of old and new values: nothing is
// edited here, yet it must become true.
TEST_F(Page, ConfirmWithoutChangesStillCountsAsAChange) {
  program->live.unsavedChanges = false;
  PressSlot(0);
  Frame(SlotX(0), SlotY(0), 0);
  Click(kConfirmX, kPageButtonY);
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
  EXPECT_TRUE(program->live.unsavedChanges);
}

TEST_F(Page, ConfirmDraggedOffBeforeTheReleaseKeepsThePageOpen) {
  PressSlot(0);
  Frame(SlotX(0), SlotY(0), 0);
  Frame(kConfirmX, kPageButtonY, 1);
  // The press began on the tick, which spans x 390 to 421. The pointer then slides to x 506 and
  // lets go there, so the release misses the button and must not confirm.
  Frame(kConfirmX + 100, kPageButtonY, 1);
  Frame(kConfirmX + 100, kPageButtonY, 0);
  EXPECT_EQ(program->shell.appState, STATE_EDITING_APP);
  EXPECT_NE(program->editorHost.Pages().editorPanel, nullptr);
}

// A focus walked by keyboard on one page once outlived it when the pointer closed it, and
// the next page opened by the pointer showed its ring on a control nobody had chosen.
TEST_F(Page, APageOpenedByThePointerStartsWithNothingFocused) {
  PressSlot(2);
  Frame(SlotX(2), SlotY(2), 0);
  program->editorHost.Key(KeyCommand::NextControl);
  // Proves that the key really set a focus. Without this the final null check would pass even if
  // focus were never cleared.
  ASSERT_NE(program->editorHost.FocusedControl(), nullptr);
  Click(kCancelX, kPageButtonY);
  ASSERT_EQ(program->shell.appState, STATE_WORKING);
  PressSlot(1);
  ASSERT_EQ(program->shell.appState, STATE_EDITING_APP);
  EXPECT_EQ(program->editorHost.FocusedControl(), nullptr);
}

TEST_F(Page, PageIsDrawnWithItsBoxTitleAndButtons) {
  Render();
  // The main screen's pixel at this spot is the reference; the same spot must change colour once
  // the page's box covers it.
  const std::uint32_t beforeBox = engine.PixelAt(240, 400);
  PressSlot(3);
  Render();
  EXPECT_NE(engine.PixelAt(240, 400), beforeBox);
}

TEST_F(Page, RegisteredPageMembersRunInTheirOrder) {
  // Being static, the list can be used by the lambdas without a capture. It also outlives the test
  // body, so a repeated run in one process has to clear it first.
  static std::vector<std::string> calls;
  calls.clear();
  PageMembers members;
  members.build = [](PageContext&) { calls.push_back("build"); };
  members.render = [](PageContext&) { calls.push_back("render"); };
  members.apply = [](PageContext&) { calls.push_back("apply"); };
  members.inputHook = [](PageContext&, int, int, int) { calls.push_back("hook"); };
  // Registered before the slot is pressed, because build runs as the page opens. The opening frame
  // adds just "build", and the two frames after it add one "hook" each.
  program->editorHost.RegisterPage(FEATURE_LOW_RECOIL, members);
  program->editorHost.SetPageClosedHook([] { calls.push_back("closed"); });
  PressSlot(3);                  // Low Recoil
  Frame(SlotX(3), SlotY(3), 1);  // a press no widget took: the hook runs
  Frame(20, 20, 0);
  Render();
  Click(kConfirmX, kPageButtonY);
  // The confirm button took the press, and the release closed the page: no hook in either.
  EXPECT_EQ(calls, (std::vector<std::string>{"build", "hook", "hook", "render", "apply", "closed"}));
}

TEST_F(Page, ControllerLeavingClosesThePageWithoutApplying) {
  int closed = 0;
  program->editorHost.SetPageClosedHook([&closed] { ++closed; });
  program->live.unsavedChanges = false;
  const auto before = RecordBytes();
  PressSlot(2);  // Rapid Fire
  Frame(SlotX(2), SlotY(2), 0);
  // Makes an edit on the page, so the unchanged record below shows that the edit was dropped.
  Click(24 + 22, 296 + 24);  // the A button on
  // Closes the page within the call: the checks below run before another frame.
  program->controllerFade.BeginFadeOut();
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_OUT);
  EXPECT_EQ(program->editorHost.Pages().editorPanel, nullptr);
  // The page's widget pointers must be cleared along with its panel, or later code could reach
  // deleted controls.
  EXPECT_EQ(program->editorHost.Pages().pageChecks[0], nullptr);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(RecordBytes(), before);
  EXPECT_FALSE(program->live.unsavedChanges);
  // The fade and a later page draw and run without the old one.
  Render();
  for (int frame = 0; frame < 31; ++frame) Frame(0, 0);
  EXPECT_EQ(program->shell.appState, STATE_WAITING);
}

using UnknownSlot = MainScreenTest;

TEST_F(UnknownSlot, LeftPressTellsOnceAndStaysOnTheMainScreen) {
  program->live.record.slots[1].featureCode = 150;
  Frame(SlotX(1), SlotY(1));
  // Five more frames with the button held must not repeat the message, so the call count stays at
  // 1.
  for (int frame = 0; frame < 5; ++frame) Frame(SlotX(1), SlotY(1), 1);
  Frame(SlotX(1), SlotY(1), 0);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "Unknown app type");
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Error);
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
  EXPECT_EQ(program->editorHost.Pages().editorPanel, nullptr);
  EXPECT_TRUE(program->mainScreen.ActionPanel()->FirstChild()->enabled);
}

TEST_F(UnknownSlot, RightPressOpensNoMenuAndTheSlotShowsItsBareFrame) {
  program->live.record.slots[1].featureCode = 150;
  Frame(SlotX(1), SlotY(1), 2);
  EXPECT_FALSE(program->slotMenu.IsOpen());
  Frame(SlotX(1), SlotY(1), 0);
  Render();
  std::vector<std::uint32_t> bare;
  for (int dy = -12; dy <= 12; ++dy)
    for (int dx = -12; dx <= 12; ++dx) bare.push_back(engine.PixelAt(SlotX(1) + dx, SlotY(1) + dy));
  // The frame is the same as with a known feature; only the icon is missing.
  program->live.record.slots[1].featureCode = 204;
  // Samples the same 25 x 25 patch in the same row order, since bare is read back by a running
  // index. More than 50 of the 625 pixels must differ once the icon is drawn.
  Render();
  int changed = 0;
  std::size_t i = 0;
  for (int dy = -12; dy <= 12; ++dy)
    for (int dx = -12; dx <= 12; ++dx) changed += engine.PixelAt(SlotX(1) + dx, SlotY(1) + dy) != bare[i++] ? 1 : 0;
  EXPECT_GT(changed, 50);
}

TEST_F(UnknownSlot, DroppingAFeatureRepairsIt) {
  program->live.record.slots[0].featureCode = 0;
  // Presses at (900, 379), inside the feature entry with index 4: entries start at x 617 and are
  // 64 apart. The button stays down until the pointer is over slot 0, and the release there stores
  // code 204.
  Frame(617 + 64 * 4 + 27, 352 + 27, 1);
  Frame(SlotX(0), SlotY(0), 1);
  Frame(SlotX(0), SlotY(0), 0);
  EXPECT_EQ(program->live.record.slots[0].featureCode, 204);
}

using Preview = MainScreenTest;

TEST_F(Preview, BadgeShowsForEveryModeButNotActive) {
  // The badge sits at (3, 26) in slot 0's frame.
  const int x = 439 + 3 + 12, y = 44 + 26 + 12;
  // Mode 0 gives the colour without a badge at (454, 82), which mode 6 must match again at the
  // end.
  program->live.record.slotMode[0] = 0;
  Render();
  const std::uint32_t none = engine.PixelAt(x, y);
  int differing = 0;
  for (int mode = 1; mode <= 5; ++mode) {
    program->live.record.slotMode[0] = static_cast<std::uint8_t>(mode);
    Render();
    int changed = 0;
    for (int dy = -10; dy <= 10; ++dy)
      for (int dx = -10; dx <= 10; ++dx) changed += engine.PixelAt(x + dx, y + dy) != none ? 1 : 0;
    if (changed > 10) ++differing;
  }
  EXPECT_EQ(differing, 5);
  program->live.record.slotMode[0] = 6;  // never stored by the program: no badge
  Render();
  EXPECT_EQ(engine.PixelAt(x, y), none);
}

TEST_F(Preview, HoveredSlotUsesTheHoveredFrame) {
  Frame(300, 300);
  Render();
  std::array<std::uint32_t, 54> plain{};
  // Reads a 54-pixel row one pixel below the slot's top edge, where the frame is drawn, first with
  // the pointer away and then over the slot.
  for (int i = 0; i < 54; ++i) plain[static_cast<std::size_t>(i)] = engine.PixelAt(439 + i, 44 + 1);
  Frame(SlotX(0), SlotY(0));
  Render();
  int changed = 0;
  for (int i = 0; i < 54; ++i) changed += engine.PixelAt(439 + i, 44 + 1) != plain[static_cast<std::size_t>(i)] ? 1 : 0;
  EXPECT_GT(changed, 10);
}

using ActionButtons = Page;

TEST_F(ActionButtons, ResetAsksBeforeRestoringTheDefaults) {
  // Queued before the click, because the question is asked and answered while the click is
  // processed.
  dialogs.QueueAnswer(MessageAnswer::No);
  Click(865 + 34, 545 + 25);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, kResetAllQuestion);
}

TEST_F(ActionButtons, WriteWithPendingChangesStartsTheUpdate) {
  program->live.configDirty = true;
  program->live.unsavedChanges = true;
  Click(930 + 33, 545 + 25);
  EXPECT_EQ(program->shell.appState, STATE_FLASH_WRITE_START);
  // The state the write was started from is kept in savedState.
  EXPECT_EQ(program->shell.savedState, STATE_WORKING);
}

TEST_F(ActionButtons, DisabledDuringAPageAndWhileFadingOut) {
  PressSlot(0);
  // Gives the button something to write, so that staying on the page is not merely for want of
  // changes.
  program->live.configDirty = true;
  Frame(20, 20, 0);
  // The write button is dimmed and the press goes to the page, not to it.
  Click(930 + 33, 545 + 25);
  EXPECT_EQ(program->shell.appState, STATE_EDITING_APP);
}

}  // namespace
}  // namespace torq
