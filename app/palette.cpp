#include "app/palette.h"

#include <cstddef>

namespace torq {
namespace {

constexpr std::array<FeatureInfo, PALETTE_ENTRIES> kFeatures = {{
    {"Combo Sequences", 77, 146,
     "The Combo Sequences feature allows you to assign a sequence of pre-programmed controller commands to a single button.\n \nYou can select which sequences to use from the list provided."},
    {"Sniper Mode", 89, 151,
     "You can use the Sniper Mode feature to fine tune the X & Y Axis of the left and right analog sticks.\n \nYou can then activate this feature in game to allow you more precise aiming in first-person games."},
    {"Rapid Fire", 81, 147,
     "Using the Rapid Fire feature you can adjust the repeat rate at which your controller buttons will fire when held.\n  \nUse the slider to pick the rate that works best depending on the game you want to play"},
    {"Low Recoil", 85, 149,
     "The Low Recoil feature allows you to adjust the strength of the rumble motors in your controller."},
    {"Button Remapping", 83, 148,
     "Using the Button Remapping feature allows you to simply and easily change which each button on your controller does.\n  \nMake changes just for fun or use this feature to 'copy' the control method from one game to another and play the game the way YOU want!"},
    {"Reverse Y-Axis", 92, 152,
     "Use the Y-Axis reverse feature to invert the Y-Axis (up and down) on either the left or right analog stick.\n \nThis is useful in first-person or flying games that don't provide this functionality."},
    {"Analog Sensitivity", 87, 150,
     "You can adjust the sensitivity of both the left and right analog sticks and also the left and right triggers.\n \nThis will allow you to fine tune the settings to a level that is comfortable for you!"},
    {"Left Handed Mode", 75, 145,
     "Left handed mode allows you to swap over the main groups of buttons for left handed players.\n \nYou can choose to swap;\n        * DPad buttons <-> Square, Circle, Triangle, Cross\n        * Left & Right Analog Sticks\n        * Left & Right Triggers (and bumper buttons)"},
    {"Custom Image", 79, 143,
     "Use the custom image feature to upload your own image to be displayed on the controller screen.\n \nThe images can be either PNG or JPG format files but they must be at least 160 pixels across by 128 pixels high."},
    {"Auto Fire", 73, 142,
     "The Auto Fire feature provides the same functionality as Rapid Fire except that you don't even have to press a button.\n  \nBeating the game has never been easier!"},
}};

constexpr std::array<IconColourInfo, ICON_COLOURS> kIconColours = {{
    {6, 0xFF64AF06},  {14, 0xFFFF9700}, {18, 0xFF9E1CD2}, {20, 0xFFCF0D0D}, {22, 0xFF848484}, {24, 0xFF1CD5F7},
    {8, 0xFFD4E612},  {34, 0xFFDFDFDF}, {12, 0xFF0C52B3}, {0, 0xFF51764D},  {2, 0xFFAF9682},  {30, 0xFF898989},
    {10, 0xFF6C7CA2}, {16, 0xFFD4859C}, {26, 0xFF8C0F11}, {28, 0xFFA3C046}, {4, 0xFF3B7F58},  {32, 0xFF0B7DB9},
}};

}  // namespace

const FeatureInfo* FindFeature(int feature) {
  if (feature < 0 || feature >= PALETTE_ENTRIES) return nullptr;
  return &kFeatures[static_cast<std::size_t>(feature)];
}

const FeatureInfo& Feature(int feature) {
  const FeatureInfo* info = FindFeature(feature);
  return info != nullptr ? *info : kFeatures[0];
}

ScreenPoint PaletteEntryCorner(int entry) {
  return ScreenPoint{617 + 64 * (entry % 5), entry < 5 ? 352 : 418};
}

const IconColourInfo& IconColourFor(std::int32_t colour) {
  if (colour < 0 || colour >= ICON_COLOURS) return kIconColours[0];
  return kIconColours[static_cast<std::size_t>(colour)];
}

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
