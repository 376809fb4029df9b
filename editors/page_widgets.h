// The controls several pages share, created on the open page and kept in its lists.
#pragma once

#include <cstdint>

#include "editors/editor_framework.h"

namespace torq {

// Values 0..1000 of a scale slider: a stored percentage p of 0..200 shows as 5p, one of
// 0..100 as 10p.
inline constexpr std::int32_t kScaleSliderMax = 1000;

// A slider on the 220-pixel track with values 0..maxValue, stored as pageSliders[index].
// `caption` is the value it shows beside its track.
UISlider* AddPageSlider(PageContext& page, int index, std::int32_t maxValue, std::int32_t x, std::int32_t y,
                        SliderCaption caption = {});
// A round check box with its four looks, id 100 + index, stored as pageChecks[index].
UICheck* AddRoundCheck(PageContext& page, int index, std::int32_t x, std::int32_t y);

}  // namespace torq
