// The one event code a screen receives each frame, and the widget kind tags.
#pragma once

#include <cstdint>

namespace torq {

// A mouse button (left or right) is held; sent in every frame while one stays held.
constexpr std::int32_t UI_EVENT_PRESS = 1;
// No button is held, and none was in the previous frame.
constexpr std::int32_t UI_EVENT_MOVE = 2;
// No button is held, and one was in the previous frame.
constexpr std::int32_t UI_EVENT_RELEASE = 3;
// Added to a move or a release when the wheel turned forward or backward in this frame.
// A widget that compares the code with 1, 2 or 3 sees a code with a wheel flag as none of them.
constexpr std::int32_t UI_EVENT_WHEEL_UP = 0x10;
constexpr std::int32_t UI_EVENT_WHEEL_DOWN = 0x20;
// The bits of a code that hold the press, move or release without the wheel flags.
constexpr std::int32_t UI_EVENT_KIND_MASK = 0x0F;

// Kind tags: a panel tells child panels from other widgets by UI_KIND_PANEL.
constexpr std::int32_t UI_KIND_BASE = 0;
constexpr std::int32_t UI_KIND_PANEL = 1;
constexpr std::int32_t UI_KIND_CHECK = 2;
constexpr std::int32_t UI_KIND_BUTTON = 4;
constexpr std::int32_t UI_KIND_SLIDER = 5;
constexpr std::int32_t UI_KIND_LIST = 13;

}  // namespace torq
