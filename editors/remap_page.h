// Button Remapping: an outline of the controller with fourteen call-out circles, one per
// physical button, and a palette of fourteen button icons. Dragging an icon onto a circle
// gives that physical button the icon's function; dragging it from circle to circle moves
// it; dragging it off the controller leaves the button without a function.
#pragma once

#include <array>
#include <cstdint>

#include "editors/editor_framework.h"
#include "ui/ui_sprite.h"

namespace torq {

constexpr int REMAP_BUTTONS = 14;
constexpr int REMAP_TARGETS = 14;
constexpr int REMAP_PALETTE = 14;
constexpr std::int32_t REMAP_NONE = -1;

// A remappable function: its icon and the output code and gain that stand for it.
struct RemapButton {
  std::int32_t iconRect;
  std::uint8_t outputCode;
  std::uint16_t gain;
};

// By button id: A B X Y, pad up down left right, LB LT LS, RB RT RS.
inline constexpr std::array<RemapButton, REMAP_BUTTONS> kRemapButtons = {{
    {50, 11, 1},
    {55, 12, 1},
    {66, 13, 1},
    {67, 14, 1},
    {65, 9, 1},
    {56, 10, 1},
    {59, 7, 1},
    {63, 8, 1},
    {58, 18, 1},
    {60, 15, 255},
    {57, 3, 1},
    {62, 17, 1},
    {64, 16, 255},
    {61, 6, 1},
}};

// A call-out circle: the physical button's input index and the circle's hit box corner.
struct RemapTarget {
  int inputIndex;
  std::int32_t x, y;
};

inline constexpr std::array<RemapTarget, REMAP_TARGETS> kRemapTargets = {{
    {10, 276, 460},
    {11, 276, 397},
    {12, 276, 430},
    {13, 276, 367},
    {8, 36, 430},
    {9, 36, 460},
    {6, 36, 397},
    {7, 36, 490},
    {17, 36, 337},
    {14, 36, 306},
    {2, 36, 367},
    {16, 276, 306},
    {15, 276, 337},
    {5, 276, 490},
}};
inline constexpr std::int32_t kTargetWidth = 18, kTargetHeight = 19;

struct RemapPaletteEntry {
  int buttonId;
  std::int32_t x, y;
};

inline constexpr std::array<RemapPaletteEntry, REMAP_PALETTE> kRemapPalette = {{
    {8, 320, 282},
    {11, 352, 282},
    {9, 384, 282},
    {12, 416, 282},
    {0, 320, 314},
    {1, 352, 314},
    {2, 384, 314},
    {3, 416, 314},
    {5, 320, 346},
    {6, 352, 346},
    {7, 384, 346},
    {4, 416, 346},
    {10, 352, 378},
    {13, 384, 378},
}};
inline constexpr std::int32_t kIconWidth = 27, kIconHeight = 30;

// The page's working copy and the drag in progress.
struct RemapPageState : PageState {
  std::array<int, REMAP_TARGETS> remapAssign{};  // button id per target, REMAP_NONE for none
  bool dragActive = false;
  bool dragFromPalette = false;
  int dragButton = 0;
  int dragOrigin = 0;
  UISprite dragPicture;
};

// The button id an output code stands for, REMAP_NONE for a code that names none.
[[nodiscard]] int ButtonIdForCode(std::uint8_t code);

void BuildRemapPage(PageContext& page);
void RenderRemapPage(PageContext& page);
void ApplyRemapPage(PageContext& page);
// Runs in the frames no widget holds: starts, follows and drops a drag.
void RemapInputHook(PageContext& page, int buttons, int x, int y);

}  // namespace torq
