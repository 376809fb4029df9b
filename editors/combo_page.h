// The Combo Sequences page: the built-in database as a list grouped by game, a check mark
// per sequence, and a line saying how full the controller's combo block would be. At most
// 18 sequences and 8048 bytes of bodies fit; a check that would pass either limit is
// refused without a word. Confirming turns the checked sequences, in list order, into the
// active combo list and marks the slot for writing.
#pragma once

#include <cstdint>
#include <string>

#include "editors/editor_framework.h"

namespace torq {

class UIList;
struct ComboState;

constexpr std::int32_t COMBO_LIST_ID = 100;
constexpr std::int32_t COMBO_LIST_X = 30, COMBO_LIST_Y = 302, COMBO_LIST_WIDTH = 420;
constexpr std::int32_t COMBO_LIST_ROWS = 8;
constexpr std::int32_t COMBO_LIST_CAPACITY = 500;
constexpr std::int32_t COMBO_HELP_DELAY = 60;
constexpr std::int32_t COMBO_STATUS_X = 30, COMBO_STATUS_Y = 496;

inline constexpr const char* kNoCombosText =
    "SORRY! There are no combos currently available\n \nWhen new combos are developed for your controller you will "
    "be able to download them from ";

// The page's working state: its list and where the counters live.
struct ComboPageState : PageState {
  UIList* list = nullptr;  // null when the database is empty
  ComboState* combos = nullptr;
  hgeFont* font = nullptr;
  int pointerX = 0;
  int pointerY = 0;
};

void BuildComboPage(PageContext& page);
void RenderComboPage(PageContext& page);
void ApplyComboPage(PageContext& page);

// The check rule: whether item `item` of `list` may become checked (requested 1) or
// unchecked (0), with the checked items counted afresh. Updates the counters in `combos`
// when allowed.
[[nodiscard]] bool AllowComboCheck(const UIList& list, ComboState& combos, std::int32_t item, std::int32_t requested);

// "n / 18 Sequences Active (p% full)".
[[nodiscard]] std::string ComboStatusLine(std::int32_t checkedCount, std::int32_t checkedBytes);

// The empty-database message with the site's name at its end.
[[nodiscard]] std::string NoCombosMessage(const char* siteName);

}  // namespace torq
