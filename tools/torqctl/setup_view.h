// The slots' settings as keys: flattened for comparison, said as command-line text, and
// compared between two set-ups (for set, its dry run, and diff).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "combos/combo_block.h"
#include "config/configuration_record.h"

namespace torq::torqctl {

// A slot's settings with the remap table spread out as "remap.A" and so on.
[[nodiscard]] std::vector<std::pair<std::string, nlohmann::ordered_json>> FlattenSettings(
    const nlohmann::ordered_json& settings);

// A value as set takes it: "RT,A", "on", "150", "none" for an empty list.
[[nodiscard]] std::string ValueText(const nlohmann::ordered_json& value);

struct KeyChange {
  int slot;  // 1..4
  std::string key;
  nlohmann::ordered_json from;  // null: the key is not there on that side
  nlohmann::ordered_json to;
};

// The keys whose values differ between two set-ups, slot by slot. combos may be null (a
// profile holds no combo list).
[[nodiscard]] std::vector<KeyChange> ChangedKeys(const ConfigurationRecord& before, const ComboState* beforeCombos,
                                                 const ConfigurationRecord& after, const ComboState* afterCombos);

[[nodiscard]] nlohmann::ordered_json KeyChangesJson(const std::vector<KeyChange>& changes, const char* fromName,
                                                    const char* toName);
[[nodiscard]] std::string KeyChangesText(const std::vector<KeyChange>& changes);

}  // namespace torq::torqctl
