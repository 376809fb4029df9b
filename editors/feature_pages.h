// The feature table: for each feature index its code, the picture of its page title and the
// members of its page.
#pragma once

#include <array>
#include <cstdint>

#include "config/configuration_record.h"
#include "editors/editor_framework.h"

namespace torq {

struct FeaturePage {
  int featureCode;
  std::int32_t titleRect;
  PageMembers members;
};

// Indexed by feature (featureCode - 200).
[[nodiscard]] const std::array<FeaturePage, FEATURE_COUNT>& FeaturePages();

}  // namespace torq
