// The controller's configuration record: 1548 bytes kept in the controller's flash at
// 0x8C000, one live copy in memory, and a default record built into the tool.
//
// The record is a plain byte layout. Every multi-byte field is little-endian and stored as
// a byte array, so the struct has no padding, no alignment needs and the same bytes on
// every host; the accessors below do the explicit little-endian reads and writes
// (device/little_endian.h).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "device/little_endian.h"

#include "formats/flash_map.h"

namespace torq {

struct HidDevice;
struct ComboState;
class Reporter;

// ---- Constants -------------------------------------------------------------------------

constexpr std::size_t CONFIG_RECORD_SIZE = 1548;
constexpr std::uint32_t RECORD_VERSION_ID = 0x013579BD;
constexpr std::uint16_t RECORD_SIZE_MASK = 0x0FFF;
constexpr std::uint16_t RECORD_SIZE_VALUE = 0x060C;

// Bits of sizeFlags above the size.
constexpr std::uint16_t SIZE_FLAG_CUSTOM_IMAGE_ACTIVE = 1u << 12;
constexpr std::uint16_t SIZE_FLAG_CUSTOM_IMAGE_PRESENT = 1u << 13;
constexpr std::uint16_t SIZE_FLAG_FACTORY_DEFAULTS = 1u << 14;

// The checksum constants: the record's own, and the one profile files use.
constexpr std::uint16_t GENCRC_CONSTANT = 0xA001;
constexpr std::uint16_t PROFILE_CRC_CONSTANT = 0xFACE;

// The firmware version this tool carries and requires (2.33).
constexpr std::uint16_t REQUIRED_FIRMWARE_VERSION = 0x0233;

constexpr int SLOT_COUNT = 4;
constexpr int FEATURE_COUNT = 10;
constexpr int FEATURE_CODE_BASE = 200;
constexpr int ICON_COLOUR_COUNT = 18;

// Feature indices, in the order of the palette; featureCode is FEATURE_CODE_BASE + index.
enum FeatureIndex : int {
  FEATURE_COMBO_SEQUENCES = 0,
  FEATURE_SNIPER_MODE = 1,
  FEATURE_RAPID_FIRE = 2,
  FEATURE_LOW_RECOIL = 3,
  FEATURE_BUTTON_REMAPPING = 4,
  FEATURE_REVERSE_Y_AXIS = 5,
  FEATURE_ANALOG_SENSITIVITY = 6,
  FEATURE_LEFT_HANDED_MODE = 7,
  FEATURE_CUSTOM_IMAGE = 8,
  FEATURE_AUTO_FIRE = 9,
};

// Features that at most one slot may hold at a time.
[[nodiscard]] constexpr bool IsSingleSlotFeature(int feature) {
  return feature == FEATURE_COMBO_SEQUENCES || feature == FEATURE_REVERSE_Y_AXIS ||
         feature == FEATURE_LEFT_HANDED_MODE || feature == FEATURE_CUSTOM_IMAGE;
}

// Activation modes: the value of bits 0-2 of a slot's slotMode byte.
enum ActivationMode : int {
  MODE_NOT_ACTIVE = 0,
  MODE_TOGGLE_F1 = 1,
  MODE_TOGGLE_F2 = 2,
  MODE_ALWAYS_ACTIVE = 3,
  MODE_HOLD_F1 = 4,
  MODE_HOLD_F2 = 5,
};

// Bits of the slotMode byte.
constexpr std::uint8_t SLOT_MODE_MASK = 0x07;
constexpr std::uint8_t SLOT_MODE_BIT3 = 0x08;
constexpr std::uint8_t SLOT_MODE_BIT4 = 0x10;
constexpr std::uint8_t SLOT_MODE_REVERSE_LEFT_Y = 0x20;
constexpr std::uint8_t SLOT_MODE_REVERSE_RIGHT_Y = 0x40;

// ---- The stored layout -----------------------------------------------------------------

// Rapid Fire and Auto Fire settings of one slot.
struct FireRecord {
  std::uint8_t rateIndex;      // 0..7, the "Rate of Fire" slider position
  std::uint8_t timing1;        // fireRates pair rateIndex, first byte
  std::uint8_t timing2;        // fireRates pair rateIndex, second byte
  std::uint8_t zero;           // always 0
  std::uint8_t buttonMask[2];  // u16, one bit per firing button

  [[nodiscard]] std::uint16_t ButtonMask() const { return LoadLE16(buttonMask); }
  void SetButtonMask(std::uint16_t mask) { StoreLE16(buttonMask, mask); }
};
static_assert(sizeof(FireRecord) == 6);

// Button masks of a fire record.
constexpr std::uint16_t FIRE_BUTTON_LT = 0x0001;
constexpr std::uint16_t FIRE_BUTTON_RT = 0x0002;
constexpr std::uint16_t FIRE_BUTTON_START = 0x0010;
constexpr std::uint16_t FIRE_BUTTON_BACK = 0x0020;
constexpr std::uint16_t FIRE_BUTTON_LS = 0x0040;
constexpr std::uint16_t FIRE_BUTTON_RS = 0x0080;
constexpr std::uint16_t FIRE_BUTTON_LB = 0x0100;
constexpr std::uint16_t FIRE_BUTTON_RB = 0x0200;
constexpr std::uint16_t FIRE_BUTTON_A = 0x1000;
constexpr std::uint16_t FIRE_BUTTON_B = 0x2000;
constexpr std::uint16_t FIRE_BUTTON_X = 0x4000;
constexpr std::uint16_t FIRE_BUTTON_Y = 0x8000;

// Which feature a slot holds.
struct SlotAssignment {
  std::uint8_t slotId;
  std::uint8_t featureCode;  // FEATURE_CODE_BASE + feature index
};
static_assert(sizeof(SlotAssignment) == 2);

constexpr int BUTTON_MAP_TARGETS = 24;
constexpr int BUTTON_MAP_GAINS = 23;

// Button Remapping settings of one slot: an output code per input index (code c names the
// button of input index c - 1, 0 is none) and a u16 gain per input index.
struct ButtonMapBlock {
  std::uint8_t target[BUTTON_MAP_TARGETS];
  std::uint8_t gain[BUTTON_MAP_GAINS * 2];

  [[nodiscard]] std::uint16_t Gain(int input) const { return LoadLE16(&gain[input * 2]); }
  void SetGain(int input, std::uint16_t value) { StoreLE16(&gain[input * 2], value); }
};
static_assert(sizeof(ButtonMapBlock) == 70);

struct ConfigurationRecord {
  std::uint8_t versionId[4];
  std::uint8_t sizeFlags[2];
  std::uint8_t firmwareVersion[2];
  std::uint8_t genCrc[2];
  SlotAssignment slots[SLOT_COUNT];
  std::uint8_t slotMode[SLOT_COUNT];
  FireRecord rapidFire[SLOT_COUNT];
  FireRecord autoFire[SLOT_COUNT];
  std::uint8_t fireRates[8][2];           // eight (timing1, timing2) pairs
  std::uint8_t lowRecoil[SLOT_COUNT][2];  // left, right rumble strength, percent
  // Left X, left Y, left trigger, right X, right Y, right trigger, percent 0..200.
  std::uint8_t stickScale[SLOT_COUNT][6];
  ButtonMapBlock buttonMap[SLOT_COUNT];
  std::uint8_t leftHanded[SLOT_COUNT][3];  // sticks, triggers+bumpers, dpad<->face buttons
  std::uint8_t comboReserved[880];
  std::uint8_t clearedWord[2];
  std::uint8_t iconColour[SLOT_COUNT][4];  // u32 colour index 0..17 (other values draw as 0)
  std::uint8_t tailReserved[240];

  [[nodiscard]] std::uint32_t VersionId() const { return LoadLE32(versionId); }
  void SetVersionId(std::uint32_t value) { StoreLE32(versionId, value); }
  [[nodiscard]] std::uint16_t SizeFlags() const { return LoadLE16(sizeFlags); }
  void SetSizeFlags(std::uint16_t value) { StoreLE16(sizeFlags, value); }
  [[nodiscard]] std::uint16_t FirmwareVersion() const { return LoadLE16(firmwareVersion); }
  void SetFirmwareVersion(std::uint16_t value) { StoreLE16(firmwareVersion, value); }
  [[nodiscard]] std::uint16_t GenCrc() const { return LoadLE16(genCrc); }
  void SetGenCrc(std::uint16_t value) { StoreLE16(genCrc, value); }
  [[nodiscard]] std::uint16_t ClearedWord() const { return LoadLE16(clearedWord); }
  void SetClearedWord(std::uint16_t value) { StoreLE16(clearedWord, value); }
  // The stored colour as a signed value: the colour picker may store -1 (between swatches).
  [[nodiscard]] std::int32_t IconColour(int slot) const {
    return static_cast<std::int32_t>(LoadLE32(iconColour[slot]));
  }
  void SetIconColourValue(int slot, std::int32_t value) {
    StoreLE32(iconColour[slot], static_cast<std::uint32_t>(value));
  }
  // The feature index a slot holds (featureCode - 200); may be out of 0..9 in a bad record.
  [[nodiscard]] int SlotFeature(int slot) const { return slots[slot].featureCode - FEATURE_CODE_BASE; }

  [[nodiscard]] std::span<std::uint8_t, CONFIG_RECORD_SIZE> Bytes() {
    return std::span<std::uint8_t, CONFIG_RECORD_SIZE>(reinterpret_cast<std::uint8_t*>(this), CONFIG_RECORD_SIZE);
  }
  [[nodiscard]] std::span<const std::uint8_t, CONFIG_RECORD_SIZE> Bytes() const {
    return std::span<const std::uint8_t, CONFIG_RECORD_SIZE>(reinterpret_cast<const std::uint8_t*>(this),
                                                             CONFIG_RECORD_SIZE);
  }
};

static_assert(sizeof(ConfigurationRecord) == CONFIG_RECORD_SIZE);
static_assert(alignof(ConfigurationRecord) == 1);
static_assert(offsetof(ConfigurationRecord, versionId) == 0x000);
static_assert(offsetof(ConfigurationRecord, sizeFlags) == 0x004);
static_assert(offsetof(ConfigurationRecord, firmwareVersion) == 0x006);
static_assert(offsetof(ConfigurationRecord, genCrc) == 0x008);
static_assert(offsetof(ConfigurationRecord, slots) == 0x00A);
static_assert(offsetof(ConfigurationRecord, slotMode) == 0x012);
static_assert(offsetof(ConfigurationRecord, rapidFire) == 0x016);
static_assert(offsetof(ConfigurationRecord, autoFire) == 0x02E);
static_assert(offsetof(ConfigurationRecord, fireRates) == 0x046);
static_assert(offsetof(ConfigurationRecord, lowRecoil) == 0x056);
static_assert(offsetof(ConfigurationRecord, stickScale) == 0x05E);
static_assert(offsetof(ConfigurationRecord, buttonMap) == 0x076);
static_assert(offsetof(ConfigurationRecord, leftHanded) == 0x18E);
static_assert(offsetof(ConfigurationRecord, comboReserved) == 0x19A);
static_assert(offsetof(ConfigurationRecord, clearedWord) == 0x50A);
static_assert(offsetof(ConfigurationRecord, iconColour) == 0x50C);
static_assert(offsetof(ConfigurationRecord, tailReserved) == 0x51C);

// ---- The live record and its flags ------------------------------------------------------

// The live record and the flags that travel with it. The update worker reads and writes
// them while the main thread waits, so the flags are atomic; the record itself is only
// touched by whichever thread owns the controller at the time.
struct LiveConfiguration {
  ConfigurationRecord record{};  // all zeros until a controller connects
  // The next write must run the full update (slot pictures, combos, custom picture).
  std::atomic<bool> configDirty{false};
  // The slot's pictures must be uploaded again.
  std::array<std::atomic<bool>, SLOT_COUNT> slotDirty{};
  // There are edits the controller does not have yet; a removal then warns.
  std::atomic<bool> unsavedChanges{false};

  void MarkAllDirty();  // configDirty, every slotDirty and unsavedChanges
};

// The record built into the tool.
[[nodiscard]] const ConfigurationRecord& DefaultRecord();

// ---- Operations ------------------------------------------------------------------------

// The record's checksum (one add and one shift step per byte). The record is checked with
// GENCRC_CONSTANT over its 1548 bytes; profile files use PROFILE_CRC_CONSTANT.
[[nodiscard]] std::uint16_t ComputeGenCrc(std::span<const std::uint8_t> bytes, std::uint16_t constant);

// Checks identifier, size, firmware version and checksum in that order, logging the first
// failure. When the checksum test is reached the record's genCrc is left at 0.
[[nodiscard]] bool ValidateRecord(ConfigurationRecord& record, std::uint16_t controllerVersion,
                                  const Reporter& reporter);

// ---- Records that come from outside the controller ------------------------------------
//
// A record that did not come from the controller (a profile file, a write journal, a record
// handed to torqctl) becomes the live record, and is written, only when the controller will
// take it back: the connect after the write checks the identifier, the size and the
// firmware version (and the checksum, which every write stamps), and the controller runs
// the values. So such a record first has the fields the connect checks set, as a profile
// load has always set the firmware version, and a record with a value the record cannot
// hold is refused whole.

// Why the record holds a value it may not: a feature code outside 200 to 209, a single-slot
// feature in two slots, an activation mode above 5, a fire rate index above 7, a stick or
// trigger scale above 200, a rumble strength above 100, a swap switch other than 0 or 1.
// Empty when every value is one the record may hold. The text names the slot, for logs.
[[nodiscard]] std::string RecordValueFault(const ConfigurationRecord& record);

// Sets the fields the connect checks to what a record written for the carried firmware
// holds: the identifier, the size bits (bits 12 to 15 of sizeFlags are kept) and
// firmwareVersion REQUIRED_FIRMWARE_VERSION.
void StampForCarriedFirmware(ConfigurationRecord& record);

// Both: true and the record stamped when its values are all allowed; false (the record
// untouched, `fault` saying why) otherwise.
[[nodiscard]] bool PrepareOutsideRecord(ConfigurationRecord& record, std::string* fault = nullptr);

// What LoadConfiguration found.
enum class LoadResult {
  ReadFailed,  // a read failed; the live copies may be partly overwritten
  Usable,      // the live record is the controller's
  Replaced,    // the controller's record was not valid: the defaults took its place, all marked
};

// Reads the record and the combo block from the open controller into the live copies,
// replacing an invalid record with the default one (and saying so).
[[nodiscard]] LoadResult LoadConfiguration(HidDevice& device, std::uint16_t controllerVersion, LiveConfiguration& live,
                                           ComboState& combos, const Reporter& reporter);

// Stamps the live record (the identifier and size the connect checks, factoryDefaults off,
// clearedWord 0, fresh genCrc), erases its page and writes it. True only when both the
// erase and the write succeeded.
[[nodiscard]] bool WriteConfiguration(HidDevice& device, ConfigurationRecord& record);

// A feature dropped on a slot. Nothing changes for a single-slot feature already held.
void AssignFeature(LiveConfiguration& live, int slot, int feature);
// A mode chosen from the slot's context menu (ActivationMode).
void SetActivationMode(LiveConfiguration& live, int slot, int mode);
// A colour chosen from the picker: 0..17, or -1 between swatches (stored as it is).
void SetIconColour(LiveConfiguration& live, int slot, std::int32_t colour);
// Puts the slot's feature data, mode and colour back to the built-in defaults.
void RestoreFeatureDefaults(LiveConfiguration& live, int slot);

}  // namespace torq
