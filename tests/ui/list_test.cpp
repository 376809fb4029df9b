#include "ui/ui_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_panel.h"

namespace torq {
namespace {

constexpr std::int32_t LIST_X = 30;
constexpr std::int32_t LIST_Y = 302;
constexpr std::int32_t ROW = 20;
constexpr std::int32_t ROWS = 8;
constexpr std::int32_t WIDTH = 420;
constexpr std::int32_t ITEM_X = LIST_X + 10;
constexpr std::int32_t BAR_X = LIST_X + WIDTH - 12;

std::int32_t RowY(int row) { return LIST_Y + row * ROW + ROW / 2; }

struct ListFixture : ::testing::Test {
  UIPanel panel{nullptr, 0, 0};
  UIList* list = panel.Add<UIList>(100, LIST_X, LIST_Y, WIDTH, ROW, ROWS, 500, &panel);
  std::vector<std::string> texts;

  void AddItems(int n, std::uint32_t flags = 0) {
    texts.reserve(64);
    for (int i = 0; i < n; ++i) {
      texts.push_back("item " + std::to_string(list->GetCount()));
      const std::int32_t index = list->Add(texts.back().c_str());
      list->SetFlags(index, flags);
    }
  }
  // `groups` collapsed headers of level 0, each followed by `children` checkable items.
  void AddGroups(int groups, int children) {
    for (int g = 0; g < groups; ++g) {
      AddItems(1, LIST_ITEM_EXPANDABLE | LIST_ITEM_COLLAPSED);
      AddItems(children, LIST_ITEM_CHECKABLE | 1);
    }
    list->Recount();
  }
  bool Event(std::int32_t code, std::int32_t px, std::int32_t py) { return panel.DispatchInput(code, px, py); }
  void Click(std::int32_t px, std::int32_t py) {
    Event(UI_EVENT_PRESS, px, py);
    Event(UI_EVENT_RELEASE, px, py);
  }
  std::vector<UIDrawRequest> Draw() {
    std::vector<UIDrawRequest> parts;
    list->SetDrawCallback([&](const UIDrawRequest* r) { parts.push_back(*r); });
    list->Render(UIDrawContext{});
    return parts;
  }
};

TEST_F(ListFixture, TenItemsInEightRowsScrollOneItemPerWheelTurn) {
  AddItems(10);
  list->Recount();
  EXPECT_EQ(list->maxScroll, 2);
  EXPECT_EQ(list->thumbLength, 128);  // (160 / 10) x 8
  EXPECT_EQ(list->travel, 32);
  // (wheel code, scroll after, thumb after)
  const struct {
    std::int32_t code;
    std::int32_t scroll;
    std::int32_t thumb;
  } steps[] = {{UI_EVENT_MOVE | UI_EVENT_WHEEL_DOWN, 1, 16}, {UI_EVENT_MOVE | UI_EVENT_WHEEL_DOWN, 2, 32},
               {UI_EVENT_MOVE | UI_EVENT_WHEEL_DOWN, 2, 32}, {UI_EVENT_MOVE, 2, 32},
               {UI_EVENT_MOVE | UI_EVENT_WHEEL_UP, 1, 16},   {UI_EVENT_MOVE | UI_EVENT_WHEEL_UP, 0, 0},
               {UI_EVENT_MOVE | UI_EVENT_WHEEL_UP, 0, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.code);
    Event(step.code, ITEM_X, RowY(0));
    EXPECT_EQ(list->scroll, step.scroll);
    EXPECT_EQ(list->thumbPos, step.thumb);
    EXPECT_EQ(list->hovered, step.scroll);
  }
}

TEST_F(ListFixture, ScrollBarLayoutFollowsTheVisibleCount) {
  // (items, thumb length, travel): a short list's thumb is capped at listHeight - 32, a long
  // one's never gets shorter than 32; the quotient goes through single precision first.
  const struct {
    int items;
    std::int32_t length;
    std::int32_t travel;
  } cases[] = {{0, 32, 128}, {3, 128, 32}, {9, 128, 32} /* 142 capped */, {11, 116, 44}, {41, 32, 128}, {12, 106, 54}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    UIPanel owner(nullptr, 0, 0);
    UIList fresh(nullptr, 1, 0, 0, WIDTH, ROW, ROWS, 500, &owner);
    std::vector<std::string> names(static_cast<std::size_t>(c.items), "x");
    for (const auto& name : names) ASSERT_GE(fresh.Add(name.c_str()), 0);
    EXPECT_EQ(fresh.thumbLength, c.length);
    EXPECT_EQ(fresh.travel, c.travel);
    EXPECT_EQ(fresh.trackX, WIDTH - 24);
  }
}

TEST_F(ListFixture, EverythingCollapsedKeepsTheThumbAtTheTopButDrawsIt) {
  AddGroups(3, 5);
  EXPECT_EQ(list->visibleCount, 3);
  EXPECT_EQ(list->maxScroll, 0);
  EXPECT_EQ(list->thumbPos, 0);
  Event(UI_EVENT_MOVE | UI_EVENT_WHEEL_DOWN, ITEM_X, RowY(0));
  EXPECT_EQ(list->scroll, 0);

  const auto parts = Draw();
  std::vector<std::int32_t> kinds;
  for (const auto& p : parts) kinds.push_back(p.part);
  // Frame, the three headers (the first hovered), the track, and the thumb since 18 > 8 rows.
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{LIST_PART_FRAME, LIST_PART_ITEM | LIST_PART_HOT, LIST_PART_ITEM,
                                              LIST_PART_ITEM, LIST_PART_TRACK, LIST_PART_THUMB}));
  EXPECT_EQ(parts[2].index, 6);
  EXPECT_EQ(parts[3].index, 12);
  EXPECT_EQ(parts[3].y, LIST_Y + 2 * ROW);
  EXPECT_EQ(parts[5].y, LIST_Y);
  EXPECT_EQ(list->VisibleItem(3), -1);
}

TEST_F(ListFixture, HiddenItemsAreSkippedButDoNotHideTheirFollowers) {
  AddItems(1, LIST_ITEM_HIDDEN);
  AddItems(2, 1);
  AddItems(1, LIST_ITEM_HIDDEN | LIST_ITEM_COLLAPSED);
  AddItems(1, 1);
  list->Recount();
  EXPECT_EQ(list->visibleCount, 3);
  EXPECT_EQ(list->VisibleItem(0), 1);
  EXPECT_EQ(list->VisibleItem(2), 4);
}

TEST_F(ListFixture, ExpandingAGroupKeepsTheScroll) {
  AddGroups(12, 3);  // 12 headers in 8 rows: maxScroll 4
  for (int i = 0; i < 3; ++i) Event(UI_EVENT_MOVE | UI_EVENT_WHEEL_DOWN, ITEM_X, RowY(0));
  ASSERT_EQ(list->scroll, 3);
  const std::int32_t header = list->VisibleItem(3 + 2);
  Click(ITEM_X, RowY(2));
  EXPECT_EQ(list->GetFlags(header) & LIST_ITEM_COLLAPSED, 0u);
  EXPECT_EQ(list->selected, header);
  EXPECT_EQ(list->visibleCount, 15);
  EXPECT_EQ(list->scroll, 3);
  EXPECT_EQ(list->VisibleItem(list->scroll + 3), header + 1);  // its first child right below it

  // Collapsing it again from further down: the scroll shrinks to the new end.
  Event(UI_EVENT_MOVE | UI_EVENT_WHEEL_DOWN, ITEM_X, RowY(0));
  Event(UI_EVENT_MOVE | UI_EVENT_WHEEL_DOWN, ITEM_X, RowY(0));
  ASSERT_EQ(list->VisibleItem(list->scroll), header);
  Click(ITEM_X, RowY(0));
  EXPECT_EQ(list->maxScroll, 4);
  EXPECT_EQ(list->scroll, 4);
}

TEST_F(ListFixture, HoldingBelowTheThumbPagesEveryFrameToTheBottom) {
  AddItems(40);
  list->Recount();
  ASSERT_EQ(list->thumbLength, 32);
  // Each frame pages once; when the thumb has come down under the pointer, the held button
  // has it and the paging stops.
  const std::int32_t nearBottom = LIST_Y + list->listHeight - 1;
  std::vector<std::int32_t> positions;
  std::vector<bool> taken;
  for (int frame = 0; frame < 6; ++frame) {
    taken.push_back(Event(UI_EVENT_PRESS, BAR_X, nearBottom));
    positions.push_back(list->thumbPos);
  }
  EXPECT_EQ(positions, (std::vector<std::int32_t>{32, 64, 96, 128, 128, 128}));
  EXPECT_EQ(taken, (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_EQ(list->scroll, list->maxScroll);
  Event(UI_EVENT_RELEASE, BAR_X, nearBottom);
  EXPECT_EQ(panel.capture, nullptr);
  // Above the thumb pages back up the same way.
  Event(UI_EVENT_PRESS, BAR_X, LIST_Y);
  EXPECT_EQ(list->thumbPos, 96);
  EXPECT_EQ(list->scroll, static_cast<std::int32_t>(static_cast<float>(96) / 128.0f * 32.0f));
}

TEST_F(ListFixture, DraggingTheThumbCapturesThePanelUntilRelease) {
  AddItems(40);
  list->Recount();
  EXPECT_TRUE(Event(UI_EVENT_PRESS, BAR_X, LIST_Y + 10));
  EXPECT_EQ(panel.capture, list);
  EXPECT_TRUE(list->thumbDown);
  EXPECT_TRUE(Event(UI_EVENT_PRESS, ITEM_X, LIST_Y + 74));  // off the bar: still dragging
  EXPECT_EQ(list->thumbPos, 64);
  EXPECT_EQ(list->scroll, 16);
  EXPECT_EQ(list->selected, -1);  // a drag clicks no item
  EXPECT_EQ(Draw()[ROWS + 2].part, LIST_PART_THUMB | LIST_PART_SELECTED);
  EXPECT_TRUE(Event(UI_EVENT_RELEASE, BAR_X, LIST_Y + 500));
  EXPECT_EQ(list->thumbPos, 128);
  EXPECT_EQ(panel.capture, nullptr);
  EXPECT_FALSE(list->thumbDragging);
  EXPECT_FALSE(Event(UI_EVENT_MOVE, BAR_X, LIST_Y + 140));
  EXPECT_EQ(Draw()[ROWS + 2].part, LIST_PART_THUMB | LIST_PART_HOT);
}

TEST_F(ListFixture, OnlyTheFirstFrameOfAPressClicksAndTheRuleDecides) {
  AddItems(3, LIST_ITEM_CHECKABLE | 1);
  list->Recount();
  std::vector<std::pair<std::int32_t, std::int32_t>> asked;
  bool allow = true;
  list->SetCheckRule([&](std::int32_t item, std::int32_t state) {
    asked.emplace_back(item, state);
    return allow;
  });
  for (int frame = 0; frame < 5; ++frame) Event(UI_EVENT_PRESS, ITEM_X, RowY(1));
  Event(UI_EVENT_RELEASE, ITEM_X, RowY(1));
  EXPECT_NE(list->GetFlags(1) & LIST_ITEM_CHECKED, 0u);
  allow = false;
  Click(ITEM_X, RowY(1));
  EXPECT_NE(list->GetFlags(1) & LIST_ITEM_CHECKED, 0u);  // refused: unchanged, still selected
  EXPECT_EQ(list->selected, 1);
  EXPECT_EQ(asked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}, {1, 0}}));
  // Below the last item: nothing changes and the selection goes.
  Click(ITEM_X, RowY(5));
  EXPECT_EQ(list->selected, -1);
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ListFixture, HelpShowsAfterTheDelayAndRestartsOnAnotherItem) {
  AddItems(3);
  list->Recount();
  list->SetHelp(0, "help zero");
  list->SetHelp(1, "help one");
  const auto helpText = [&]() -> std::string {
    const auto parts = Draw();
    return parts.back().part == LIST_PART_HELP ? parts.back().text : "";
  };
  // (frames resting on the row, row, help shown after them)
  const struct {
    int frames;
    int row;
    const char* help;
  } steps[] = {{60, 0, ""}, {1, 0, "help zero"}, {100, 0, "help zero"}, {1, 1, ""}, {59, 1, ""}, {1, 1, "help one"}};
  for (const auto& step : steps) {
    for (int i = 0; i < step.frames; ++i) Event(UI_EVENT_MOVE, ITEM_X, RowY(step.row));
    EXPECT_EQ(helpText(), step.help) << step.frames << " frames on row " << step.row;
  }
  Event(UI_EVENT_MOVE, 5, 5);
  EXPECT_EQ(list->helpItem, -2);
  EXPECT_EQ(list->hovered, -1);
  EXPECT_EQ(helpText(), "");
}

TEST_F(ListFixture, KeyboardWalksVisibleRowsScrollsAndShowsTheSelectedHelp) {
  AddGroups(3, 4);  // three collapsed headers: items 0, 5 and 10 are the visible rows
  list->MoveSelection(1);
  EXPECT_EQ(list->selected, 0);  // from none: the first row
  list->MoveSelection(1);
  EXPECT_EQ(list->selected, 5);  // the collapsed group's items are skipped
  list->ClickSelected();         // Space expands it
  list->MoveSelection(1);
  EXPECT_EQ(list->selected, 6);
  list->MoveSelection(100);
  EXPECT_EQ(list->selected, 10);  // stops at the last row
  for (int k = 0; k < 4; ++k) list->MoveSelection(-1);
  EXPECT_EQ(list->selected, 6);

  // Eleven rows and eight shown once the last group opens: walking down to the last row
  // scrolls it into view at the bottom.
  list->MoveSelection(4);
  list->ClickSelected();
  list->MoveSelection(100);
  EXPECT_EQ(list->selected, 14);
  EXPECT_EQ(list->scroll, 3);

  list->SetHelp(14, "help of fourteen");
  list->SetHelpDelay(3);
  for (int frame = 0; frame < 3; ++frame) Event(UI_EVENT_MOVE, 900, 100);  // the pointer is elsewhere
  std::vector<UIDrawRequest> parts = Draw();
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts.back().part, LIST_PART_HELP);
  EXPECT_EQ(parts.back().index, 14);
  EXPECT_EQ(parts.back().y, LIST_Y + 7 * ROW);  // the selected row's place on screen

  // The pointer on the items takes the help back.
  Event(UI_EVENT_MOVE, ITEM_X, RowY(0));
  parts = Draw();
  EXPECT_NE(parts.back().part, LIST_PART_HELP);
}

TEST_F(ListFixture, FullListRefusesAndHiddenListIgnoresInput) {
  UIList small(nullptr, 1, 0, 0, 100, ROW, 2, 2, &panel);
  EXPECT_EQ(small.Add("a"), 0);
  EXPECT_EQ(small.Add("b"), 1);
  EXPECT_EQ(small.Add("c"), -1);
  EXPECT_EQ(small.GetCount(), 2);
  small.Render(UIDrawContext{});  // no callback: draws nothing, and does not fail
  small.SetState(true, false);
  EXPECT_FALSE(small.HandleInput(UI_EVENT_PRESS, 10, 10));
  EXPECT_EQ(small.selected, -1);
}

}  // namespace
}  // namespace torq
