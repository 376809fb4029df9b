/*
 * Spreads each slot's settings into a flat list of keys and values, so that two set-ups can be
 * compared key by key. ChangedKeys reads and flattens both sides of a slot, then pairs entries by
 * name. The list it returns goes to KeyChangesJson or KeyChangesText, which only format it. No
 * state is kept between calls.
 */
#include "tools/torqctl/setup_view.h"

#include <algorithm>

#include "setup/slot_settings.h"

namespace torq::torqctl {

using nlohmann::ordered_json;

std::vector<std::pair<std::string, ordered_json>> FlattenSettings(const ordered_json& settings) {
  std::vector<std::pair<std::string, ordered_json>> flat;
  for (const auto& [key, value] : settings.items()) {
    // A remap that is not an object stays one entry under its own name. An empty remap object
    // leaves no entry at all.
    if (key == "remap" && value.is_object()) {
      for (const auto& [input, output] : value.items()) flat.emplace_back("remap." + input, output);
    } else {
      flat.emplace_back(key, value);
    }
  }
  return flat;
}

std::string ValueText(const ordered_json& value) {
  if (value.is_null()) return "(none)";
  // Taken directly because dump() would put quotes round the string.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "on" : "off";
  if (value.is_array()) {
    if (value.empty()) return "none";
    std::string text;
    // Entries go through ValueText again, so ["RT","A"] becomes RT,A without quotes.
    for (const ordered_json& entry : value) text += (text.empty() ? "" : ",") + ValueText(entry);
    return text;
  }
  return value.dump();
}

std::vector<KeyChange> ChangedKeys(const ConfigurationRecord& before, const ComboState* beforeCombos,
                                   const ConfigurationRecord& after, const ComboState* afterCombos) {
  std::vector<KeyChange> changes;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const auto a = FlattenSettings(ReadSlotSettings(before, beforeCombos, slot));
    const auto b = FlattenSettings(ReadSlotSettings(after, afterCombos, slot));
    auto find = [](const auto& list, const std::string& key) {
      return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == key; });
    };
    // Keys of the before side come first, in their own order. One missing from after is compared
    // as null.
    for (const auto& [key, value] : a) {
      const auto other = find(b, key);
      const ordered_json to = other != b.end() ? other->second : ordered_json(nullptr);
      if (to != value) changes.push_back({slot + 1, key, value, to});
    }
    // The first loop cannot see keys that only after has, so they are added here with null as the
    // old value.
    for (const auto& [key, value] : b)
      if (find(a, key) == a.end()) changes.push_back({slot + 1, key, nullptr, value});
  }
  return changes;
}

ordered_json KeyChangesJson(const std::vector<KeyChange>& changes, const char* fromName, const char* toName) {
  ordered_json list = ordered_json::array();
  for (const KeyChange& change : changes)
    list.push_back({{"slot", change.slot}, {"key", change.key}, {fromName, change.from}, {toName, change.to}});
  return list;
}

std::string KeyChangesText(const std::vector<KeyChange>& changes) {
  std::string text;
  for (const KeyChange& change : changes) {
    text += "slot " + std::to_string(change.slot) + ": " + change.key + " " + ValueText(change.from) + " -> " +
            ValueText(change.to) + "\n";
  }
  return text;
}

}  // namespace torq::torqctl
