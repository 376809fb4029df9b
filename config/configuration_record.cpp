/*
 * Builds the default record, decides whether a record may be used, and applies the user's slot
 * edits to the live one. Records read from the controller go through ValidateRecord, while those
 * from elsewhere go through PrepareOutsideRecord, which checks values and then stamps the header
 * fields. The edit functions ignore an invalid slot, change the record's bytes in place and raise
 * the flags in LiveConfiguration that tell later steps what to upload. Nothing here talks to the
 * device or refreshes the checksum after an edit; that is left to the write.
 */
#include "config/configuration_record.h"

#include <cstring>

#include "status/reporter.h"

namespace torq {
namespace {

constexpr std::uint8_t kDefaultFireRates[8][2] = {{25, 25}, {17, 17}, {10, 10}, {8, 8}, {6, 6}, {4, 4}, {3, 3}, {2, 2}};
constexpr std::uint16_t kDefaultGains[BUTTON_MAP_GAINS] = {0, 0, 1,      0,      0, 1, 1, 1, 1, 1, 1, 1,
                                                           1, 1, 0x00FF, 0x00FF, 1, 1, 1, 1, 1, 0, 0};
constexpr std::uint8_t kDefaultSlotFeatures[SLOT_COUNT] = {FEATURE_SNIPER_MODE, FEATURE_BUTTON_REMAPPING,
                                                           FEATURE_RAPID_FIRE, FEATURE_LOW_RECOIL};

// Starts from all zeros, so fields not set below, such as leftHanded, iconColour and
// comboReserved, default to 0. The checksum stays 0 too, because WriteConfiguration computes it
// just before writing.
ConfigurationRecord BuildDefaultRecord() {
  ConfigurationRecord record{};
  std::memset(&record, 0, sizeof record);
  record.SetVersionId(RECORD_VERSION_ID);
  // Gives 0x4000 | 0x060C = 0x460C: the factory flag is set and both custom image flags are clear,
  // which RestoreFeatureDefaults relies on.
  record.SetSizeFlags(static_cast<std::uint16_t>(SIZE_FLAG_FACTORY_DEFAULTS | RECORD_SIZE_VALUE));
  record.SetFirmwareVersion(REQUIRED_FIRMWARE_VERSION);
  record.SetGenCrc(0);
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    record.slots[slot].slotId = static_cast<std::uint8_t>(slot);
    record.slots[slot].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + kDefaultSlotFeatures[slot]);
    // Bits 0-2 stay 0, so each default slot starts as "Not active".
    record.slotMode[slot] = SLOT_MODE_BIT4;
    for (FireRecord* fire : {&record.rapidFire[slot], &record.autoFire[slot]}) {
      fire->rateIndex = 3;
      fire->timing1 = 6;
      fire->timing2 = 6;
      fire->zero = 0;
      fire->SetButtonMask(0);
    }
    record.lowRecoil[slot][0] = 100;
    record.lowRecoil[slot][1] = 100;
    std::memset(record.stickScale[slot], 100, sizeof record.stickScale[slot]);
    ButtonMapBlock& map = record.buttonMap[slot];
    // Inputs 0 to 20 map to themselves, since codes are one higher than indices: input 0 gets code
    // 1 and input 20 gets code 21. Inputs 21 to 23 get 0, no button.
    for (int input = 0; input < BUTTON_MAP_TARGETS; ++input)
      map.target[input] = static_cast<std::uint8_t>(input <= 20 ? input + 1 : 0);
    for (int input = 0; input < BUTTON_MAP_GAINS; ++input) map.SetGain(input, kDefaultGains[input]);
  }
  std::memcpy(record.fireRates, kDefaultFireRates, sizeof record.fireRates);
  record.tailReserved[0] = 4;
  record.tailReserved[1] = 4;
  return record;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < SLOT_COUNT; }

// The slot indexes slotDirty unchecked, so callers must have passed it through ValidSlot first.
void MarkSlotChanged(LiveConfiguration& live, int slot) {
  live.configDirty = true;
  live.slotDirty[static_cast<std::size_t>(slot)] = true;
  live.unsavedChanges = true;
}

// The mode byte after an assignment or a reset: "Not active", bit 3 and the reverse bits
// cleared, bit 4 set, bit 7 kept.
std::uint8_t FreshSlotMode(std::uint8_t old) { return static_cast<std::uint8_t>((old & 0x90) | 0x10); }

}  // namespace

void LiveConfiguration::MarkAllDirty() {
  configDirty = true;
  for (auto& dirty : slotDirty) dirty = true;
  unsavedChanges = true;
}

// The reference stays valid for the rest of the program, and C++ guarantees that concurrent first
// calls still build the record only once.
const ConfigurationRecord& DefaultRecord() {
  // Built once on first use and never changed: a constant, not program state.
  static const ConfigurationRecord record = BuildDefaultRecord();
  return record;
}

// The sum wraps at 16 bits, and the constant is mixed in whenever the bit shifted out is 1. With
// constant 0xA001 the single byte 2 gives sum 2, then 1, and returns 1 ^ 0xA001 = 0xA000. Empty
// input returns the constant itself.
std::uint16_t ComputeGenCrc(std::span<const std::uint8_t> bytes, std::uint16_t constant) {
  std::uint16_t sum = 0;
  for (const std::uint8_t byte : bytes) {
    sum = static_cast<std::uint16_t>(sum + byte);
    sum = (sum & 1) ? static_cast<std::uint16_t>((sum >> 1) ^ constant) : static_cast<std::uint16_t>(sum >> 1);
  }
  return static_cast<std::uint16_t>(sum ^ constant);
}

bool ValidateRecord(ConfigurationRecord& record, std::uint16_t controllerVersion, const Reporter& reporter) {
  if (record.VersionId() != RECORD_VERSION_ID) {
    reporter.Log("VERSION ID (%08X) not matching", RECORD_VERSION_ID);
    return false;
  }
  // The mask drops the flag bits, so 0x460C and 0x060C both pass.
  if ((record.SizeFlags() & RECORD_SIZE_MASK) != RECORD_SIZE_VALUE) {
    reporter.Log("Config size mismatch");
    return false;
  }
  // Only an exact match passes; a record from an older or a newer firmware is refused alike.
  if (record.FirmwareVersion() != controllerVersion) {
    reporter.Log("firmware version %04X", static_cast<unsigned>(controllerVersion));
    return false;
  }
  // The checksum is computed with its own field zeroed, and the field stays zero: every
  // write stamps it afresh.
  const std::uint16_t stored = record.GenCrc();
  record.SetGenCrc(0);
  const std::uint16_t computed = ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT);
  if (computed != stored) {
    reporter.Log("GENCRC = %04X", static_cast<unsigned>(computed));
    return false;
  }
  return true;
}

// Stops at the first fault, going slot by slot, and reports slots counted from 1. The header
// fields and the checksum are not looked at here.
std::string RecordValueFault(const ConfigurationRecord& record) {
  auto inSlot = [](const char* what, int slot) { return std::string(what) + " in slot " + std::to_string(slot + 1); };
  int holders[FEATURE_COUNT] = {};
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const int feature = record.SlotFeature(slot);
    // This must come before the next check, which uses the feature as an index into holders.
    if (feature < 0 || feature >= FEATURE_COUNT) return inSlot("feature code outside 200 to 209", slot);
    // The count runs across slots, so the fault is reported for the second holder, not the first.
    // Other features skip the increment and may repeat freely.
    if (IsSingleSlotFeature(feature) && ++holders[feature] > 1) return inSlot("a single-slot feature again", slot);
    // The mask leaves 0 to 7, so only 6 and 7 are refused; the reverse bits and bits 3, 4 and 7
    // play no part.
    if ((record.slotMode[slot] & SLOT_MODE_MASK) > MODE_HOLD_F2) return inSlot("activation mode above 5", slot);
    if (record.rapidFire[slot].rateIndex > 7) return inSlot("Rapid Fire rate index above 7", slot);
    if (record.autoFire[slot].rateIndex > 7) return inSlot("Auto Fire rate index above 7", slot);
    for (const std::uint8_t scale : record.stickScale[slot])
      if (scale > 200) return inSlot("stick or trigger scale above 200", slot);
    for (const std::uint8_t strength : record.lowRecoil[slot])
      if (strength > 100) return inSlot("rumble strength above 100", slot);
    for (const std::uint8_t swap : record.leftHanded[slot])
      if (swap > 1) return inSlot("left-handed switch other than 0 or 1", slot);
  }
  return {};
}

void StampForCarriedFirmware(ConfigurationRecord& record) {
  record.SetVersionId(RECORD_VERSION_ID);
  // Replaces the size and keeps the flags: 0x3ABC becomes 0x3000 | 0x060C = 0x360C.
  record.SetSizeFlags(static_cast<std::uint16_t>((record.SizeFlags() & ~RECORD_SIZE_MASK) | RECORD_SIZE_VALUE));
  record.SetFirmwareVersion(REQUIRED_FIRMWARE_VERSION);
}

// The values are checked before anything is stamped, which is what keeps a refused record
// unchanged. The caller may pass a null fault when it does not need the reason.
bool PrepareOutsideRecord(ConfigurationRecord& record, std::string* fault) {
  std::string problem = RecordValueFault(record);
  if (!problem.empty()) {
    if (fault != nullptr) *fault = std::move(problem);
    return false;
  }
  StampForCarriedFirmware(record);
  return true;
}

void AssignFeature(LiveConfiguration& live, int slot, int feature) {
  if (!ValidSlot(slot) || feature < 0 || feature >= FEATURE_COUNT) return;
  ConfigurationRecord& record = live.record;
  const auto code = static_cast<std::uint8_t>(FEATURE_CODE_BASE + feature);
  // The search includes the target slot, so dropping a single-slot feature where it already sits
  // keeps its mode and colour. Dropping any other feature on its own slot again resets both.
  if (IsSingleSlotFeature(feature)) {
    for (const SlotAssignment& assignment : record.slots)
      if (assignment.featureCode == code) return;
  }
  record.slots[slot].featureCode = code;
  record.slotMode[slot] = FreshSlotMode(record.slotMode[slot]);
  record.SetIconColourValue(slot, 0);
  // The feature's own settings block is left as it was.
  MarkSlotChanged(live, slot);
}

// Raises unsavedChanges but neither configDirty nor the slot's dirty flag, so a mode change by
// itself does not ask for the pictures to be uploaded again. For example, Toggle F1 on 0x15 gives
// (0x15 & 0xF9) | 0x11 = 0x11: the Hold F2 bit goes, bit 4 stays.
void SetActivationMode(LiveConfiguration& live, int slot, int mode) {
  if (!ValidSlot(slot)) return;
  ConfigurationRecord& record = live.record;
  const std::uint8_t old = record.slotMode[slot];
  std::uint8_t next = old;
  // Each mode clears only the mode bits it does not set, and every mode but "Not active"
  // sets bit 4; bit 3 and the reverse bits are never touched here.
  switch (mode) {
    case MODE_NOT_ACTIVE: next = static_cast<std::uint8_t>(old & 0xF8); break;
    case MODE_TOGGLE_F1: next = static_cast<std::uint8_t>((old & 0xF9) | 0x11); break;
    case MODE_HOLD_F1: next = static_cast<std::uint8_t>((old & 0xFC) | 0x14); break;
    case MODE_TOGGLE_F2: next = static_cast<std::uint8_t>((old & 0xFA) | 0x12); break;
    case MODE_HOLD_F2: next = static_cast<std::uint8_t>((old & 0xFD) | 0x15); break;
    case MODE_ALWAYS_ACTIVE:
      next = static_cast<std::uint8_t>((old & 0xFB) | 0x13);
      // Custom Image also records its active state in sizeFlags; choosing another mode leaves that
      // flag as it is.
      if (record.SlotFeature(slot) == FEATURE_CUSTOM_IMAGE)
        record.SetSizeFlags(static_cast<std::uint16_t>(record.SizeFlags() | SIZE_FLAG_CUSTOM_IMAGE_ACTIVE));
      break;
    // An unknown mode returns before the store, so neither the byte nor unsavedChanges changes.
    default: return;
  }
  record.slotMode[slot] = next;
  live.unsavedChanges = true;
}

void SetIconColour(LiveConfiguration& live, int slot, std::int32_t colour) {
  if (!ValidSlot(slot)) return;
  // The value is not range-checked; -1 is stored as 0xFFFFFFFF and reads back as -1 through
  // IconColour.
  live.record.SetIconColourValue(slot, colour);
  MarkSlotChanged(live, slot);
}

// The slot keeps its feature, whose code selects the data to restore. A code outside the known
// features still gets its mode and colour reset, but no data.
void RestoreFeatureDefaults(LiveConfiguration& live, int slot) {
  if (!ValidSlot(slot)) return;
  ConfigurationRecord& record = live.record;
  const ConfigurationRecord& defaults = DefaultRecord();
  record.slotMode[slot] = FreshSlotMode(record.slotMode[slot]);
  record.SetIconColourValue(slot, 0);
  MarkSlotChanged(live, slot);

  // Taking the fields by reference keeps arrays from decaying to pointers, so sizeof covers the
  // whole field.
  auto restore = [&](auto& field, const auto& source) { std::memcpy(&field, &source, sizeof field); };
  // Four bytes are the first two pairs, {25, 25} and {17, 17}. The table is shared by all slots,
  // so resetting one slot's Rapid Fire changes these rates for the others as well.
  auto restoreFirstFireRates = [&] { std::memcpy(record.fireRates, defaults.fireRates, 4); };
  switch (record.SlotFeature(slot)) {
    case FEATURE_COMBO_SEQUENCES: restore(record.comboReserved, defaults.comboReserved); break;
    case FEATURE_SNIPER_MODE:
      // Only the stick axes go back; indices 2 and 5, the triggers, keep their scale.
      for (int axis : {0, 1, 3, 4}) record.stickScale[slot][axis] = defaults.stickScale[slot][axis];
      break;
    case FEATURE_RAPID_FIRE:
      restore(record.rapidFire[slot], defaults.rapidFire[slot]);
      restoreFirstFireRates();
      break;
    case FEATURE_LOW_RECOIL: restore(record.lowRecoil[slot], defaults.lowRecoil[slot]); break;
    case FEATURE_BUTTON_REMAPPING: restore(record.buttonMap[slot], defaults.buttonMap[slot]); break;
    case FEATURE_REVERSE_Y_AXIS:
      // Its data are the reverse bits of slotMode, already cleared above.
      break;
    case FEATURE_ANALOG_SENSITIVITY: restore(record.stickScale[slot], defaults.stickScale[slot]); break;
    case FEATURE_LEFT_HANDED_MODE: restore(record.leftHanded[slot], defaults.leftHanded[slot]); break;
    case FEATURE_CUSTOM_IMAGE: {
      const std::uint16_t pictureBits = SIZE_FLAG_CUSTOM_IMAGE_ACTIVE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT;
      // The defaults have neither picture bit set, so both end up cleared while the size and the
      // factory flag survive: 0x360C becomes 0x060C.
      record.SetSizeFlags(
          static_cast<std::uint16_t>((record.SizeFlags() & ~pictureBits) | (defaults.SizeFlags() & pictureBits)));
      break;
    }
    case FEATURE_AUTO_FIRE:
      // This reset reaches beyond the slot: the 28 bytes of all four Auto Fire records and
      // the first two rate pairs go back together.
      restore(record.autoFire, defaults.autoFire);
      restoreFirstFireRates();
      break;
    default: break;
  }
}

}  // namespace torq
