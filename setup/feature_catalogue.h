// The ten features as scripts and text profiles name them: a stable id per feature, the
// activation modes, the button names, and each feature's setting keys with their ranges.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "config/configuration_record.h"

namespace torq {

enum class KeyKind {
  Feature,     // a feature id
  Mode,        // an activation mode id
  Number,      // an integer in min..max
  Switch,      // on or off
  ButtonList,  // fire buttons, comma separated
  RemapTable,  // remap.INPUT = OUTPUT for each remappable input
  ComboList,   // combo sequence ids, comma separated
  File,        // a picture file, read by the front end (torqctl set)
  Point,       // X,Y
};

struct SettingKey {
  const char* name;
  KeyKind kind;
  int min = 0;
  int max = 0;
  const char* summary = "";
};

struct FeatureDescription {
  int index;
  const char* id;    // "rapid-fire"
  const char* name;  // "Rapid Fire", as the palette shows it
  bool singleSlot;
  std::span<const SettingKey> keys;  // the feature's own keys, in the order get shows them
};

// feature, mode and colour: the keys every slot has, in this order.
[[nodiscard]] std::span<const SettingKey> CommonSlotKeys();
[[nodiscard]] std::span<const FeatureDescription> FeatureDescriptions();
// nullptr outside 0..9.
[[nodiscard]] const FeatureDescription* DescribeFeature(int feature);
[[nodiscard]] std::optional<int> FeatureById(std::string_view id);

struct ModeName {
  int mode;          // ActivationMode
  const char* id;    // "f1-toggle"
  const char* text;  // the context menu's row
};
[[nodiscard]] std::span<const ModeName> ModeNames();
// nullptr for a value no menu row writes (6, 7).
[[nodiscard]] const ModeName* DescribeMode(int mode);
[[nodiscard]] std::optional<int> ModeById(std::string_view id);

// The fire buttons, in the order the Rapid Fire page shows them.
struct FireButtonName {
  std::uint16_t mask;
  const char* id;
};
[[nodiscard]] std::span<const FireButtonName> FireButtonNames();

// The fourteen inputs the remapping page changes. The output code of a button is its input
// index + 1, so the same table names the outputs.
struct RemapInputName {
  int inputIndex;
  const char* id;
};
[[nodiscard]] std::span<const RemapInputName> RemapInputNames();
[[nodiscard]] std::optional<int> RemapInputById(std::string_view id);

}  // namespace torq
