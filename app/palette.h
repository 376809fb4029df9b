// What the main screen knows about each of the ten features and the eighteen icon colours:
// names, pictures, help texts, palette places, slot frames and picker swatches.
#pragma once

#include <array>
#include <cstdint>

namespace torq {

struct FeatureInfo {
  const char* name;
  std::int32_t iconSprite;   // 54 x 54
  std::int32_t titleSprite;  // the name in capitals as a picture
  const char* helpText;
};

// Indexed by feature number (featureCode - 200).
[[nodiscard]] const FeatureInfo& Feature(int feature);
// nullptr outside 0..9.
[[nodiscard]] const FeatureInfo* FindFeature(int feature);

// Palette entries: entry i shows feature i.
constexpr int PALETTE_ENTRIES = 10;
constexpr int PALETTE_ENTRY_SIZE = 54;
constexpr int PALETTE_HEADING_SPRITE = 144;
constexpr int PALETTE_HEADING_X = 580;
constexpr int PALETTE_HEADING_Y = 270;
struct ScreenPoint {
  int x;
  int y;
};
[[nodiscard]] ScreenPoint PaletteEntryCorner(int entry);

// The icon frame, plain and under the pointer; the hovered frame is always the plain one + 1.
constexpr std::int32_t FRAME_SPRITE_GREEN = 6;
constexpr std::int32_t FRAME_SPRITE_GREEN_HOVER = 7;

constexpr int ICON_COLOURS = 18;
struct IconColourInfo {
  std::int32_t frameSprite;  // the hovered frame is frameSprite + 1
  std::uint32_t swatch;      // ARGB
};
// A value outside 0..17 is drawn as colour 0.
[[nodiscard]] const IconColourInfo& IconColourFor(std::int32_t colour);

// The badge of an activation mode (bits 0-2 of slotMode), or -1 for none.
[[nodiscard]] std::int32_t ModeBadgeSprite(int mode);

// Texts of the help panel over a slot.
inline constexpr const char* kHelpHeading = "How to use";
inline constexpr const char* kSlotHelpHeading = "Change Settings";
inline constexpr const char* kSlotHelpText =
    "Click the left mouse button to edit the settings for this feature.\nUse the right mouse button for more options";

}  // namespace torq
