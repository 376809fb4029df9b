/*
 * Turns one slot's settings into JSON, parses command text into the same kind of JSON values, and
 * applies a set of such values to the live configuration all or none. ApplySlotSettings copies the
 * state, then ApplyInOrder drops values equal to what ReadSlotSettings shows, assigns the feature,
 * checks the remaining keys against it, and sets mode and colour before ApplyPage handles the
 * feature's own keys. That order matters because the feature decides which keys are valid. Slots
 * are counted from 0 in the code and from 1 in messages. Helpers report a refusal without undoing
 * earlier steps; ApplySlotSettings puts the copies back.
 */
#include "setup/slot_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "combos/combo_selection.h"
#include "setup/page_rules.h"

namespace torq {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The dot is part of the prefix: its length is what ParseSettingText cuts off to leave the input
// name, as in remap.INPUT.
constexpr std::string_view kRemapPrefix = "remap.";

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

std::string KeyNames(int feature) {
  std::vector<std::string> names;
  for (const SettingKey& key : CommonSlotKeys()) names.emplace_back(key.name);
  if (const FeatureDescription* description = DescribeFeature(feature))
    for (const SettingKey& key : description->keys)
      names.emplace_back(key.kind == KeyKind::RemapTable ? "remap.INPUT" : key.name);
  return Joined(names);
}

std::string FireButtonList() {
  std::vector<std::string> names;
  for (const FireButtonName& button : FireButtonNames()) names.emplace_back(button.id);
  return Joined(names);
}

std::string RemapInputList() {
  std::vector<std::string> names;
  for (const RemapInputName& input : RemapInputNames()) names.emplace_back(input.id);
  return Joined(names);
}

const char* RemapOutputName(std::uint8_t code) {
  // Output codes are input index plus one, so 0 matches no input and gives nullptr, which
  // ReadSlotSettings writes as none.
  for (const RemapInputName& input : RemapInputNames())
    if (input.inputIndex + 1 == code) return input.id;
  return nullptr;
}

json FireButtonsJson(std::uint16_t mask) {
  json names = json::array();
  for (const FireButtonName& button : FireButtonNames())
    if ((mask & button.mask) != 0) names.push_back(button.id);
  return names;
}

// ---- Value checks ---------------------------------------------------------------------

Result<int, SetupError> NumberIn(const SettingKey& key, std::string_view name, const json& value) {
  if (!value.is_number_integer())
    return Fail(SetupError{std::string(name),
                           "wants a whole number " + std::to_string(key.min) + ".." + std::to_string(key.max)});
  // The range is tested on the wide type before the cast to int; with a range of 1..8, 4294967301
  // is refused instead of wrapping to 5.
  const auto number = value.get<long long>();
  if (number < key.min || number > key.max) {
    return Fail(SetupError{std::string(name), std::to_string(number) + " is out of range " + std::to_string(key.min) +
                                                  ".." + std::to_string(key.max)});
  }
  return static_cast<int>(number);
}

Result<bool, SetupError> SwitchValue(std::string_view name, const json& value) {
  if (!value.is_boolean()) return Fail(SetupError{std::string(name), "wants on or off"});
  return value.get<bool>();
}

Result<std::uint16_t, SetupError> FireMask(std::string_view name, const json& value) {
  if (!value.is_array())
    return Fail(SetupError{std::string(name), "wants a list of buttons (" + FireButtonList() + ")"});
  // An empty list leaves the mask at 0, no buttons, and a repeated name just sets the same bits
  // again.
  std::uint16_t mask = 0;
  for (const json& entry : value) {
    const FireButtonName* found = nullptr;
    if (entry.is_string()) {
      for (const FireButtonName& button : FireButtonNames())
        if (entry.get<std::string>() == button.id) found = &button;
    }
    if (found == nullptr) {
      return Fail(
          SetupError{std::string(name), (entry.is_string() ? "'" + entry.get<std::string>() + "'" : entry.dump()) +
                                            " is not a fire button (" + FireButtonList() + ")"});
    }
    mask = static_cast<std::uint16_t>(mask | found->mask);
  }
  return mask;
}

Result<void, SetupError> ApplyRemap(RemapPageValues& values, const json& table) {
  if (!table.is_object())
    return Fail(SetupError{"remap", "wants remap.INPUT=OUTPUT (inputs " + RemapInputList() + ")"});
  // Only inputs named in the table change; the others keep what the caller passed in. A refusal
  // part way leaves earlier entries written, so callers hand in a copy or a scratch table.
  for (const auto& [input, output] : table.items()) {
    const std::string name = std::string(kRemapPrefix) + input;
    const std::optional<int> index = RemapInputById(input);
    if (!index) return Fail(SetupError{name, "'" + input + "' is not a remappable input (" + RemapInputList() + ")"});
    if (!output.is_string()) return Fail(SetupError{name, "wants a button (" + RemapInputList() + ") or none"});
    const std::string text = output.get<std::string>();
    std::uint8_t code = 0;
    if (text != "none") {
      const std::optional<int> target = RemapInputById(text);
      if (!target) return Fail(SetupError{name, "'" + text + "' is not a button (" + RemapInputList() + ") or none"});
      // The shift by one keeps 0 free for none: input index 14 is stored as code 15, which
      // StoreRemapPage pairs with the trigger gain.
      code = static_cast<std::uint8_t>(*target + 1);
    }
    values[static_cast<std::size_t>(*index)] = code;
  }
  return Success<SetupError>();
}

// The combo list as the window's editor would leave it with these sequences checked: in
// the database's order, refused past 18 sequences or the block's capacity.
Result<void, SetupError> ApplyCombos(SetupTarget& target, int slot, const json& value) {
  if (target.combos == nullptr || target.database == nullptr)
    return Fail(SetupError{"combos", "the combo list lives in the controller, not in a profile"});
  if (!value.is_array()) return Fail(SetupError{"combos", "wants a list of combo sequence ids ('torqctl combos')"});
  std::vector<const ComboSequence*> chosen;
  for (const json& entry : value) {
    if (!entry.is_number_integer()) return Fail(SetupError{"combos", entry.dump() + " is not a combo sequence id"});
    const auto id = entry.get<long long>();
    // The range is checked before the cast to 32 bits, since 4294967297 would otherwise wrap to id
    // 1.
    const ComboSequence* sequence =
        id < 0 || id > 0xFFFF ? nullptr : FindComboSequence(*target.database, static_cast<std::uint32_t>(id));
    if (sequence == nullptr)
      return Fail(
          SetupError{"combos", std::to_string(id) + " is not in the built-in combo database ('torqctl combos')"});
    // A repeated id is dropped here, before the count and the bytes are totalled, so it uses up
    // neither limit.
    if (std::find(chosen.begin(), chosen.end(), sequence) == chosen.end()) chosen.push_back(sequence);
  }
  if (chosen.size() > static_cast<std::size_t>(MAX_ACTIVE_COMBOS)) {
    return Fail(SetupError{"combos", std::to_string(chosen.size()) + " sequences: at most " +
                                         std::to_string(MAX_ACTIVE_COMBOS) + " may be active"});
  }
  std::uint32_t bytes = 0;
  for (const ComboSequence* sequence : chosen) bytes += sequence->length;
  if (bytes > COMBO_DATA_CAPACITY) {
    return Fail(SetupError{"combos", "the sequences need " + std::to_string(bytes) + " bytes; the controller holds " +
                                         std::to_string(COMBO_DATA_CAPACITY)});
  }
  // Walking the database and not the request gives the same order however the ids were listed. The
  // test compares addresses, so the sequences walked must be the very objects FindComboSequence
  // points to. Both limits have passed by now, so the append result is discarded.
  ActiveCombos active;
  for (const ComboGame& game : target.database->Games())
    for (const ComboSequence& sequence : ComboDatabase::SequencesOf(game))
      if (std::find(chosen.begin(), chosen.end(), &sequence) != chosen.end()) (void)AppendActiveCombo(active, sequence);

  ActiveCombos& current = target.combos->active;
  // Counts are compared first, then only that many ids; what lies past the count is ignored. An
  // identical list returns early and marks nothing dirty.
  const bool same = current.count == active.count &&
                    std::equal(active.ids.begin(), active.ids.begin() + active.count, current.ids.begin());
  if (same) return Success<SetupError>();
  current = active;
  target.combos->checkedCount = active.count;
  target.combos->checkedBytes = static_cast<std::int32_t>(bytes);
  target.live.slotDirty[static_cast<std::size_t>(slot)] = true;
  target.live.configDirty = true;
  return Success<SetupError>();
}

// The feature's own keys, through its page: read as the page shows them, change, and store
// as its confirm does when anything changed.
Result<void, SetupError> ApplyPage(SetupTarget& target, int slot, const ordered_json& changes) {
  ConfigurationRecord& record = target.live.record;
  const int feature = record.SlotFeature(slot);
  // Set by the helpers below when a value differs from what the page shows. Storing only then
  // matters because a store rewrites the whole page: with stick axes of 90 and 111, an idle Analog
  // Sensitivity store would make both 100.
  bool changed = false;
  // The pointer is non-null because the helpers ask only for keys present in the changes, and
  // ApplyInOrder has refused those the feature lacks.
  auto keyOf = [&](const char* name) -> const SettingKey& { return *FindSlotKey(feature, name); };
  auto number = [&](const char* name, int& field, int offset = 0) -> Result<void, SetupError> {
    // Reading an absent key from a const JSON object is undefined, so the presence test has to
    // come first.
    if (!changes.contains(name)) return Success<SetupError>();
    // The limits apply to the value as the user gives it, and the offset is taken off afterwards:
    // rate 3 becomes index 2. A failure returns from the lambda, and the TORQ_TRY around the call
    // passes it on.
    const int value = TORQ_TRY_VALUE(NumberIn(keyOf(name), name, changes[name])) - offset;
    changed = changed || value != field;
    field = value;
    return Success<SetupError>();
  };
  auto toggle = [&](const char* name, bool& field) -> Result<void, SetupError> {
    if (!changes.contains(name)) return Success<SetupError>();
    const bool value = TORQ_TRY_VALUE(SwitchValue(name, changes[name]));
    changed = changed || value != field;
    field = value;
    return Success<SetupError>();
  };
  switch (feature) {
    case FEATURE_RAPID_FIRE:
    case FEATURE_AUTO_FIRE: {
      FireRecord& fire = feature == FEATURE_RAPID_FIRE ? record.rapidFire[slot] : record.autoFire[slot];
      FirePageValues values = ReadFirePage(fire);
      TORQ_TRY(number("rate", values.rateIndex, 1));
      if (changes.contains("buttons")) {
        const std::uint16_t mask = TORQ_TRY_VALUE(FireMask("buttons", changes["buttons"]));
        // The mask read from the record has already lost the bits without a check box, so those
        // bits alone don't count as a change.
        changed = changed || mask != values.mask;
        values.mask = mask;
      }
      if (changed) StoreFirePage(record, fire, values);
      break;
    }
    case FEATURE_SNIPER_MODE: {
      SniperPageValues values = ReadSniperPage(record.stickScale[slot]);
      TORQ_TRY(number("left-x", values[0]));
      TORQ_TRY(number("left-y", values[1]));
      TORQ_TRY(number("right-x", values[2]));
      TORQ_TRY(number("right-y", values[3]));
      if (changed) StoreSniperPage(record.stickScale[slot], values);
      break;
    }
    case FEATURE_ANALOG_SENSITIVITY: {
      AnalogPageValues values = ReadAnalogPage(record.stickScale[slot]);
      TORQ_TRY(number("left-stick", values[0]));
      TORQ_TRY(number("left-trigger", values[1]));
      TORQ_TRY(number("right-stick", values[2]));
      TORQ_TRY(number("right-trigger", values[3]));
      if (changed) StoreAnalogPage(record.stickScale[slot], values);
      break;
    }
    case FEATURE_LOW_RECOIL: {
      RecoilPageValues values = ReadRecoilPage(record.lowRecoil[slot]);
      TORQ_TRY(number("rumble-left", values[0]));
      TORQ_TRY(number("rumble-right", values[1]));
      if (changed) StoreRecoilPage(record.lowRecoil[slot], values);
      break;
    }
    case FEATURE_BUTTON_REMAPPING: {
      // The table may name a few inputs only, so it is merged into a copy and the whole result
      // compared. Putting an input on the output it already shows therefore stores nothing.
      const RemapPageValues before = ReadRemapPage(record.buttonMap[slot]);
      RemapPageValues values = before;
      if (changes.contains("remap")) TORQ_TRY(ApplyRemap(values, changes["remap"]));
      if (values != before) StoreRemapPage(record.buttonMap[slot], values);
      changed = values != before;
      break;
    }
    case FEATURE_REVERSE_Y_AXIS: {
      ReversePageValues values = ReadReversePage(record.slotMode[slot]);
      TORQ_TRY(toggle("reverse-left", values[0]));
      TORQ_TRY(toggle("reverse-right", values[1]));
      if (changed) StoreReversePage(record.slotMode[slot], values);
      break;
    }
    case FEATURE_LEFT_HANDED_MODE: {
      LeftHandedPageValues values = ReadLeftHandedPage(record.leftHanded[slot]);
      TORQ_TRY(toggle("swap-sticks", values[0]));
      TORQ_TRY(toggle("swap-triggers", values[1]));
      TORQ_TRY(toggle("swap-dpad", values[2]));
      if (changed) StoreLeftHandedPage(record.leftHanded[slot], values);
      break;
    }
    case FEATURE_COMBO_SEQUENCES:
      // ApplyCombos sets its own dirty flags and changed stays false, so a new combo list doesn't
      // set unsavedChanges.
      if (changes.contains("combos")) TORQ_TRY(ApplyCombos(target, slot, changes["combos"]));
      break;
    default: break;
  }
  if (changed) target.live.unsavedChanges = true;
  return Success<SetupError>();
}

Result<void, SetupError> ApplyInOrder(SetupTarget& target, int slot, const ordered_json& requested) {
  LiveConfiguration& live = target.live;
  ConfigurationRecord& record = live.record;
  // A key that gives back what the slot shows changes nothing, even when the record holds a
  // value no key can set (a colour of -1 from between the picker's swatches, mode bits no
  // menu row writes, an unknown feature code): so a text made from a record gives it back.
  const ordered_json shown = ReadSlotSettings(record, target.combos, slot);
  // A remap table is kept even when it matches, since it may list only some inputs; ApplyPage
  // finds out whether it changes anything.
  ordered_json changes = ordered_json::object();
  for (const auto& [name, value] : requested.items())
    if (!(name != "remap" && shown.contains(name) && shown[name] == value)) changes[name] = value;
  if (changes.contains("feature")) {
    const json& value = changes["feature"];
    const std::optional<int> feature = value.is_string() ? FeatureById(value.get<std::string>()) : std::nullopt;
    if (!feature) return Fail(SetupError{"feature", value.dump() + " is not a feature ('torqctl features')"});
    if (*feature != record.SlotFeature(slot)) {
      if (IsSingleSlotFeature(*feature)) {
        for (int other = 0; other < SLOT_COUNT; ++other) {
          if (record.SlotFeature(other) == *feature) {
            return Fail(SetupError{"feature", std::string(DescribeFeature(*feature)->id) + " is held by slot " +
                                                  std::to_string(other + 1) + "; at most one slot may hold it"});
          }
        }
      }
      AssignFeature(live, slot, *feature);
    }
  }
  // Read again after the possible assignment, so that one request may change the feature and set
  // the new feature's keys together.
  const int feature = record.SlotFeature(slot);
  // Each remaining key is checked before mode, colour or page values are touched, and the code
  // below relies on this to look keys up without a null test.
  for (const auto& [name, value] : changes.items()) {
    if (FindSlotKey(feature, name) == nullptr) {
      const FeatureDescription* description = DescribeFeature(feature);
      return Fail(SetupError{name, std::string("slot ") + std::to_string(slot + 1) + " holds " +
                                       (description != nullptr ? description->id : "no known feature") +
                                       ", which has no such key (keys: " + KeyNames(feature) + ")"});
    }
  }
  for (const auto& [name, value] : changes.items()) {
    const SettingKey* key = FindSlotKey(feature, name);
    if (key->kind == KeyKind::File || key->kind == KeyKind::Point)
      return Fail(SetupError{name, "the picture is set on the controller with 'torqctl set', not kept in a profile"});
  }
  if (changes.contains("mode")) {
    const json& value = changes["mode"];
    // A mode given as a number is refused, though ReadSlotSettings writes one for a mode without a
    // name; giving that number back unchanged works because it was dropped above.
    const std::optional<int> mode = value.is_string() ? ModeById(value.get<std::string>()) : std::nullopt;
    if (!mode)
      return Fail(
          SetupError{"mode", value.dump() + " is not a mode (off, f1-toggle, f2-toggle, always, f1-hold, f2-hold)"});
    // Only the mode bits are compared, as the byte also carries the reverse switches.
    if (*mode != (record.slotMode[slot] & SLOT_MODE_MASK)) SetActivationMode(live, slot, *mode);
  }
  if (changes.contains("colour")) {
    // Index 2 has to stay the colour entry of CommonSlotKeys(), since its limits are the ones
    // applied here.
    const int colour = TORQ_TRY_VALUE(NumberIn(CommonSlotKeys()[2], "colour", changes["colour"]));
    if (colour != record.IconColour(slot)) SetIconColour(live, slot, colour);
  }
  return ApplyPage(target, slot, changes);
}

}  // namespace

// Gives the values as the pages show them, so out-of-range page bytes come out clamped.
// ApplyInOrder uses the result to decide what a request changes, so a key written here must have
// the form in which a request gives it. A feature without a description becomes JSON null, and a
// mode without a name stays a number.
ordered_json ReadSlotSettings(const ConfigurationRecord& record, const ComboState* combos, int slot) {
  ordered_json settings = ordered_json::object();
  const int feature = record.SlotFeature(slot);
  const FeatureDescription* description = DescribeFeature(feature);
  settings["feature"] = description != nullptr ? ordered_json(description->id) : ordered_json(nullptr);
  const int mode = record.slotMode[slot] & SLOT_MODE_MASK;
  const ModeName* modeName = DescribeMode(mode);
  settings["mode"] = modeName != nullptr ? ordered_json(modeName->id) : ordered_json(mode);
  settings["colour"] = record.IconColour(slot);
  switch (feature) {
    case FEATURE_RAPID_FIRE:
    case FEATURE_AUTO_FIRE: {
      const FirePageValues values =
          ReadFirePage(feature == FEATURE_RAPID_FIRE ? record.rapidFire[slot] : record.autoFire[slot]);
      settings["rate"] = values.rateIndex + 1;
      settings["buttons"] = FireButtonsJson(values.mask);
      break;
    }
    case FEATURE_SNIPER_MODE: {
      const SniperPageValues values = ReadSniperPage(record.stickScale[slot]);
      settings["left-x"] = values[0];
      settings["left-y"] = values[1];
      settings["right-x"] = values[2];
      settings["right-y"] = values[3];
      break;
    }
    case FEATURE_ANALOG_SENSITIVITY: {
      const AnalogPageValues values = ReadAnalogPage(record.stickScale[slot]);
      settings["left-stick"] = values[0];
      settings["left-trigger"] = values[1];
      settings["right-stick"] = values[2];
      settings["right-trigger"] = values[3];
      break;
    }
    case FEATURE_LOW_RECOIL: {
      const RecoilPageValues values = ReadRecoilPage(record.lowRecoil[slot]);
      settings["rumble-left"] = values[0];
      settings["rumble-right"] = values[1];
      break;
    }
    case FEATURE_BUTTON_REMAPPING: {
      const RemapPageValues values = ReadRemapPage(record.buttonMap[slot]);
      ordered_json table = ordered_json::object();
      for (const RemapInputName& input : RemapInputNames()) {
        // Inputs with no output are listed as none, so that a table made here clears them when it
        // is applied to another slot.
        const char* output = RemapOutputName(values[static_cast<std::size_t>(input.inputIndex)]);
        table[input.id] = output != nullptr ? output : "none";
      }
      settings["remap"] = table;
      break;
    }
    case FEATURE_REVERSE_Y_AXIS: {
      const ReversePageValues values = ReadReversePage(record.slotMode[slot]);
      settings["reverse-left"] = values[0];
      settings["reverse-right"] = values[1];
      break;
    }
    case FEATURE_LEFT_HANDED_MODE: {
      const LeftHandedPageValues values = ReadLeftHandedPage(record.leftHanded[slot]);
      settings["swap-dpad"] = values[2];
      settings["swap-sticks"] = values[0];
      settings["swap-triggers"] = values[1];
      break;
    }
    case FEATURE_COMBO_SEQUENCES:
      // Without a combo state the key is left out, which differs from an empty list, the sign of
      // no active combos.
      if (combos != nullptr) {
        ordered_json ids = ordered_json::array();
        for (int i = 0; i < combos->active.count; ++i) ids.push_back(combos->active.ids[static_cast<std::size_t>(i)]);
        settings["combos"] = ids;
      }
      break;
    default: break;
  }
  return settings;
}

std::string SlotKeyList(int feature) { return KeyNames(feature); }

// Common keys come first, so a feature's own key can't hide one of them. Returns nullptr for an
// unknown key, and for a key that isn't common when the feature has no description.
const SettingKey* FindSlotKey(int feature, std::string_view key) {
  for (const SettingKey& common : CommonSlotKeys())
    if (key == common.name) return &common;
  const FeatureDescription* description = DescribeFeature(feature);
  if (description == nullptr) return nullptr;
  for (const SettingKey& own : description->keys) {
    if (key == own.name) return &own;
    if (own.kind == KeyKind::RemapTable && key.starts_with(kRemapPrefix)) return &own;
  }
  return nullptr;
}

// Turns one key's text into JSON without touching a record. Numbers, fire buttons and remaps go
// through the same checks as on applying, so a bad word fails early. Feature and mode names pass
// as plain strings and are looked up only on applying, as are combo ids, whose form alone is
// checked here.
Result<json, SetupError> ParseSettingText(const SettingKey& key, std::string_view name, std::string_view text) {
  auto split = [](std::string_view list) {
    std::vector<std::string> words;
    if (list.empty() || list == "none") return words;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = list.find(',', start);
      // An empty piece is kept as a word: the text 7,,9 gives 7, an empty word and 9. For a combo
      // list, integer then refuses the empty one.
      words.emplace_back(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
      if (comma == std::string_view::npos) return words;
      start = comma + 1;
    }
  };
  auto integer = [](std::string_view word) -> std::optional<long long> {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be used up, so 12x is refused, as are a leading space and a number too
    // large for long long.
    if (error != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
    return value;
  };
  switch (key.kind) {
    case KeyKind::Feature:
    case KeyKind::Mode: return json(std::string(text));
    case KeyKind::Number: {
      const std::optional<long long> value = integer(text);
      if (!value) {
        return Fail(SetupError{std::string(name), "'" + std::string(text) + "' is not a whole number " +
                                                      std::to_string(key.min) + ".." + std::to_string(key.max)});
      }
      json number = *value;
      TORQ_TRY(NumberIn(key, name, number));
      return number;
    }
    case KeyKind::Switch:
      if (text == "on" || text == "true") return json(true);
      if (text == "off" || text == "false") return json(false);
      return Fail(SetupError{std::string(name), "'" + std::string(text) + "' is not on or off"});
    case KeyKind::ButtonList: {
      json list = json::array();
      for (const std::string& word : split(text)) list.push_back(word);
      // The mask is thrown away; this call only checks the names, and the list itself is returned
      // because applying wants names.
      TORQ_TRY(FireMask(name, list));
      return list;
    }
    case KeyKind::ComboList: {
      json list = json::array();
      for (const std::string& word : split(text)) {
        const std::optional<long long> id = integer(word);
        if (!id) return Fail(SetupError{std::string(name), "'" + word + "' is not a combo sequence id"});
        list.push_back(*id);
      }
      return list;
    }
    case KeyKind::File:
      if (text.empty()) return Fail(SetupError{std::string(name), "name the picture file"});
      return json(std::string(text));
    case KeyKind::Point: {
      // The split is at the first comma, so 1,2,3 fails on its second part, 2,3. Negative numbers
      // pass, as no range is applied here.
      const std::size_t comma = text.find(',');
      const std::optional<long long> x =
          comma == std::string_view::npos ? std::nullopt : integer(text.substr(0, comma));
      const std::optional<long long> y =
          comma == std::string_view::npos ? std::nullopt : integer(text.substr(comma + 1));
      if (!x || !y) return Fail(SetupError{std::string(name), "'" + std::string(text) + "' is not X,Y"});
      return json::array({*x, *y});
    }
    case KeyKind::RemapTable: {
      if (!name.starts_with(kRemapPrefix))
        return Fail(
            SetupError{std::string(name), "name the input: remap.INPUT=OUTPUT (inputs " + RemapInputList() + ")"});
      json table = json::object();
      table[std::string(name.substr(kRemapPrefix.size()))] = std::string(text);
      // The scratch table takes the result of the check and is dropped; the returned table still
      // holds names, so applying can merge it with what the slot has.
      RemapPageValues scratch{};
      TORQ_TRY(ApplyRemap(scratch, table));
      return table;
    }
  }
  return Fail(SetupError{std::string(name), "cannot be set"});
}

Result<void, SetupError> ApplySlotSettings(SetupTarget& target, int slot, const ordered_json& changes) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return Fail(SetupError{"", "slot " + std::to_string(slot + 1) + " is not 1 to 4"});
  // Every change or none: the set-up before the call comes back when a key is refused.
  LiveConfiguration& live = target.live;
  // These are copies by value, taken before the first change. ApplyInOrder may already have
  // assigned a feature or a mode when a later key is refused.
  const ConfigurationRecord record = live.record;
  const bool configDirty = live.configDirty;
  const bool unsaved = live.unsavedChanges;
  std::array<bool, SLOT_COUNT> slotDirty{};
  for (int i = 0; i < SLOT_COUNT; ++i)
    slotDirty[static_cast<std::size_t>(i)] = live.slotDirty[static_cast<std::size_t>(i)];
  // Stays empty when there is no combo state, so the restore below never follows a null pointer.
  std::optional<ComboState> combos;
  if (target.combos != nullptr) combos = *target.combos;

  Result<void, SetupError> applied = ApplyInOrder(target, slot, changes);
  // The copies go back into the existing objects, dirty flags included, so a refused request
  // doesn't leave the slot newly marked as changed.
  if (!applied.Ok()) {
    live.record = record;
    live.configDirty = configDirty;
    live.unsavedChanges = unsaved;
    for (int i = 0; i < SLOT_COUNT; ++i)
      live.slotDirty[static_cast<std::size_t>(i)] = slotDirty[static_cast<std::size_t>(i)];
    if (combos) *target.combos = *combos;
  }
  return applied;
}

bool ResetSlotFeature(LiveConfiguration& live, ComboState* combos, int slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return false;
  // Read before the defaults are restored; both tests below ask about the feature as it was.
  const int feature = live.record.SlotFeature(slot);
  RestoreFeatureDefaults(live, slot);
  live.unsavedChanges = true;
  // The combo list isn't reached through the live configuration, so it is emptied here, checked
  // totals included.
  if (feature == FEATURE_COMBO_SEQUENCES && combos != nullptr) {
    ClearActiveCombos(*combos);
    combos->checkedCount = 0;
    combos->checkedBytes = 0;
  }
  // True means the slot held a custom image. False doesn't mark a failure: resetting another
  // feature returns it, just as a slot out of range does.
  return feature == FEATURE_CUSTOM_IMAGE;
}

}  // namespace torq
