/*
 * Shows three bytes of the slot's record as check boxes and writes them back on confirm. Building
 * and applying both go through kSwapBoxes, which keeps box, position and byte paired.
 */
#include "editors/left_handed_page.h"

#include <array>
#include <cstdint>

#include "config/configuration_record.h"
#include "editors/page_widgets.h"
#include "ui/draw.h"
#include "ui/ui_check.h"

namespace torq {
namespace {

constexpr std::int32_t kSwapsPicture = 37;
constexpr std::int32_t kSwapsX = 87, kSwapsY = 292;

// The boxes top to bottom, each with the record byte it switches: the pad row is stored last.
struct SwapBox {
  std::int32_t y;
  int recordByte;
};
constexpr std::int32_t kBoxX = 229;
// With only the top box checked, the bytes are stored as 0, 0, 1, because that box switches byte
// 2.
constexpr std::array<SwapBox, 3> kSwapBoxes = {{{314, 2}, {389, 0}, {464, 1}}};

}  // namespace

void BuildLeftHandedPage(PageContext& page) {
  const std::uint8_t* swaps = page.record.leftHanded[page.Slot()];
  for (std::size_t box = 0; box < kSwapBoxes.size(); ++box) {
    UICheck* check = AddRoundCheck(page, static_cast<int>(box), kBoxX, kSwapBoxes[box].y);
    // A nonzero byte counts as on, but applying writes exactly 1, so a stored 5 becomes 1 on
    // confirm.
    check->SetChecked(swaps[kSwapBoxes[box].recordByte] != 0);
  }
}

void RenderLeftHandedPage(PageContext& page) { DrawSprite(page.atlas, kSwapsPicture, kSwapsX, kSwapsY, 255); }

void ApplyLeftHandedPage(PageContext& page) {
  std::uint8_t* swaps = page.record.leftHanded[page.Slot()];
  for (std::size_t box = 0; box < kSwapBoxes.size(); ++box)
    swaps[kSwapBoxes[box].recordByte] = page.editor.pageChecks[box]->checked ? 1 : 0;
}

}  // namespace torq
