/*
 * Ties each feature index to its title picture and page functions in one compile-time table. The
 * editor framework copies the functions from it into each EditorState and reads the title pictures
 * from it directly.
 */
#include "editors/feature_pages.h"

#include "editors/combo_page.h"
#include "editors/custom_image_page.h"
#include "editors/fire_page.h"
#include "editors/left_handed_page.h"
#include "editors/remap_page.h"
#include "editors/stick_pages.h"

namespace torq {
namespace {

// Rapid Fire and Auto Fire share one page; the wrappers tell it which record to edit.
constexpr PageMembers FirePageMembers(FireFeature which) {
  // Lambdas that capture nothing convert to the plain function pointers PageMembers holds.
  // Capturing `which` would prevent that, so each branch spells out its FireFeature.
  if (which == FireFeature::Rapid) {
    return {[](PageContext& page) { BuildFirePage(page, FireFeature::Rapid); },
            [](PageContext& page) { RenderFirePage(page, FireFeature::Rapid); },
            [](PageContext& page) { ApplyFirePage(page, FireFeature::Rapid); }, SnapRateSlider};
  }
  return {[](PageContext& page) { BuildFirePage(page, FireFeature::Auto); },
          [](PageContext& page) { RenderFirePage(page, FireFeature::Auto); },
          [](PageContext& page) { ApplyFirePage(page, FireFeature::Auto); }, SnapRateSlider};
}

// A row's position is what counts, since the framework indexes the table and does not search for
// the code. Feature 4 must therefore be the fifth row, code 204. A null last member means the page
// has no input hook.
constexpr std::array<FeaturePage, FEATURE_COUNT> kFeaturePages = {{
    {200, 146, {BuildComboPage, RenderComboPage, ApplyComboPage, nullptr}},
    {201, 151, {BuildSniperPage, RenderSniperPage, ApplySniperPage, nullptr}},
    {202, 147, FirePageMembers(FireFeature::Rapid)},
    {203, 149, {BuildLowRecoilPage, RenderLowRecoilPage, ApplyLowRecoilPage, nullptr}},
    {204, 148, {BuildRemapPage, RenderRemapPage, ApplyRemapPage, RemapInputHook}},
    {205, 152, {BuildReverseYPage, RenderReverseYPage, ApplyReverseYPage, nullptr}},
    {206, 150, {BuildAnalogPage, RenderAnalogPage, ApplyAnalogPage, nullptr}},
    {207, 145, {BuildLeftHandedPage, RenderLeftHandedPage, ApplyLeftHandedPage, nullptr}},
    {208, 143, {BuildCustomImagePage, RenderCustomImagePage, ApplyCustomImagePage, CustomImageInputHook}},
    {209, 142, FirePageMembers(FireFeature::Auto)},
}};

}  // namespace

const std::array<FeaturePage, FEATURE_COUNT>& FeaturePages() { return kFeaturePages; }

}  // namespace torq
