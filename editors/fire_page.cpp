/*
 * Edits one slot's fire record through twelve check boxes and a rate slider. Building copies the
 * record into the widgets, and applying gathers the widgets' values and hands them to
 * StoreFirePage. Between the two, the input hook settles the slider on whole steps, and the record
 * stays untouched until the apply step. The boxes are matched to their mask bits by position in
 * kFireButtons, so both directions walk that table in the same order.
 */
#include "editors/fire_page.h"

#include "config/configuration_record.h"
#include "editors/page_widgets.h"
#include "platform/engine/hge_font.h"
#include "setup/page_rules.h"
#include "ui/ui_check.h"
#include "ui/ui_panel.h"
#include "ui/ui_slider.h"

namespace torq {
namespace {

constexpr std::int32_t kFirstWidgetId = 100;

constexpr const char* kRateLabel = "Rate of Fire";
constexpr const char* kRapidFireHelp =
    "Click on the individual buttons to select which ones will have the Rapid Fire feature applied to them.\n \n"
    "Use the slider at the bottom of the screen to adjust the rate of Rapid Fire.";
constexpr const char* kAutoFireHelp =
    "Click on the individual buttons to select which ones will have the Auto Fire feature applied to them.\n \n"
    "Use the slider at the bottom of the screen to adjust the Auto Fire rate.";

constexpr std::uint32_t kTextColour = 0xFFFFFFFF;
constexpr float kRateLabelX = 140, kRateLabelY = 470;
constexpr float kHelpX = 232, kHelpY = 286, kHelpWidth = 223, kHelpHeight = -6;

}  // namespace

// Returns a reference into the record, so a store through it changes the slot itself. The slot is
// used as an index unchecked and must be valid.
FireRecord& SelectedFireRecord(ConfigurationRecord& record, int slot, FireFeature which) {
  return which == FireFeature::Rapid ? record.rapidFire[slot] : record.autoFire[slot];
}

void BuildFirePage(PageContext& page, FireFeature which) {
  const FireRecord& fire = SelectedFireRecord(page.record, page.Slot(), which);
  UIPanel& panel = page.Panel();
  // The rate shows as its step, 1 to 8.
  UISlider* rate =
      AddPageSlider(page, 0, kRateSliderMax, kRateSliderX, kRateSliderY, SliderCaption{kRateStep, 1, "%d"});
  const std::uint16_t mask = fire.ButtonMask();
  for (std::size_t row = 0; row < kFireButtons.size(); ++row) {
    const FireButtonRow& button = kFireButtons[row];
    // One picture serves both hover looks: the ring under the pointer shows either state.
    UICheck* check = panel.Add<UICheck>(kFirstWidgetId + static_cast<std::int32_t>(row), button.uncheckedRect,
                                        button.checkedRect, button.hoverRect, button.hoverRect, button.x, button.y);
    // Entered in the list by hand, because AddRoundCheck would give every box the same round
    // pictures. The twelve rows fill the list exactly.
    page.editor.pageChecks[row] = check;
    // A mask of 0x3000 checks the first two boxes, whose bits are 0x1000 and 0x2000.
    check->SetChecked((mask & button.maskBit) != 0);
  }
  // Rate index 3 puts the slider at 300, which its caption shows as 300 / 100 + 1 = 4.
  rate->SetValue(fire.rateIndex * kRateStep);
}

void RenderFirePage(PageContext& page, FireFeature which) {
  hgeFont* font = page.smallFont;
  if (font == nullptr) return;
  font->SetColor(kTextColour);
  font->Render(kRateLabelX, kRateLabelY, HGETEXT_RIGHT, kRateLabel);
  // The help text goes in as an argument of "%s", so a percent sign in it would not be read as a
  // format.
  font->printfb(kHelpX, kHelpY, kHelpWidth, kHelpHeight, HGETEXT_LEFT, "%s",
                which == FireFeature::Rapid ? kRapidFireHelp : kAutoFireHelp);
}

// Relies on BuildFirePage having filled the slider entry and all twelve check entries of the open
// page.
void ApplyFirePage(PageContext& page, FireFeature which) {
  // The snap keeps the slider on a step, so this is 0..7.
  FirePageValues values{page.editor.pageSliders[0]->value / kRateStep, 0};
  for (std::size_t row = 0; row < kFireButtons.size(); ++row)
    if (page.editor.pageChecks[row]->checked)
      values.mask = static_cast<std::uint16_t>(values.mask | kFireButtons[row].maskBit);
  StoreFirePage(page.record, SelectedFireRecord(page.record, page.Slot(), which), values);
}

void SnapRateSlider(PageContext& page, int /*buttons*/, int /*x*/, int /*y*/) {
  UISlider* rate = page.editor.pageSliders[0];
  if (rate == nullptr) return;
  // Adding half a step before the integer division rounds to the nearest step: 349 becomes 300 and
  // 350 becomes 400. The top value stays in range, as 700 gives 750 / 100 * 100 = 700.
  rate->SetValue((rate->value + kRateStep / 2) / kRateStep * kRateStep);
}

}  // namespace torq
