// The Combo Sequences page on page state of its own: the list it builds from a database, the
// two limits of the check rule, the status line and the active list a confirm leaves.
#include "editors/combo_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "combos/combo_selection.h"
#include "config/configuration_record.h"
#include "editors/editor_framework.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/engine/hge_font.h"
#include "tests/support/combo_database_builder.h"
#include "tests/support/embedded_font.h"
#include "ui/ui_button.h"
#include "ui/ui_list.h"
#include "ui/ui_panel.h"

namespace torq::testing {
namespace {

std::vector<std::uint8_t> Body(std::size_t length) { return std::vector<std::uint8_t>(length, 0x5A); }

class ComboPageTest : public ::testing::Test {
 protected:
  // What the page works on, as a window hands it over.
  [[nodiscard]] PageContext Context() {
    return PageContext{.editor = editor,
                       .record = live.record,
                       .smallFont = font.get(),
                       .atlas = nullptr,
                       .live = &live,
                       .combos = &combos,
                       .comboDatabase = &comboDatabase};
  }

  // Loads `stored` as the database and opens the page of slot 1.
  void Open(const std::vector<std::uint8_t>& bytes) {
    stored = bytes;
    (void)comboDatabase.LoadComboDatabase(stored);
    const PageOpenResult opened =
        OpenPage(Context(), 1, FEATURE_COMBO_SEQUENCES, [this](std::int32_t button) { Press(button); });
    ASSERT_EQ(opened, PageOpenResult::Opened);
    ASSERT_TRUE(editor.editorPanel);
  }
  // A page button: the confirm applies the page, as the window's page host does.
  void Press(std::int32_t button) {
    if (button == PAGE_BUTTON_CONFIRM) ApplyPage(Context());
  }
  [[nodiscard]] UIList* List() const { return static_cast<ComboPageState*>(editor.pageState.get())->list; }
  [[nodiscard]] UIBase* Confirm() const {
    for (UIBase* child = editor.editorPanel->FirstChild(); child != nullptr; child = child->next.get())
      if (child->id == PAGE_BUTTON_CONFIRM) return child;
    return nullptr;
  }
  // A press and release on item `index` (which must be on screen).
  void ClickRow(int row) {
    UIPanel& panel = *editor.editorPanel;
    const int y = COMBO_LIST_Y + row * List()->rowHeight + 4;
    panel.DispatchInput(UI_EVENT_PRESS, 100, y);
    panel.DispatchInput(UI_EVENT_RELEASE, 100, y);
  }
  [[nodiscard]] bool Check(std::int32_t item) {
    UIList& list = *List();
    const bool allowed = AllowComboCheck(list, combos, item, 1);
    if (allowed) list.SetFlags(item, list.GetFlags(item) | LIST_ITEM_CHECKED);
    return allowed;
  }

  HeadlessEngine engine;
  std::unique_ptr<hgeFont> font = EmbeddedFont(engine, "myriad_16s.fnt", "myriad_16s.png");
  EditorState editor;
  LiveConfiguration live;
  ComboState combos;
  ComboDatabase comboDatabase;
  std::vector<std::uint8_t> stored;
};

// One game of `lengths.size()` sequences with ids 1, 2, ...
std::vector<std::uint8_t> OneGame(const std::vector<std::size_t>& lengths) {
  DatabaseBuilder builder(1);
  builder.Game("Game", "A note", static_cast<std::uint32_t>(lengths.size()));
  for (std::size_t i = 0; i < lengths.size(); ++i)
    builder.Sequence(static_cast<std::uint32_t>(i + 1), "Seq " + std::to_string(i + 1), "", Body(lengths[i]));
  return builder.Bytes();
}

TEST_F(ComboPageTest, ListsGamesCollapsedAndActiveSequencesChecked) {
  combos.active.ids = {0x0202, 0x7777};  // one known, one the database does not hold
  combos.active.count = 2;
  Open(DatabaseBuilder(2)
           .Game("First", "First note", 1)
           .Sequence(0x0101, "One", "", Body(20))
           .Game("Second", "", 2)
           .Sequence(0x0201, "Two", "Note", Body(30))
           .Sequence(0x0202, "Three", "", Body(40))
           .Bytes());
  const UIList& list = *List();
  EXPECT_EQ(list.listX, 30);
  EXPECT_EQ(list.listY, 302);
  EXPECT_EQ(list.listWidth, 420);
  EXPECT_EQ(list.rowHeight, static_cast<int>(font->GetHeight()));
  EXPECT_EQ(list.rows, 8);
  EXPECT_EQ(list.capacity, 500);
  ASSERT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.GetFlags(0), 0x06000000u);
  EXPECT_EQ(list.GetFlags(1), 0x01000001u);
  EXPECT_EQ(list.GetFlags(4), 0x01000001u | LIST_ITEM_CHECKED);
  EXPECT_EQ(list.visibleCount, 2);  // both games collapsed
  EXPECT_EQ(combos.checkedCount, 1);
  EXPECT_EQ(combos.checkedBytes, 40);
  EXPECT_TRUE(Confirm()->enabled);

  // Confirming keeps the known sequence and drops the unknown id.
  Press(PAGE_BUTTON_CONFIRM);
  ASSERT_EQ(combos.active.count, 1);
  EXPECT_EQ(combos.active.ids[0], 0x0202u);
  EXPECT_TRUE(live.slotDirty[1]);
  EXPECT_TRUE(live.configDirty);
}

TEST_F(ComboPageTest, EmptyDatabaseHasNoListAndCannotBeConfirmed) {
  Open({0});
  EXPECT_EQ(List(), nullptr);
  EXPECT_FALSE(Confirm()->enabled);
  EXPECT_TRUE(Confirm()->visible);
  EXPECT_EQ(NoCombosMessage("www.site.example"),
            "SORRY! There are no combos currently available\n \nWhen new combos are developed for your controller you "
            "will be able to download them from www.site.example");
}

TEST_F(ComboPageTest, EighteenSequencesAndExactly8048BytesFit) {
  // 17 sequences of 8000 bytes in all, then one of 48, then one more.
  std::vector<std::size_t> lengths(16, 470);
  lengths.push_back(8000 - 16 * 470);
  lengths.push_back(48);
  lengths.push_back(15);
  Open(OneGame(lengths));
  for (std::int32_t item = 1; item <= 17; ++item) ASSERT_TRUE(Check(item)) << item;
  EXPECT_EQ(combos.checkedBytes, 8000);
  EXPECT_TRUE(Check(18));
  EXPECT_EQ(ComboStatusLine(combos.checkedCount, combos.checkedBytes), "18 / 18 Sequences Active (100% full)");
  EXPECT_FALSE(Check(19));
  // Unchecking is always allowed and frees the room again.
  EXPECT_TRUE(AllowComboCheck(*List(), combos, 18, 0));
  EXPECT_EQ(combos.checkedCount, 17);
}

TEST_F(ComboPageTest, ABodyThatWouldPassTheBytesIsRefused) {
  Open(OneGame({1608, 1608, 1608, 1608, 1608, 9}));
  for (std::int32_t item = 1; item <= 5; ++item) ASSERT_TRUE(Check(item));
  EXPECT_EQ(combos.checkedBytes, 8040);
  EXPECT_FALSE(Check(6));
  EXPECT_EQ(List()->GetFlags(6) & LIST_ITEM_CHECKED, 0u);
  EXPECT_EQ(combos.checkedCount, 5);
}

TEST_F(ComboPageTest, EntriesPastTheListsCapacityAreNotListed) {
  // 16 games of 32 sequences, and two more games of 3: 534 items, 500 of them fit.
  DatabaseBuilder builder(18);
  std::uint32_t id = 1;
  for (int game = 0; game < 18; ++game) {
    const std::uint32_t sequences = game < 16 ? 32 : 3;
    builder.Game("Game " + std::to_string(game), "", sequences);
    for (std::uint32_t i = 0; i < sequences; ++i, ++id) builder.Sequence(id, "Seq", "Note", Body(15));
  }
  combos.active.ids[0] = id - 1;  // the last sequence, which does not fit
  combos.active.count = 1;
  Open(builder.Bytes());
  const UIList& list = *List();
  EXPECT_EQ(list.GetCount(), 500);
  EXPECT_EQ(list.GetFlags(499), 0x01000001u);
  EXPECT_EQ(combos.checkedCount, 0);
}

TEST(ComboStatusLine, PercentIsTruncated) {
  struct Case {
    int bytes;
    const char* line;
  };
  for (const Case c : {Case{4024, "3 / 18 Sequences Active (50% full)"}, Case{80, "3 / 18 Sequences Active (0% full)"},
                       Case{8047, "3 / 18 Sequences Active (99% full)"}}) {
    EXPECT_EQ(ComboStatusLine(3, c.bytes), c.line);
  }
}

TEST_F(ComboPageTest, ConfirmFollowsListOrderWhateverTheClickOrder) {
  Open(OneGame({20, 30, 40}));
  ClickRow(0);  // expands the game
  ClickRow(3);
  ClickRow(1);
  ClickRow(2);
  ClickRow(2);  // and unchecked again
  Press(PAGE_BUTTON_CONFIRM);
  const ActiveCombos& active = combos.active;
  ASSERT_EQ(active.count, 2);
  EXPECT_EQ(active.ids[0], 1u);
  EXPECT_EQ(active.ids[1], 3u);
  EXPECT_EQ(active.lengths[1], 40u);
  EXPECT_STREQ(active.names[1], "Seq 3");
  EXPECT_STREQ(active.gameTitles[0], "Game");
}

TEST_F(ComboPageTest, CancelKeepsTheActiveList) {
  Open(OneGame({20, 30}));
  ClickRow(0);
  ClickRow(1);
  Press(PAGE_BUTTON_CANCEL);
  EXPECT_EQ(combos.active.count, 0);
  EXPECT_FALSE(live.configDirty);
}

}  // namespace
}  // namespace torq::testing
