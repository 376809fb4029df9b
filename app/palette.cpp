/*
 * Holds the fixed tables behind the palette, the help panel and the slot frames, and the lookups
 * that guard them. Feature numbers and colour numbers index the tables directly, so the order of
 * the rows is their meaning. FindFeature reports an unknown number as null, while Feature and
 * IconColourFor fall back to entry 0 and can be used without a check.
 */
#include "app/palette.h"

#include <cstddef>

#include "config/feature_names.h"
#include "config/icon_colours.h"

namespace torq {
namespace {

// Row i must describe the feature named by kFeatureNames[i]. The two numbers are the icon sprite
// and then the title sprite; swapping them still compiles but shows the wrong pictures.
constexpr std::array<FeatureInfo, PALETTE_ENTRIES> kFeatures = {{
    {kFeatureNames[0], 77, 146,
     "The Combo Sequences feature allows you to assign a sequence of pre-programmed controller commands to a single button.\n \nYou can select which sequences to use from the list provided."},
    {kFeatureNames[1], 89, 151,
     "You can use the Sniper Mode feature to fine tune the X & Y Axis of the left and right analog sticks.\n \nYou can then activate this feature in game to allow you more precise aiming in first-person games."},
    {kFeatureNames[2], 81, 147,
     "Using the Rapid Fire feature you can adjust the repeat rate at which your controller buttons will fire when held.\n  \nUse the slider to pick the rate that works best depending on the game you want to play"},
    {kFeatureNames[3], 85, 149,
     "The Low Recoil feature allows you to adjust the strength of the rumble motors in your controller."},
    {kFeatureNames[4], 83, 148,
     "Using the Button Remapping feature allows you to simply and easily change which each button on your controller does.\n  \nMake changes just for fun or use this feature to 'copy' the control method from one game to another and play the game the way YOU want!"},
    {kFeatureNames[5], 92, 152,
     "Use the Y-Axis reverse feature to invert the Y-Axis (up and down) on either the left or right analog stick.\n \nThis is useful in first-person or flying games that don't provide this functionality."},
    {kFeatureNames[6], 87, 150,
     "You can adjust the sensitivity of both the left and right analog sticks and also the left and right triggers.\n \nThis will allow you to fine tune the settings to a level that is comfortable for you!"},
    {kFeatureNames[7], 75, 145,
     "Left handed mode allows you to swap over the main groups of buttons for left handed players.\n \nYou can choose to swap;\n        * DPad buttons <-> Square, Circle, Triangle, Cross\n        * Left & Right Analog Sticks\n        * Left & Right Triggers (and bumper buttons)"},
    {kFeatureNames[8], 79, 143,
     "Use the custom image feature to upload your own image to be displayed on the controller screen.\n \nThe images can be either PNG or JPG format files but they must be at least 160 pixels across by 128 pixels high."},
    {kFeatureNames[9], 73, 142,
     "The Auto Fire feature provides the same functionality as Rapid Fire except that you don't even have to press a button.\n  \nBeating the game has never been easier!"},
}};

// Each even number from 0 to 34 stands here once, because the odd number after it is the hovered
// frame. Too few values would still compile and leave zeros at the end.
constexpr std::array<std::int32_t, ICON_COLOURS> kIconFrameSprites = {6, 14, 18, 20, 22, 24, 8,  34, 12,
                                                                      0, 2,  30, 10, 16, 26, 28, 4,  32};
static_assert(kIconColourSwatches.size() == ICON_COLOURS);

// Joins the two lists by index at compile time, so a colour's frame and swatch must stand at the
// same position in both.
constexpr std::array<IconColourInfo, ICON_COLOURS> MakeIconColours() {
  std::array<IconColourInfo, ICON_COLOURS> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = {kIconFrameSprites[i], kIconColourSwatches[i]};
  return colours;
}
constexpr std::array<IconColourInfo, ICON_COLOURS> kIconColours = MakeIconColours();

}  // namespace

// The pointer leads into a constant table, so it stays valid for the whole run and is not to be
// freed.
const FeatureInfo* FindFeature(int feature) {
  if (feature < 0 || feature >= PALETTE_ENTRIES) return nullptr;
  return &kFeatures[static_cast<std::size_t>(feature)];
}

const FeatureInfo& Feature(int feature) {
  const FeatureInfo* info = FindFeature(feature);
  return info != nullptr ? *info : kFeatures[0];
}

// Two rows of five, 64 pixels apart, which leaves 10 between the 54-pixel entries. Entry 7 is the
// third of the second row: 617 + 64 * 2 = 745, at y 418. The entry's range is not checked here.
ScreenPoint PaletteEntryCorner(int entry) { return ScreenPoint{617 + 64 * (entry % 5), entry < 5 ? 352 : 418}; }

const IconColourInfo& IconColourFor(std::int32_t colour) {
  if (colour < 0 || colour >= ICON_COLOURS) return kIconColours[0];
  return kIconColours[static_cast<std::size_t>(colour)];
}

// Expects the mode already masked out of slotMode; with other bits still set, the value would
// match no case and give no badge.
std::int32_t ModeBadgeSprite(int mode) {
  switch (mode) {
    case 1: return 69;
    case 2: return 71;
    case 3: return 91;
    case 4: return 70;
    case 5: return 72;
    default: return -1;  // not active, and the two values the program never stores
  }
}

}  // namespace torq
