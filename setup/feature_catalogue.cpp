/*
 * Constant tables tie the numeric codes of the configuration to the ids used in text, and small
 * lookups search them in both directions. A caller typically goes from a feature id to its index,
 * from there to the description, and then through its span to the setting keys. The spans and
 * pointers handed out refer to static tables, so they stay valid for the whole run and nobody
 * frees them.
 */
#include "setup/feature_catalogue.h"

#include <array>

#include "combos/combo_block.h"
#include "config/feature_names.h"

namespace torq {
namespace {

// Shared by the sniper and the analog sensitivity tables, so changing it moves the limit of both.
constexpr int kScaleMax = 200;
constexpr int kRumbleMax = 100;
constexpr int kFireRateSteps = 8;

// The colour's upper bound is inclusive, hence the count less 1. Feature and mode leave min and
// max at 0 because their values are ids, not numbers in a range.
constexpr std::array<SettingKey, 3> kCommonKeys = {{
    {"feature", KeyKind::Feature, 0, 0, "the feature the slot holds"},
    {"mode", KeyKind::Mode, 0, 0, "how the feature is switched on"},
    {"colour", KeyKind::Number, 0, ICON_COLOUR_COUNT - 1, "the slot icon's colour"},
}};

constexpr std::array<SettingKey, 1> kComboKeys = {{
    {"combos", KeyKind::ComboList, 0, MAX_ACTIVE_COMBOS, "the active combo sequences, by id"},
}};
constexpr std::array<SettingKey, 4> kSniperKeys = {{
    {"left-x", KeyKind::Number, 0, kScaleMax, "left stick X scale, percent"},
    {"left-y", KeyKind::Number, 0, kScaleMax, "left stick Y scale, percent"},
    {"right-x", KeyKind::Number, 0, kScaleMax, "right stick X scale, percent"},
    {"right-y", KeyKind::Number, 0, kScaleMax, "right stick Y scale, percent"},
}};
// Rapid fire and auto fire both point at this table, so an edit here changes the keys of both. The
// rate starts at 1; 0 is outside the range.
constexpr std::array<SettingKey, 2> kFireKeys = {{
    {"rate", KeyKind::Number, 1, kFireRateSteps, "rate of fire step"},
    {"buttons", KeyKind::ButtonList, 0, 0, "the buttons that fire"},
}};
constexpr std::array<SettingKey, 2> kRecoilKeys = {{
    {"rumble-left", KeyKind::Number, 0, kRumbleMax, "left rumble strength, percent"},
    {"rumble-right", KeyKind::Number, 0, kRumbleMax, "right rumble strength, percent"},
}};
// One row stands for a family of keys such as remap.A, so comparing a full key with this name
// finds nothing; the part after the dot is an id from kRemapInputs.
constexpr std::array<SettingKey, 1> kRemapKeys = {{
    {"remap", KeyKind::RemapTable, 0, 0, "remap.INPUT=OUTPUT, OUTPUT a button or none"},
}};
constexpr std::array<SettingKey, 2> kReverseKeys = {{
    {"reverse-left", KeyKind::Switch, 0, 1, "reverse the left stick's Y axis"},
    {"reverse-right", KeyKind::Switch, 0, 1, "reverse the right stick's Y axis"},
}};
constexpr std::array<SettingKey, 4> kAnalogKeys = {{
    {"left-stick", KeyKind::Number, 0, kScaleMax, "left stick scale, percent (both axes)"},
    {"left-trigger", KeyKind::Number, 0, kScaleMax, "left trigger scale, percent"},
    {"right-stick", KeyKind::Number, 0, kScaleMax, "right stick scale, percent (both axes)"},
    {"right-trigger", KeyKind::Number, 0, kScaleMax, "right trigger scale, percent"},
}};
constexpr std::array<SettingKey, 3> kLeftHandedKeys = {{
    {"swap-dpad", KeyKind::Switch, 0, 1, "swap the direction pad with the face buttons"},
    {"swap-sticks", KeyKind::Switch, 0, 1, "swap the left and right analog sticks"},
    {"swap-triggers", KeyKind::Switch, 0, 1, "swap the triggers and the bumper buttons"},
}};

constexpr std::array<SettingKey, 2> kCustomImageKeys = {{
    {"picture", KeyKind::File, 0, 0, "a PNG, JPEG or BMP picture of at least 160 x 128 (set only)"},
    {"offset", KeyKind::Point, 0, 0, "the top-left corner of the 160 x 128 window in the picture (set only)"},
}};

// A row's position must equal its feature code, because DescribeFeature indexes the table directly
// while FeatureById returns the stored index. Rows moved out of order would make the two disagree.
// If FEATURE_COUNT grew without a new row, the last entry would have a null id, which FeatureById
// cannot compare.
const std::array<FeatureDescription, FEATURE_COUNT> kFeatures = {{
    {FEATURE_COMBO_SEQUENCES, "combo-sequences", kFeatureNames[0], true, kComboKeys},
    {FEATURE_SNIPER_MODE, "sniper-mode", kFeatureNames[1], false, kSniperKeys},
    {FEATURE_RAPID_FIRE, "rapid-fire", kFeatureNames[2], false, kFireKeys},
    {FEATURE_LOW_RECOIL, "low-recoil", kFeatureNames[3], false, kRecoilKeys},
    {FEATURE_BUTTON_REMAPPING, "button-remapping", kFeatureNames[4], false, kRemapKeys},
    {FEATURE_REVERSE_Y_AXIS, "reverse-y-axis", kFeatureNames[5], true, kReverseKeys},
    {FEATURE_ANALOG_SENSITIVITY, "analog-sensitivity", kFeatureNames[6], false, kAnalogKeys},
    {FEATURE_LEFT_HANDED_MODE, "left-handed-mode", kFeatureNames[7], true, kLeftHandedKeys},
    {FEATURE_CUSTOM_IMAGE, "custom-image", kFeatureNames[8], true, kCustomImageKeys},
    {FEATURE_AUTO_FIRE, "auto-fire", kFeatureNames[9], false, kFireKeys},
}};

// Lookups compare the stored mode, not the position, so the rows can be reordered without changing
// what an id means.
constexpr std::array<ModeName, 6> kModes = {{
    {MODE_NOT_ACTIVE, "off", "Not active"},
    {MODE_TOGGLE_F1, "f1-toggle", "Press F1 to toggle feature"},
    {MODE_TOGGLE_F2, "f2-toggle", "Press F2 to toggle feature"},
    {MODE_ALWAYS_ACTIVE, "always", "Always active"},
    {MODE_HOLD_F1, "f1-hold", "Hold F1 to activate feature"},
    {MODE_HOLD_F2, "f2-hold", "Hold F2 to activate feature"},
}};

// These numbers are masks, while kRemapInputs holds input indexes, so the two tables cannot stand
// in for each other even where the ids match. START and BACK appear only here, the four directions
// only there.
constexpr std::array<FireButtonName, 12> kFireButtons = {{
    {FIRE_BUTTON_A, "A"},
    {FIRE_BUTTON_B, "B"},
    {FIRE_BUTTON_X, "X"},
    {FIRE_BUTTON_Y, "Y"},
    {FIRE_BUTTON_LS, "LS"},
    {FIRE_BUTTON_LB, "LB"},
    {FIRE_BUTTON_LT, "LT"},
    {FIRE_BUTTON_START, "START"},
    {FIRE_BUTTON_RS, "RS"},
    {FIRE_BUTTON_RB, "RB"},
    {FIRE_BUTTON_RT, "RT"},
    {FIRE_BUTTON_BACK, "BACK"},
}};

// The indexes are neither in order nor without gaps (3 and 4 are missing), so the position in this
// table says nothing about the input. A has input index 10 and therefore output code 11, which is
// also the input index of B: the two numberings must not be mixed.
constexpr std::array<RemapInputName, 14> kRemapInputs = {{
    {10, "A"},
    {11, "B"},
    {12, "X"},
    {13, "Y"},
    {8, "UP"},
    {9, "DOWN"},
    {6, "LEFT"},
    {7, "RIGHT"},
    {17, "LB"},
    {14, "LT"},
    {2, "LS"},
    {16, "RB"},
    {15, "RT"},
    {5, "RS"},
}};

}  // namespace

std::span<const SettingKey> CommonSlotKeys() { return kCommonKeys; }
std::span<const FeatureDescription> FeatureDescriptions() { return kFeatures; }

// The range check comes before the cast, as a negative number would otherwise become a huge index.
const FeatureDescription* DescribeFeature(int feature) {
  if (feature < 0 || feature >= FEATURE_COUNT) return nullptr;
  return &kFeatures[static_cast<std::size_t>(feature)];
}

std::optional<int> FeatureById(std::string_view id) {
  for (const FeatureDescription& feature : kFeatures)
    if (id == feature.id) return feature.index;
  return std::nullopt;
}

std::span<const ModeName> ModeNames() { return kModes; }

// The value is compared whole, so a raw slotMode byte has to be reduced with SLOT_MODE_MASK before
// it is passed.
const ModeName* DescribeMode(int mode) {
  for (const ModeName& name : kModes)
    if (name.mode == mode) return &name;
  return nullptr;
}

// Ids must match exactly, including case. The id off yields MODE_NOT_ACTIVE, so test whether the
// optional holds a value, not whether the mode is nonzero.
std::optional<int> ModeById(std::string_view id) {
  for (const ModeName& name : kModes)
    if (id == name.id) return name.mode;
  return std::nullopt;
}

std::span<const FireButtonName> FireButtonNames() { return kFireButtons; }
std::span<const RemapInputName> RemapInputNames() { return kRemapInputs; }

// Gives the input index; a caller that wants an output code adds 1, so LB yields 17 as input and
// 18 as output. The word none is not in the table and returns nullopt like an unknown id, so it
// needs handling before this call.
std::optional<int> RemapInputById(std::string_view id) {
  for (const RemapInputName& input : kRemapInputs)
    if (id == input.id) return input.inputIndex;
  return std::nullopt;
}

}  // namespace torq
