// One slot's set-up as keys and values: what `torqctl get` shows, what `set` and a text
// profile change, and the window's rules that every change goes through.
//
// Values are JSON values of the key's kind: ids as strings, numbers as numbers, switches
// as booleans, lists as arrays, and remap as an object from input to output ("none" for an
// input left empty).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "config/configuration_record.h"
#include "setup/feature_catalogue.h"
#include "setup/setup_error.h"

namespace torq {

struct ComboState;
class ComboDatabase;

// What a set-up change works on. combos and database are those of a connected controller;
// without them (a profile file holds no combo list) the combos key is refused.
struct SetupTarget {
  LiveConfiguration& live;
  ComboState* combos = nullptr;
  const ComboDatabase* database = nullptr;
};

// The slot's keys, in the order get shows them: feature, mode, colour, then the feature's
// own keys as its page shows them. combos: the active list, when there is one.
[[nodiscard]] nlohmann::ordered_json ReadSlotSettings(const ConfigurationRecord& record, const ComboState* combos,
                                                      int slot);

// The key's description for a slot that holds feature; nullptr when it has no such key.
// A "remap.INPUT" key is the remap key.
[[nodiscard]] const SettingKey* FindSlotKey(int feature, std::string_view key);

// "feature, mode, colour, rate, buttons": the keys of a slot holding feature.
[[nodiscard]] std::string SlotKeyList(int feature);

// A command-line value ("RT,A", "on", "150") as the key's JSON value; checks the range.
[[nodiscard]] Result<nlohmann::json, SetupError> ParseSettingText(const SettingKey& key, std::string_view name,
                                                                  std::string_view text);

// Applies changes (key -> value) to the slot in the window's order: the feature first (so
// the single-slot rule and the assignment's mode and colour reset come before the rest),
// then mode, colour and the feature's page. A key whose value the slot already holds
// changes nothing; nothing at all changes when any key is refused.
Result<void, SetupError> ApplySlotSettings(SetupTarget& target, int slot, const nlohmann::ordered_json& changes);

// The window's "Reset feature to default setting" on the slot, with its effect on the combo
// list. True when the custom picture must be discarded too.
bool ResetSlotFeature(LiveConfiguration& live, ComboState* combos, int slot);

}  // namespace torq
