/*
 * Builds, draws and applies a page on which database sequences are checked to become the active
 * combos. BuildComboPage has to run first: it leaves a ComboPageState with the editor, and the
 * other two steps look it up there and do nothing without it. While the page is open the choice
 * lives in the list's check flags, with running totals in ComboState. The active combos only
 * supply the first check marks and are replaced in ApplyComboPage. List items point straight into
 * the database, so it must outlive the list.
 */
#include "editors/combo_page.h"

#include <cstdio>

#include "build_settings.h"
#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "combos/combo_selection.h"
#include "config/configuration_record.h"
#include "editors/combo_list_draw.h"
#include "platform/engine/hge_font.h"
#include "ui/ui_base.h"
#include "ui/ui_list.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

constexpr std::uint32_t kGameFlags = LIST_ITEM_EXPANDABLE | LIST_ITEM_COLLAPSED;  // level 0
constexpr std::uint32_t kSequenceFlags = LIST_ITEM_CHECKABLE | 1;                 // level 1
constexpr std::uint32_t kTextColour = 0xFFFFFFFF;
constexpr float kNoCombosX = 50, kNoCombosY = 312, kNoCombosWidth = 370, kNoCombosHeight = 0;

// FillList attaches data to sequences only, so callers take null to mean a game header.
const ComboSequence* SequenceOf(const UIList& list, std::int32_t item) {
  return static_cast<const ComboSequence*>(list.GetData(item));
}

// Only the low 16 bits of the ids are compared, so 0x10005 matches 0x0005. The second loop bound
// keeps a too large count from reading past the id array.
bool IsActive(const ActiveCombos& active, std::uint32_t id) {
  for (int i = 0; i < active.count && i < MAX_ACTIVE_COMBOS; ++i)
    if ((active.ids[static_cast<std::size_t>(i)] & 0xFFFF) == (id & 0xFFFF)) return true;
  return false;
}

struct CheckedTotals {
  std::int32_t count = 0;
  std::int32_t bytes = 0;
};

CheckedTotals CountChecked(const UIList& list) {
  CheckedTotals totals;
  for (std::int32_t item = 0; item < list.GetCount(); ++item) {
    const ComboSequence* sequence = SequenceOf(list, item);
    if (sequence == nullptr || (list.GetFlags(item) & LIST_ITEM_CHECKED) == 0) continue;
    ++totals.count;
    totals.bytes += static_cast<std::int32_t>(sequence->length);
  }
  return totals;
}

// Lists every game and its sequences in database order while the list has room; an item the
// list refuses gets nothing set, and neither do the ones after it.
void FillList(UIList& list, const ComboDatabase& database, const ActiveCombos& active) {
  for (const ComboGame& game : database.Games()) {
    const std::int32_t header = list.Add(game.title);
    if (header < 0) return;
    list.SetHelp(header, game.note);
    list.SetFlags(header, kGameFlags);
    for (const ComboSequence& sequence : ComboDatabase::SequencesOf(game)) {
      const std::int32_t item = list.Add(sequence.name);
      if (item < 0) return;
      // The list hands its data back untyped; the page only ever reads it.
      list.SetData(item, const_cast<ComboSequence*>(&sequence));
      list.SetHelp(item, sequence.note);
      // Sequences that are already active start out checked, so confirming the page without a
      // change selects them again.
      list.SetFlags(item, kSequenceFlags | (IsActive(active, sequence.id) ? LIST_ITEM_CHECKED : 0));
    }
  }
}

UIBase* ConfirmButton(UIPanel& panel) {
  for (UIBase* child = panel.FirstChild(); child != nullptr; child = child->next.get())
    if (child->id == PAGE_BUTTON_CONFIRM) return child;
  return nullptr;
}

}  // namespace

// The totals are taken before the list changes the item's flag, so the item's own count and length
// are added or subtracted here. This relies on the request being a real change: unchecking an item
// that is not checked would leave the counters one sequence too low.
bool AllowComboCheck(const UIList& list, ComboState& combos, std::int32_t item, std::int32_t requested) {
  const ComboSequence* sequence = SequenceOf(list, item);
  if (sequence == nullptr) return false;
  const auto length = static_cast<std::int32_t>(sequence->length);
  const CheckedTotals totals = CountChecked(list);
  if (requested != 0) {
    if (totals.count >= MAX_ACTIVE_COMBOS) return false;
    // An exact fit is allowed: with 7900 of 8048 bytes used, a sequence of 148 bytes passes and
    // one of 149 is refused. A refusal leaves the counters as they were.
    if (totals.bytes + length > static_cast<std::int32_t>(COMBO_DATA_CAPACITY)) return false;
    combos.checkedCount = totals.count + 1;
    combos.checkedBytes = totals.bytes + length;
  } else {
    combos.checkedCount = totals.count - 1;
    combos.checkedBytes = totals.bytes - length;
  }
  return true;
}

std::string ComboStatusLine(std::int32_t checkedCount, std::int32_t checkedBytes) {
  char line[64];
  // The percentage is cut, not rounded: 4000 of 8048 bytes is 49.7 and shows as 49.
  std::snprintf(line, sizeof line, "%d / %d Sequences Active (%d%% full)", checkedCount, MAX_ACTIVE_COMBOS,
                checkedBytes * 100 / static_cast<std::int32_t>(COMBO_DATA_CAPACITY));
  return line;
}

std::string NoCombosMessage(const char* siteName) { return std::string(kNoCombosText) + siteName; }

void BuildComboPage(PageContext& page) {
  UIPanel& panel = page.Panel();
  auto state = std::make_unique<ComboPageState>();
  state->combos = page.combos;
  state->font = page.smallFont;
  // Moving the unique_ptr hands over ownership but not the object's place in memory, so this
  // pointer stays good for the callbacks below.
  ComboPageState* kept = state.get();
  page.editor.pageState = std::move(state);

  const ComboDatabase* database = page.comboDatabase;
  // The state is already stored with a null list at this point. RenderComboPage takes that as the
  // sign to show the message, and ApplyComboPage as nothing to apply.
  if (database == nullptr || database->GameCount() < 1 || page.combos == nullptr) {
    // Nothing to choose from: the page can only be cancelled.
    if (UIBase* confirm = ConfirmButton(panel)) confirm->SetState(false, true);
    return;
  }

  const auto rowHeight = page.smallFont != nullptr ? static_cast<std::int32_t>(page.smallFont->GetHeight()) : 0;
  auto list = std::make_unique<UIList>(page.atlas, COMBO_LIST_ID, COMBO_LIST_X, COMBO_LIST_Y, COMBO_LIST_WIDTH,
                                       rowHeight, COMBO_LIST_ROWS, COMBO_LIST_CAPACITY, &panel);
  UIList& widget = *list;
  // Both callbacks hold plain pointers to the page state and the list, so the state must live for
  // as long as the list can call them.
  widget.SetDrawCallback([kept, &widget, atlas = page.atlas](const UIDrawRequest* request) {
    if (kept->font != nullptr) DrawComboListPart(atlas, *request, widget, *kept->font, kept->pointerX, kept->pointerY);
  });
  widget.SetCheckRule([kept, &widget](std::int32_t item, std::int32_t requested) {
    return AllowComboCheck(widget, *kept->combos, item, requested);
  });
  widget.SetHelpDelay(COMBO_HELP_DELAY);
  FillList(widget, *database, page.combos->active);

  // The counters are set from the list's real flags, which overwrites whatever an earlier visit to
  // the page left in them.
  const CheckedTotals totals = CountChecked(widget);
  page.combos->checkedCount = totals.count;
  page.combos->checkedBytes = totals.bytes;
  widget.Recount();
  kept->list = &widget;
  panel.AddChild(std::move(list));
}

void RenderComboPage(PageContext& page) {
  auto* state = dynamic_cast<ComboPageState*>(page.editor.pageState.get());
  if (state == nullptr) return;
  // The list draws its help box after this, at the pointer of this frame.
  state->pointerX = page.pointerX;
  state->pointerY = page.pointerY;
  hgeFont* font = page.smallFont;
  if (font == nullptr) return;
  font->SetColor(kTextColour);
  if (state->list == nullptr) {
    // The message goes through "%s" so that a percent sign in it is not read as a format.
    font->printfb(kNoCombosX, kNoCombosY, kNoCombosWidth, kNoCombosHeight, HGETEXT_LEFT, "%s",
                  NoCombosMessage(build::kSiteName).c_str());
    return;
  }
  // A non-null list implies non-null combos, since BuildComboPage returns before making the list
  // when they are missing.
  const ComboState& combos = *state->combos;
  font->Render(static_cast<float>(COMBO_STATUS_X), static_cast<float>(COMBO_STATUS_Y), HGETEXT_LEFT,
               ComboStatusLine(combos.checkedCount, combos.checkedBytes).c_str());
}

void ApplyComboPage(PageContext& page) {
  auto* state = dynamic_cast<ComboPageState*>(page.editor.pageState.get());
  if (state == nullptr || state->list == nullptr || page.combos == nullptr) return;
  const UIList& list = *state->list;
  ActiveCombos& active = page.combos->active;
  // Starting from an empty list drops the unchecked sequences and keeps a second confirm from
  // appending the same ones again.
  active = ActiveCombos{};
  for (std::int32_t item = 0; item < list.GetCount(); ++item) {
    const ComboSequence* sequence = SequenceOf(list, item);
    if (sequence == nullptr || (list.GetFlags(item) & LIST_ITEM_CHECKED) == 0) continue;
    if (!AppendActiveCombo(active, *sequence)) break;  // the 18th entry was the last
  }
  // The new active combos are in place even without a live configuration; only the marking for the
  // write is skipped.
  if (page.live != nullptr) {
    page.live->slotDirty[static_cast<std::size_t>(page.Slot())] = true;
    page.live->configDirty = true;
  }
}

}  // namespace torq
