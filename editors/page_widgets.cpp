/*
 * Creates shared controls on the open page's panel and enters them in the editor's lists, where
 * the page's later steps find them by index.
 */
#include "editors/page_widgets.h"

#include "ui/ui_check.h"
#include "ui/ui_panel.h"
#include "ui/ui_slider.h"

namespace torq {
namespace {

constexpr std::int32_t kFirstWidgetId = 100;
constexpr std::int32_t kSliderTrackRect = 49, kSliderThumbRect = 41;
constexpr std::int32_t kCheckOff = 42, kCheckOffHover = 43, kCheckOn = 44, kCheckOnHover = 45;

}  // namespace

UISlider* AddPageSlider(PageContext& page, int index, std::int32_t maxValue, std::int32_t x, std::int32_t y,
                        SliderCaption caption) {
  UIPanel& panel = page.Panel();
  // Every slider of a page has the same id: the pages tell them apart by their list slot.
  auto* slider = panel.Add<UISlider>(kFirstWidgetId, kSliderTrackRect, kSliderThumbRect, maxValue, x, y, &panel);
  // The index must be below PAGE_SLIDERS, since the array access is unchecked. Reusing an index
  // would make the list forget the earlier slider.
  page.editor.pageSliders[static_cast<std::size_t>(index)] = slider;
  page.editor.sliderCaptions[static_cast<std::size_t>(index)] = caption;
  return slider;
}

UICheck* AddRoundCheck(PageContext& page, int index, std::int32_t x, std::int32_t y) {
  // The pictures are passed as off, on, off hover, on hover, so the constants go in as 42, 44, 43,
  // 45.
  auto* check =
      page.Panel().Add<UICheck>(kFirstWidgetId + index, kCheckOff, kCheckOn, kCheckOffHover, kCheckOnHover, x, y);
  page.editor.pageChecks[static_cast<std::size_t>(index)] = check;
  return check;
}

}  // namespace torq
