// features, get and set: the slots' settings as keys, changed through the window's rules.
#include <optional>
#include <string>

#include "platform/console/terminal.h"
#include "platform/engine/image/image_codec.h"
#include "setup/custom_image_rules.h"
#include "setup/feature_catalogue.h"
#include "setup/slot_settings.h"
#include "tools/torqctl/commands.h"
#include "tools/torqctl/confirmation.h"
#include "tools/torqctl/json_contract.h"
#include "tools/torqctl/record_fields.h"
#include "tools/torqctl/setup_view.h"

namespace torq::torqctl {
namespace {

using nlohmann::ordered_json;

// Feature and Mode share a name because both are a pick from a list of ids. With no default case a
// compiler can warn when a new kind is left out; the empty string at the end is for a value
// outside the enum.
const char* KindName(KeyKind kind) {
  switch (kind) {
    case KeyKind::Feature:
    case KeyKind::Mode: return "choice";
    case KeyKind::Number: return "number";
    case KeyKind::Switch: return "switch";
    case KeyKind::ButtonList: return "button-list";
    case KeyKind::RemapTable: return "remap";
    case KeyKind::ComboList: return "combo-list";
    case KeyKind::File: return "file";
    case KeyKind::Point: return "point";
  }
  return "";
}

// Gives one name for each entry, in the list's order. Both parameters are templates, so the same
// code serves tables of different types, each with a lambda that picks the id.
ordered_json Names(auto list, auto name) {
  ordered_json names = ordered_json::array();
  for (const auto& entry : list) names.push_back(name(entry));
  return names;
}

ordered_json FeatureIds() {
  return Names(FeatureDescriptions(), [](const FeatureDescription& feature) { return feature.id; });
}
ordered_json ModeIds() {
  return Names(ModeNames(), [](const ModeName& mode) { return mode.id; });
}
ordered_json RemapNames() {
  return Names(RemapInputNames(), [](const RemapInputName& input) { return input.id; });
}

// Describes one key for scripts. A remap table is one entry here but many keys on the command
// line, so it is shown as the pattern remap.INPUT, with the inputs listed apart from the values.
ordered_json KeyJson(const SettingKey& key) {
  ordered_json entry = {{"key", key.kind == KeyKind::RemapTable ? "remap.INPUT" : key.name},
                        {"kind", KindName(key.kind)},
                        {"description", key.summary}};
  switch (key.kind) {
    case KeyKind::Feature: entry["values"] = FeatureIds(); break;
    case KeyKind::Mode: entry["values"] = ModeIds(); break;
    case KeyKind::Number:
      entry["min"] = key.min;
      entry["max"] = key.max;
      break;
    // Two plain strings in braces become a JSON array; an object would need pairs.
    case KeyKind::Switch: entry["values"] = {"on", "off"}; break;
    case KeyKind::ButtonList:
      entry["values"] = Names(FireButtonNames(), [](const FireButtonName& button) { return button.id; });
      break;
    case KeyKind::RemapTable: {
      // An output may be any of the input names or "none", so the second list is the first with
      // one name more.
      entry["inputs"] = RemapNames();
      ordered_json outputs = RemapNames();
      outputs.push_back("none");
      entry["values"] = outputs;
      break;
    }
    case KeyKind::ComboList: entry["max"] = key.max; break;
    case KeyKind::File:
    case KeyKind::Point: break;
  }
  return entry;
}

// The KEY=VALUE form shown to people. It runs parallel to KeyJson, so a new kind needs a case in
// both. A number from 0 to 100 reads name=0..100, and modes are joined as a|b.
std::string KeyForm(const SettingKey& key) {
  auto joined = [](const ordered_json& names, const char* separator) {
    std::string text;
    for (const ordered_json& name : names) text += (text.empty() ? "" : separator) + name.get<std::string>();
    return text;
  };
  switch (key.kind) {
    case KeyKind::Feature: return std::string(key.name) + "=ID";
    case KeyKind::Mode: return std::string(key.name) + "=" + joined(ModeIds(), "|");
    case KeyKind::Number: return std::string(key.name) + "=" + std::to_string(key.min) + ".." + std::to_string(key.max);
    case KeyKind::Switch: return std::string(key.name) + "=on|off";
    case KeyKind::ButtonList:
      return std::string(key.name) + "=BUTTON,... (" +
             joined(Names(FireButtonNames(), [](const FireButtonName& button) { return button.id; }), " ") + ")";
    case KeyKind::RemapTable: return "remap.INPUT=OUTPUT|none (" + joined(RemapNames(), " ") + ")";
    case KeyKind::ComboList: return std::string(key.name) + "=ID,... (at most " + std::to_string(key.max) + ")";
    case KeyKind::File: return std::string(key.name) + "=FILE";
    case KeyKind::Point: return std::string(key.name) + "=X,Y";
  }
  return key.name;
}

// One space always follows, so a text longer than its column still stands apart from the next.
// Width 5 turns "abc" into six characters and "abcdefg" into eight.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + " ";
}

// Goes through Line, so each setting is masked on its own and nothing appears under --json or
// --quiet.
void PrintSettingsText(const Printer& out, const ordered_json& settings, const std::string& indent) {
  for (const auto& [key, value] : FlattenSettings(settings)) out.Line(indent + key + "=" + ValueText(value));
}

// Splits at the first '=', so "picture=a=b.png" keeps "a=b.png" as its value. An empty value
// passes here; a missing or leading '=' gives nullopt.
std::optional<std::pair<std::string, std::string>> SplitAssignment(const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) return std::nullopt;
  return std::make_pair(assignment.substr(0, equals), assignment.substr(equals + 1));
}

// slot counts from 0. The message says that nothing was written, so this may be used only before
// session.Write.
Outcome Refused(int slot, const SetupError& error) {
  return Outcome::Fail(ExitCode::Usage,
                       "set: slot " + std::to_string(slot + 1) + ": " + error.Message() + "; nothing was written");
}

// The assignments as one change of the slot: each value read as its key's kind for the
// feature the slot will hold.
Result<ordered_json, SetupError> ChangesOf(const CommandLine& line, const ConfigurationRecord& record, int slot) {
  // Two passes, because the feature decides which keys exist: it is settled first, so "feature=ID"
  // may stand anywhere among the assignments. Without one the slot's present feature counts; of
  // several the last wins.
  int feature = record.SlotFeature(slot);
  ordered_json changes = ordered_json::object();
  for (const std::string& assignment : line.assignments) {
    const auto pair = SplitAssignment(assignment);
    if (!pair) return Fail(SetupError{"", "'" + assignment + "' is not KEY=VALUE"});
    if (pair->first != "feature") continue;
    const std::optional<int> id = FeatureById(pair->second);
    if (!id) return Fail(SetupError{"feature", "'" + pair->second + "' is not a feature ('torqctl features')"});
    feature = *id;
    changes["feature"] = pair->second;
  }
  for (const std::string& assignment : line.assignments) {
    // The first pass returned on any assignment that does not split, so there is a pair to
    // dereference.
    const auto [key, text] = *SplitAssignment(assignment);
    if (key == "feature") continue;
    const SettingKey* description = FindSlotKey(feature, key);
    if (description == nullptr) {
      const FeatureDescription* held = DescribeFeature(feature);
      return Fail(SetupError{key, std::string("slot ") + std::to_string(slot + 1) + " holds " +
                                      (held != nullptr ? held->id : "no known feature") +
                                      ", which has no such key (keys: " + SlotKeyList(feature) + ")"});
    }
    ordered_json value = TORQ_TRY_VALUE(ParseSettingText(*description, key, text));
    // Each remap.INPUT is merged into one table, where a plain assignment would keep only the
    // last; the first update turns the null that operator[] made into an object. Another key given
    // twice keeps its last value.
    if (description->kind == KeyKind::RemapTable) {
      changes["remap"].update(value);
    } else {
      changes[key] = value;
    }
  }
  return changes;
}

// The Custom Image page's load and confirm: decoded as the window's engine decodes, cut and
// converted by the page's rules.
Outcome ApplyPicture(ControllerSession& session, int slot, const std::string& file, int offsetX, int offsetY) {
  const std::optional<std::vector<std::uint8_t>> bytes = image::ReadPictureFile(file.c_str());
  std::optional<image::DecodedImage> decoded;
  if (bytes) decoded = image::DecodeImage(bytes->data(), bytes->size());
  if (!decoded)
    return Refused(slot,
                   SetupError{"picture", file + ": ERROR LOADING IMAGE FILE (a PNG, JPEG or BMP file is needed)"});
  const SetupTarget target = session.Setup();
  // The pixels are lent as a bare pointer, so decoded has to live until this call returns.
  const Result<void, SetupError> applied =
      ApplyCustomPicture(target.live, session.CustomImage(), slot,
                         {decoded->argb.data(), decoded->width, decoded->height}, offsetX, offsetY);
  if (!applied.Ok()) return Refused(slot, applied.GetError());
  session.HoldCustomImage();
  return Outcome::Success();
}

}  // namespace

// Needs no controller session: the whole answer comes from the feature catalogue. The JSON object
// and the text are both built, and the printer passes on the one asked for.
Outcome RunFeatures(const CommandContext& context) {
  const Printer& out = context.out;
  ordered_json common = ordered_json::array();
  for (const SettingKey& key : CommonSlotKeys()) common.push_back(KeyJson(key));
  ordered_json features = ordered_json::array();
  for (const FeatureDescription& feature : FeatureDescriptions()) {
    ordered_json keys = ordered_json::array();
    for (const SettingKey& key : feature.keys) keys.push_back(KeyJson(key));
    features.push_back({{"id", feature.id},
                        {"code", FEATURE_CODE_BASE + feature.index},
                        {"name", feature.name},
                        {"singleSlot", feature.singleSlot},
                        {"keys", keys}});
  }
  out.Object(Contract("features", {{"slotKeys", common}, {"features", features}}));

  std::string text = "Every slot:\n";
  for (const SettingKey& key : CommonSlotKeys()) text += "    " + Padded(KeyForm(key), 40) + key.summary + "\n";
  for (const FeatureDescription& feature : FeatureDescriptions()) {
    text += "\n" + Padded(feature.id, 19) + std::to_string(FEATURE_CODE_BASE + feature.index) + "  " +
            Padded(feature.name, 19) + (feature.singleSlot ? "one slot at most" : "") + "\n";
    for (const SettingKey& key : feature.keys) text += "    " + Padded(KeyForm(key), 40) + key.summary + "\n";
  }
  out.Text(text);
  return Outcome::Success();
}

// Answers at three widths: all slots when none is given, one slot when no key is given, else one
// key. A successful run hands the printer a single object.
Outcome RunGet(const CommandContext& context, ControllerSession& session) {
  const CommandLine& line = context.line;
  const Printer& out = context.out;
  const SetupTarget target = session.Setup();
  const ConfigurationRecord& record = target.live.record;
  if (!line.slot) {
    ordered_json slots = ordered_json::array();
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
      const ordered_json settings = ReadSlotSettings(record, target.combos, slot);
      slots.push_back({{"slot", slot + 1}, {"settings", settings}});
      out.Line("slot " + std::to_string(slot + 1));
      PrintSettingsText(out, settings, "  ");
    }
    out.Object(Contract("get", {{"slots", slots}}));
    return Outcome::Success();
  }
  const int slot = *line.slot - 1;
  const ordered_json settings = ReadSlotSettings(record, target.combos, slot);
  if (line.key.empty()) {
    PrintSettingsText(out, settings, "");
    // A list with one slot in it, so a script reads the same shape as for all slots.
    out.Object(Contract("get", {{"slots", ordered_json::array({{{"slot", slot + 1}, {"settings", settings}}})}}));
    return Outcome::Success();
  }
  for (const auto& [key, value] : FlattenSettings(settings)) {
    // A bare "remap" takes in all the remap.INPUT lines, while a single remap.INPUT matches by
    // equality like other keys.
    if (key != line.key && !(line.key == "remap" && key.starts_with("remap."))) continue;
    // Remap lines keep their key and the loop goes on; the JSON object waits until after it, to
    // carry the table whole.
    if (line.key == "remap") {
      out.Line(key + "=" + ValueText(value));
      continue;
    }
    // One key gives its bare value without the name, ready for a script to capture.
    out.Line(ValueText(value));
    out.Object(Contract("get", {{"slot", slot + 1}, {"key", key}, {"value", value}}));
    return Outcome::Success();
  }
  // Tested on the unflattened settings, so a table that gave no lines still counts as found.
  if (line.key == "remap" && settings.contains("remap")) {
    out.Object(Contract("get", {{"slot", slot + 1}, {"key", "remap"}, {"value", settings["remap"]}}));
    return Outcome::Success();
  }
  const int feature = record.SlotFeature(slot);
  return Outcome::Fail(ExitCode::Usage, "get: slot " + std::to_string(slot + 1) + " has no key '" + line.key +
                                            "' (keys: " + SlotKeyList(feature) + ")");
}

Outcome RunSet(const CommandContext& context, ControllerSession& session) {
  const CommandLine& line = context.line;
  const Printer& out = context.out;
  const int slot = *line.slot - 1;
  SetupTarget target = session.Setup();
  // Copies, not references: the steps below change the set-up in place, and the comparison needs
  // the old state.
  const ConfigurationRecord before = target.live.record;
  const ComboState combosBefore = *target.combos;

  Result<ordered_json, SetupError> changes = ChangesOf(line, before, slot);
  if (!changes.Ok()) return Refused(slot, changes.GetError());
  // The picture is the page's, confirmed after the slot's feature and mode are in place.
  ordered_json picture = changes.Value().value("picture", ordered_json());
  ordered_json offset = changes.Value().value("offset", ordered_json::array({0, 0}));
  // The default hides a missing offset, so the changes themselves are asked whether one was given.
  if (picture.is_null() && changes.Value().contains("offset"))
    return Refused(slot, SetupError{"offset", "goes with picture=FILE"});
  changes.Value().erase("picture");
  changes.Value().erase("offset");
  if (const Result<void, SetupError> applied = ApplySlotSettings(target, slot, changes.Value()); !applied.Ok())
    return Refused(slot, applied.GetError());
  // A refusal here comes after the settings were applied in memory, but still before the write.
  if (!picture.is_null()) {
    if (Outcome loaded =
            ApplyPicture(session, slot, picture.get<std::string>(), offset[0].get<int>(), offset[1].get<int>());
        !loaded.Ok())
      return loaded;
  }
  out.Step("slot " + std::to_string(slot + 1) + ": changes checked against the window's rules");

  std::vector<KeyChange> keys = ChangedKeys(before, &combosBefore, target.live.record, target.combos);
  // The keys of a feature the slot no longer holds go with it; its bytes stay in the record.
  std::erase_if(keys, [](const KeyChange& change) { return change.to.is_null(); });
  const std::vector<FieldChange> fields = ChangedFields(before, target.live.record);
  ordered_json fieldsJson = ordered_json::array();
  std::string fieldsText;
  for (const FieldChange& field : fields) {
    fieldsJson.push_back({{"field", field.field}, {"offset", field.offset}, {"from", field.from}, {"to", field.to}});
    fieldsText += "record " + field.field + ": " + field.from + " -> " + field.to + "\n";
  }
  // "write" stays null unless the write below succeeds, so a script can tell a dry run or an
  // unchanged slot from a written one.
  ordered_json result = {{"slot", slot + 1},
                         {"dryRun", line.dryRun},
                         {"changes", KeyChangesJson(keys, "from", "to")},
                         {"fields", fieldsJson},
                         {"write", nullptr}};
  if (keys.empty() && fields.empty()) {
    out.Line("slot " + std::to_string(slot + 1) + " already holds these settings; nothing was written");
    out.Object(Contract("set", result));
    return Outcome::Success();
  }
  out.Text(KeyChangesText(keys) + fieldsText);
  // Comes after the checks and the comparison, so a dry run refuses the same assignments as a real
  // one.
  if (line.dryRun) {
    out.Line("dry run: nothing was written");
    out.Object(Contract("set", result));
    return Outcome::Success();
  }
  // The question needs a terminal on standard input: with a pipe or a file there, the write goes
  // ahead without --yes.
  if (!line.yes && StandardInputIsTerminal()) {
    const Confirmation answer = AskToConfirm("Write these changes to the controller?", context.watcher.Flag());
    if (answer != Confirmation::Yes) return Outcome::Fail(ExitCode::Failed, "set: not confirmed; nothing was written");
  }
  out.Step(std::string("writing ") + (target.live.configDirty ? "the full update" : "the record"));
  WriteSummary summary;
  // Write's own error is returned as it is; Refused would claim that nothing was written, which
  // may no longer hold.
  if (Outcome written = session.Write("set", summary); !written.Ok()) return written;
  // Reached only after Write succeeded, so "readBack" is a fixed word and not taken from the
  // summary.
  result["write"] = {
      {"kind", summary.fullUpdate ? "full" : "record-only"}, {"readBack", "equal"}, {"durationMs", summary.durationMs}};
  out.Line(std::string("wrote ") + (summary.fullUpdate ? "the full update" : "the record") +
           " to the controller and read it back (" + std::to_string(summary.durationMs) + " ms)");
  out.Object(Contract("set", result));
  return Outcome::Success();
}

}  // namespace torq::torqctl
