// The page Rapid Fire and Auto Fire share: twelve round button pictures that pick the firing
// buttons, a "Rate of Fire" slider with eight steps, and a help text. The two features edit
// different records of the slot; the FireFeature argument says which.
#pragma once

#include <array>
#include <cstdint>

#include "editors/editor_framework.h"

namespace torq {

struct FireRecord;

enum class FireFeature { Rapid = 0, Auto = 1 };

struct FireButtonRow {
  std::int32_t x, y;
  std::int32_t uncheckedRect, checkedRect, hoverRect;
  std::uint16_t maskBit;
};

// In creation order: A B X Y / LS LB LT START / RS RB RT BACK.
inline constexpr std::array<FireButtonRow, 12> kFireButtons = {{
    {24, 296, 158, 159, 160, 0x1000},
    {74, 296, 161, 162, 163, 0x2000},
    {124, 296, 188, 189, 190, 0x4000},
    {174, 296, 191, 192, 193, 0x8000},
    {24, 350, 170, 171, 172, 0x0040},
    {74, 350, 167, 168, 169, 0x0100},
    {124, 350, 173, 174, 175, 0x0001},
    {174, 350, 185, 186, 187, 0x0010},
    {24, 404, 179, 180, 181, 0x0080},
    {74, 404, 176, 177, 178, 0x0200},
    {124, 404, 182, 183, 184, 0x0002},
    {174, 404, 164, 165, 166, 0x0020},
}};

inline constexpr std::int32_t kRateSliderX = 160, kRateSliderY = 472;
inline constexpr std::int32_t kRateSliderMax = 700;
inline constexpr std::int32_t kRateStep = 100;

[[nodiscard]] FireRecord& SelectedFireRecord(ConfigurationRecord& record, int slot, FireFeature which);

void BuildFirePage(PageContext& page, FireFeature which);
void RenderFirePage(PageContext& page, FireFeature which);
void ApplyFirePage(PageContext& page, FireFeature which);
// The input hook: in frames no widget holds, the rate slider settles on the nearest step.
void SnapRateSlider(PageContext& page, int buttons, int x, int y);

}  // namespace torq
