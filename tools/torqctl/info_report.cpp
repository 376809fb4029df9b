/*
 * Turns a controller snapshot, the combo catalogue and the list of found controllers into
 * torqctl's output, each as ordered JSON and as plain text. The functions here only read what they
 * are given and return a value, so there is no shared state and no order of calls to keep. For one
 * controller, InfoJson and InfoText walk the slots: the text side words the settings itself
 * through SettingsText, while the JSON side takes them from ReadSlotSettings. Both resolve combo
 * ids to names through the same catalogue lookup, and an id it does not know is still listed.
 * Slots and fire steps count from zero inside and from one in the output.
 */
#include "tools/torqctl/info_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "combos/combo_block.h"
#include "config/feature_names.h"
#include "config/icon_colours.h"
#include "setup/feature_catalogue.h"
#include "setup/slot_settings.h"
#include "tools/torqctl/json_contract.h"

namespace torq::torqctl {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Ties a position in the slot's target block to the button's printed name. An output code is that
// position plus one, so A at index 10 has code 11; SettingsText and OutputName both rely on this
// offset.
struct RemapInput {
  int index;
  const char* name;
};

// The buttons the remapping page can change, by their input index into the block.
constexpr std::array<RemapInput, 14> kRemapInputs = {{
    {10, "A"},
    {11, "B"},
    {12, "X"},
    {13, "Y"},
    {8, "pad up"},
    {9, "pad down"},
    {6, "pad left"},
    {7, "pad right"},
    {17, "LB"},
    {14, "LT"},
    {2, "LS"},
    {16, "RB"},
    {15, "RT"},
    {5, "RS"},
}};

// The order is the order of the values in stickScale for a slot: SettingsText pairs name i with
// value i, so moving a name here would mislabel a percentage.
constexpr std::array<const char*, 6> kScaleNames = {"left X",  "left Y",  "left trigger",
                                                    "right X", "right Y", "right trigger"};

// Byte order of the left-handed block.
constexpr std::array<const char*, 3> kLeftHandedSwaps = {"sticks", "triggers and bumpers", "pad and face buttons"};

// Used for the printed "step N of 8" alone; it does not limit the rate index.
constexpr int kFireSteps = 8;

// Expects the mode bits alone. The slotMode value also carries the reverse-axis flags, so InfoText
// masks it with SLOT_MODE_MASK before calling.
const char* ModeName(int mode) {
  switch (mode) {
    case MODE_NOT_ACTIVE: return "not active";
    case MODE_TOGGLE_F1: return "press F1 to toggle";
    case MODE_TOGGLE_F2: return "press F2 to toggle";
    case MODE_ALWAYS_ACTIVE: return "always active";
    case MODE_HOLD_F1: return "hold F1 to activate";
    case MODE_HOLD_F2: return "hold F2 to activate";
    default: return "unknown";
  }
}

// A feature without a name is printed with FEATURE_CODE_BASE added back, so the message shows a
// code rather than the internal feature number.
std::string FeatureName(int feature) {
  if (const char* name = FindFeatureName(feature)) return name;
  return "unknown feature (code " + std::to_string(feature + FEATURE_CODE_BASE) + ")";
}

// The button an output code names, or nullptr for none.
const char* OutputName(int code) {
  // Code 0 matches nothing, because the smallest index in the table is 2 and so the smallest code
  // is 3. Code 12 finds index 11, which is B.
  for (const RemapInput& input : kRemapInputs)
    if (code == input.index + 1) return input.name;
  return nullptr;
}

// The mask keeps the value to six hex digits, so the text with its # and terminator fills the
// eight bytes exactly: 0x00FF00 gives "#00FF00".
std::string Swatch(std::int32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(IconColourSwatch(colour) & 0xFFFFFF));
  return text;
}

// The names come out in the order of FireButtonNames, whatever the order of the bits in the mask.
std::vector<std::string> FireButtons(const FireRecord& fire) {
  std::vector<std::string> names;
  for (const FireButtonName& button : FireButtonNames())
    if ((fire.ButtonMask() & button.mask) != 0) names.emplace_back(button.id);
  return names;
}

// The text for an empty list is the caller's choice, and it must not be null because it becomes a
// std::string. The words "LB" and "RB" give "LB, RB".
std::string Joined(const std::vector<std::string>& words, const char* empty) {
  if (words.empty()) return empty;
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

// The rate index counts from zero, so index 0 reads "step 1 of 8" and index 7 "step 8 of 8".
std::string FireText(const FireRecord& fire) {
  return "rate of fire step " + std::to_string(fire.rateIndex + 1) + " of " + std::to_string(kFireSteps) +
         "; buttons " + Joined(FireButtons(fire), "none");
}

ordered_json ComboListJson(const ControllerSnapshot& snapshot, const std::vector<CatalogueGame>& games) {
  ordered_json list = ordered_json::array();
  for (const std::uint32_t id : snapshot.activeComboIds) {
    // The name and game start as null so that an id missing from the catalogue still has the same
    // keys as a known one.
    ordered_json entry = {{"id", id}, {"name", nullptr}, {"game", nullptr}};
    if (const std::optional<ComboName> name = FindComboName(games, id)) {
      entry["name"] = name->sequence;
      entry["game"] = name->game;
    }
    list.push_back(entry);
  }
  return list;
}

// A known id reads as number, sequence and game in brackets; an unknown one is the bare number.
std::string ComboListText(const ControllerSnapshot& snapshot, const std::vector<CatalogueGame>& games) {
  std::vector<std::string> words;
  for (const std::uint32_t id : snapshot.activeComboIds) {
    const std::optional<ComboName> name = FindComboName(games, id);
    words.push_back(std::to_string(id) + (name ? " " + name->sequence + " (" + name->game + ")" : ""));
  }
  return Joined(words, "none active");
}

// The slot counts from zero and must be below SLOT_COUNT, as it indexes the record's arrays
// unchecked. An empty result means there is nothing to say about the feature, and InfoText then
// leaves out the settings line.
std::string SettingsText(const ControllerSnapshot& snapshot, int slot, const std::vector<CatalogueGame>& games) {
  const ConfigurationRecord& record = snapshot.record;
  switch (record.SlotFeature(slot)) {
    case FEATURE_RAPID_FIRE: return FireText(record.rapidFire[slot]);
    case FEATURE_AUTO_FIRE: return FireText(record.autoFire[slot]);
    case FEATURE_SNIPER_MODE:
    case FEATURE_ANALOG_SENSITIVITY: {
      std::vector<std::string> words;
      for (std::size_t i = 0; i < kScaleNames.size(); ++i)
        words.push_back(std::string(kScaleNames[i]) + " " + std::to_string(record.stickScale[slot][i]) + "%");
      return Joined(words, "");
    }
    case FEATURE_LOW_RECOIL:
      return "rumble left " + std::to_string(record.lowRecoil[slot][0]) + "%, right " +
             std::to_string(record.lowRecoil[slot][1]) + "%";
    case FEATURE_BUTTON_REMAPPING: {
      std::vector<std::string> words;
      for (const RemapInput& input : kRemapInputs) {
        const int code = record.buttonMap[slot].target[input.index];
        // A button that sends its own code is unchanged and left out. For A at index 10, code 11
        // is skipped, code 12 prints "A -> B" and code 0 prints "A -> none". A code for an input
        // outside the table also prints "none".
        if (code == input.index + 1) continue;
        const char* output = OutputName(code);
        words.push_back(std::string(input.name) + " -> " + (output != nullptr ? output : "none"));
      }
      return "remapping " + Joined(words, "none (every button is itself)");
    }
    case FEATURE_REVERSE_Y_AXIS: {
      std::vector<std::string> words;
      if ((record.slotMode[slot] & SLOT_MODE_REVERSE_LEFT_Y) != 0) words.emplace_back("left stick");
      if ((record.slotMode[slot] & SLOT_MODE_REVERSE_RIGHT_Y) != 0) words.emplace_back("right stick");
      return "reversed: " + Joined(words, "neither stick");
    }
    case FEATURE_LEFT_HANDED_MODE: {
      std::vector<std::string> words;
      for (std::size_t i = 0; i < kLeftHandedSwaps.size(); ++i)
        if (record.leftHanded[slot][i] != 0) words.emplace_back(kLeftHandedSwaps[i]);
      return "swapped: " + Joined(words, "nothing");
    }
    // The active combos belong to the whole controller, not to the slot, so this repeats the list
    // InfoText prints on its last line.
    case FEATURE_COMBO_SEQUENCES: return "combos " + ComboListText(snapshot, games);
    case FEATURE_CUSTOM_IMAGE: return "the player's own picture";
    default: return "";
  }
}

const char* FirmwareStateName(const ControllerSnapshot& snapshot) {
  switch (CompareFirmware(snapshot.reportedFirmware, snapshot.carriedFirmware)) {
    case FirmwareState::UpToDate: return "up to date";
    case FirmwareState::UpdateAvailable: return "update available";
    case FirmwareState::Newer: return "newer than the carried firmware";
  }
  // Reached only for a value other than the three above, since each of those returns.
  return "";
}

// Makes the same comparison as FirmwareStateName but gives the fixed ids of the JSON "status"
// field, so the wording for people can change without touching them.
const char* FirmwareStateId(const ControllerSnapshot& snapshot) {
  switch (CompareFirmware(snapshot.reportedFirmware, snapshot.carriedFirmware)) {
    case FirmwareState::UpToDate: return "up-to-date";
    case FirmwareState::UpdateAvailable: return "update-available";
    case FirmwareState::Newer: return "newer";
  }
  return "";
}

// The ids for the JSON list; AccessName holds the wording for the text list.
const char* AccessId(ControllerAccess access) {
  switch (access) {
    case ControllerAccess::Openable: return "openable";
    case ControllerAccess::NoPermission: return "no-permission";
    case ControllerAccess::Busy: return "busy";
    case ControllerAccess::NotOpenable: return "not-openable";
  }
  return "";
}

const char* AccessName(ControllerAccess access) {
  switch (access) {
    case ControllerAccess::Openable: return "openable";
    case ControllerAccess::NoPermission: return "no permission";
    case ControllerAccess::Busy: return "busy";
    case ControllerAccess::NotOpenable: return "cannot be opened";
  }
  return "";
}

// Pads to four lower-case digits without a prefix, so 0x45E becomes "045e" and ListText can join
// vendor and product with a colon.
std::string IdText(std::uint16_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(id));
  return text;
}

}  // namespace

// Two characters of prefix, four digits and the terminator take seven of the eight bytes; a 16-bit
// value cannot need more.
std::string VersionText(std::uint16_t version) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(version));
  return text;
}

ordered_json FirmwareJson(const ControllerSnapshot& snapshot) {
  return {{"reported", VersionJson(snapshot.reportedFirmware)},
          {"carried", VersionJson(snapshot.carriedFirmware)},
          {"header", snapshot.firmwareHeader},
          {"status", FirmwareStateId(snapshot)}};
}

std::string FirmwareText(const ControllerSnapshot& snapshot) {
  return VersionText(snapshot.reportedFirmware) + " reported, " + VersionText(snapshot.carriedFirmware) +
         " carried: " + FirmwareStateName(snapshot) + (snapshot.firmwareHeader ? " (header in place)" : " (no header)");
}

ordered_json InfoJson(const ControllerSnapshot& snapshot, const std::vector<CatalogueGame>& games) {
  ordered_json slots = ordered_json::array();
  ComboState combos;
  // The count is capped because the ids are copied into a block sized for MAX_ACTIVE_COMBOS, and
  // it must be set before the copy that uses it. Ids past the cap are missing from what
  // ReadSlotSettings sees, but ComboListJson still lists them.
  combos.active.count =
      static_cast<std::int32_t>(std::min<std::size_t>(snapshot.activeComboIds.size(), MAX_ACTIVE_COMBOS));
  std::copy_n(snapshot.activeComboIds.begin(), combos.active.count, combos.active.ids.begin());
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    slots.push_back({{"slot", slot + 1},
                     {"featureCode", snapshot.record.slots[slot].featureCode},
                     {"settings", ReadSlotSettings(snapshot.record, &combos, slot)}});
  }
  return {{"device", snapshot.path},
          {"firmware", FirmwareJson(snapshot)},
          {"recordValid", snapshot.recordValid},
          {"slots", slots},
          {"combos", ComboListJson(snapshot, games)}};
}

// Labels are padded to twelve characters so that the values line up, and the settings line is
// indented by the same twelve. The slot label keeps this width while slot numbers have one digit.
std::string InfoText(const ControllerSnapshot& snapshot, const std::vector<CatalogueGame>& games) {
  std::ostringstream out;
  out << "controller  " << snapshot.path << "\n";
  out << "firmware    " << FirmwareText(snapshot) << "\n";
  out << "record      "
      << (snapshot.recordValid ? "valid" : "not valid: the controller's record was refused, defaults shown") << "\n";
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const std::int32_t colour = snapshot.record.IconColour(slot);
    out << "slot " << slot + 1 << "      " << FeatureName(snapshot.record.SlotFeature(slot)) << ", "
        << ModeName(snapshot.record.slotMode[slot] & SLOT_MODE_MASK) << ", icon colour " << colour << " ("
        << Swatch(colour) << ")\n";
    const std::string settings = SettingsText(snapshot, slot, games);
    if (!settings.empty()) out << "            " << settings << "\n";
  }
  out << "combos      " << ComboListText(snapshot, games) << "\n";
  return out.str();
}

ordered_json CombosJson(const std::vector<CatalogueGame>& games) {
  // Created as an array so that an empty catalogue gives [] and not null; CombosText prints a
  // sentence in that case instead.
  ordered_json list = ordered_json::array();
  for (const CatalogueGame& game : games) {
    ordered_json sequences = ordered_json::array();
    for (const CatalogueSequence& sequence : game.sequences)
      sequences.push_back({{"id", sequence.id}, {"name", sequence.name}});
    list.push_back({{"game", game.title}, {"sequences", sequences}});
  }
  return {{"games", list}};
}

std::string CombosText(const std::vector<CatalogueGame>& games) {
  if (games.empty()) return "the built-in combo database holds no games\n";
  std::ostringstream out;
  for (const CatalogueGame& game : games) {
    out << game.title << "\n";
    for (const CatalogueSequence& sequence : game.sequences)
      out << "  " << sequence.id << "  " << sequence.name << "\n";
  }
  return out.str();
}

ordered_json ListJson(const std::vector<ListedController>& controllers) {
  ordered_json list = ordered_json::array();
  for (const ListedController& controller : controllers) {
    // Firmware that was not read is an explicit null, while the ids are plain numbers here and hex
    // in ListText.
    ordered_json entry = {{"path", controller.path},
                          {"vendorId", controller.vendorId},
                          {"productId", controller.productId},
                          {"firmware", controller.firmware ? VersionJson(*controller.firmware) : ordered_json(nullptr)},
                          {"access", AccessId(controller.access)}};
    // The key is absent, not null, when no holder is known.
    if (!controller.holder.empty()) entry["heldBy"] = controller.holder;
    list.push_back(entry);
  }
  return {{"controllers", list}};
}

// One line per controller, so an empty list gives an empty string. A refused controller gets the
// permission hint on its line, and a busy one names its holder or "another program" when the
// holder is empty.
std::string ListText(const std::vector<ListedController>& controllers) {
  std::ostringstream out;
  for (const ListedController& controller : controllers) {
    out << controller.path << "  " << IdText(controller.vendorId) << ":" << IdText(controller.productId) << "  "
        << (controller.firmware ? "firmware " + VersionText(*controller.firmware) : "firmware unknown") << "  "
        << AccessName(controller.access);
    if (controller.access == ControllerAccess::NoPermission) out << ": " << PermissionHint();
    if (controller.access == ControllerAccess::Busy)
      out << ": held by " << (controller.holder.empty() ? "another program" : controller.holder);
    out << "\n";
  }
  return out.str();
}

}  // namespace torq::torqctl
