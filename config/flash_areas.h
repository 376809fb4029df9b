// The controller's flash areas the full update writes besides the record: the four slot
// picture areas, the custom picture and the combo pictures, with the layout of a slot area.
// The records, the journal and the update worker all name them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace torq {

constexpr std::array<std::uint32_t, 4> SLOT_IMAGE_ADDRESSES = {0x8D000, 0x93000, 0x99000, 0x9F000};
constexpr std::uint32_t SLOT_IMAGE_ERASE_SIZE = 0x6000;

constexpr int SLOT_ICON_SIDE = 54;
constexpr int MODE_BADGE_SIDE = 24;
constexpr int MODE_BADGE_COUNT = 5;
constexpr int BANNER_WIDTH = 116;
constexpr int BANNER_HEIGHT = 22;
// Where a mode badge's background is cut from the composed icon A.
constexpr int BADGE_CUT_COLUMN = 3;
constexpr int BADGE_CUT_ROW = 26;

// The slot image area: icon A, icon B, five mode badges (modes 1 to 5), the feature banner.
constexpr std::size_t SLOT_ICON_BYTES = SLOT_ICON_SIDE * SLOT_ICON_SIDE * 2;     // 5832
constexpr std::size_t MODE_BADGE_BYTES = MODE_BADGE_SIDE * MODE_BADGE_SIDE * 2;  // 1152
constexpr std::size_t FEATURE_BANNER_BYTES = BANNER_WIDTH * BANNER_HEIGHT * 2;   // 5104
constexpr std::size_t SLOT_ICON_A_OFFSET = 0;
constexpr std::size_t SLOT_ICON_B_OFFSET = SLOT_ICON_BYTES;                                           // 5832
constexpr std::size_t SLOT_BADGES_OFFSET = 2 * SLOT_ICON_BYTES;                                       // 11664
constexpr std::size_t SLOT_BANNER_OFFSET = SLOT_BADGES_OFFSET + MODE_BADGE_COUNT * MODE_BADGE_BYTES;  // 17424
constexpr std::size_t SLOT_IMAGE_AREA_SIZE = SLOT_BANNER_OFFSET + FEATURE_BANNER_BYTES;               // 22528
constexpr std::size_t SLOT_IMAGE_SIZE_WITHOUT_BANNER = SLOT_BANNER_OFFSET;
static_assert(SLOT_BANNER_OFFSET == 17424 && SLOT_IMAGE_AREA_SIZE == 22528);

constexpr std::uint32_t CUSTOM_IMAGE_ADDRESS = 0x81000;
constexpr int CUSTOM_IMAGE_WIDTH = 160;
constexpr int CUSTOM_IMAGE_HEIGHT = 128;
constexpr std::size_t CUSTOM_IMAGE_SIZE = CUSTOM_IMAGE_WIDTH * CUSTOM_IMAGE_HEIGHT * 2;  // 40960

constexpr std::uint32_t COMBO_IMAGE_BASE = 0xA5000;
constexpr std::uint32_t COMBO_IMAGE_STRIDE = 0x5000;
constexpr std::size_t COMBO_IMAGE_SIZE = 20480;

using SlotImageArea = std::array<std::uint8_t, SLOT_IMAGE_AREA_SIZE>;
using CustomImageBuffer = std::array<std::uint8_t, CUSTOM_IMAGE_SIZE>;

}  // namespace torq
