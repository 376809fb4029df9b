/*
 * Finds which named parts of two records differ, by comparing their raw bytes through one table of
 * offsets and sizes. ChangedFields walks that table, visits a per-slot field once for each slot,
 * and puts both sides' bytes into hex with HexBytes. A byte that no entry covers is not compared,
 * so a new field of the record needs its own entry.
 */
#include "tools/torqctl/record_fields.h"

#include <cstring>

namespace torq::torqctl {
namespace {

struct Field {
  const char* name;
  std::size_t offset;
  std::size_t size;
  bool perSlot;  // size is one slot's share; the four follow each other
};

constexpr Field kFields[] = {
    {"versionId", offsetof(ConfigurationRecord, versionId), 4, false},
    {"sizeFlags", offsetof(ConfigurationRecord, sizeFlags), 2, false},
    {"firmwareVersion", offsetof(ConfigurationRecord, firmwareVersion), 2, false},
    {"genCrc", offsetof(ConfigurationRecord, genCrc), 2, false},
    {"slots", offsetof(ConfigurationRecord, slots), sizeof(SlotAssignment), true},
    {"slotMode", offsetof(ConfigurationRecord, slotMode), 1, true},
    {"rapidFire", offsetof(ConfigurationRecord, rapidFire), sizeof(FireRecord), true},
    {"autoFire", offsetof(ConfigurationRecord, autoFire), sizeof(FireRecord), true},
    {"fireRates", offsetof(ConfigurationRecord, fireRates), 16, false},
    {"lowRecoil", offsetof(ConfigurationRecord, lowRecoil), 2, true},
    {"stickScale", offsetof(ConfigurationRecord, stickScale), 6, true},
    {"buttonMap", offsetof(ConfigurationRecord, buttonMap), sizeof(ButtonMapBlock), true},
    {"leftHanded", offsetof(ConfigurationRecord, leftHanded), 3, true},
    {"comboReserved", offsetof(ConfigurationRecord, comboReserved), 880, false},
    {"clearedWord", offsetof(ConfigurationRecord, clearedWord), 2, false},
    {"iconColour", offsetof(ConfigurationRecord, iconColour), 4, true},
    {"tailReserved", offsetof(ConfigurationRecord, tailReserved), 240, false},
};

}  // namespace

// Two digits a byte, high half first, in memory order: 0x0A then 0xFF gives "0aff".
std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

// Changes come in table order, and one differing byte reports the whole field, or one slot's share
// of it. Equal records give an empty list.
std::vector<FieldChange> ChangedFields(const ConfigurationRecord& before, const ConfigurationRecord& after) {
  const std::uint8_t* a = before.Bytes().data();
  const std::uint8_t* b = after.Bytes().data();
  std::vector<FieldChange> changes;
  for (const Field& field : kFields) {
    const int copies = field.perSlot ? SLOT_COUNT : 1;
    for (int copy = 0; copy < copies; ++copy) {
      // For stickScale, 6 bytes a slot, slot 3 (copy 2) starts 12 bytes after the field's offset;
      // this sum is also the offset reported.
      const std::size_t offset = field.offset + static_cast<std::size_t>(copy) * field.size;
      if (std::memcmp(a + offset, b + offset, field.size) == 0) continue;
      const std::string name =
          field.perSlot ? "slot" + std::to_string(copy + 1) + "." + field.name : std::string(field.name);
      changes.push_back({name, offset, HexBytes(a + offset, field.size), HexBytes(b + offset, field.size)});
    }
  }
  return changes;
}

}  // namespace torq::torqctl
