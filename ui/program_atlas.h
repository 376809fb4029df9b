// The program's own atlas layout: how many box styles it has and where each is cut from.
#pragma once

#include <cstdint>

#include "ui/ui_atlas.h"

namespace torq {

constexpr std::int32_t PROGRAM_BOX_STYLES = 4;

// Style 0: dark grey rounded box with a soft edge; 1: grey frame drawn over other content;
// 2: black box with a grey border; 3: dark blue-grey panel with a lighter border.
struct BoxStyleSource {
  std::int32_t rect;
  std::int32_t corner;
};
inline constexpr BoxStyleSource kProgramBoxStyles[PROGRAM_BOX_STYLES] = {{114, 20}, {119, 10}, {121, 10}, {120, 10}};

// Defines the four box styles on an atlas made with PROGRAM_BOX_STYLES styles; false when
// the atlas lacks one of the source rectangles.
[[nodiscard]] inline bool DefineProgramBoxStyles(UIAtlas& atlas) {
  bool all = true;
  for (std::int32_t style = 0; style < PROGRAM_BOX_STYLES; ++style) {
    all = atlas.DefineBox(style, kProgramBoxStyles[style].rect, kProgramBoxStyles[style].corner) && all;
  }
  return all;
}

}  // namespace torq
