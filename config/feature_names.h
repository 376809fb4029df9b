// The names of the ten controller features, by feature number (feature code - 200): the
// palette and the editor pages show them, and torqctl reports them.
#pragma once

#include <array>

namespace torq {

inline constexpr std::array<const char*, 10> kFeatureNames = {
    "Combo Sequences", "Sniper Mode",        "Rapid Fire",       "Low Recoil",   "Button Remapping",
    "Reverse Y-Axis",  "Analog Sensitivity", "Left Handed Mode", "Custom Image", "Auto Fire",
};

// nullptr outside 0..9.
[[nodiscard]] constexpr const char* FindFeatureName(int feature) {
  return feature >= 0 && feature < static_cast<int>(kFeatureNames.size())
             ? kFeatureNames[static_cast<std::size_t>(feature)]
             : nullptr;
}

}  // namespace torq
