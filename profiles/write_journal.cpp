/*
 * Turns the live state into a checksummed file of one of two fixed sizes, and keeps one such file
 * per controller in a single folder. JournalEntryFor copies the state into an entry, Keep
 * serializes it and replaces the file, Find reads and parses it back, and Drop removes it. Keep,
 * Find and Drop name the file through ControllerFileStem, so the same ids and serial lead to the
 * same file. The folder handle and the problem text are changed by const methods without a lock,
 * so one WriteJournal must not be used by two threads at once.
 */
#include "profiles/write_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "device/crc32.h"
#include "profiles/profile_file.h"

namespace torq {
namespace {

// Layout, all little-endian:
//   0   4  "TQWJ"
//   4   1  format version (1)
//   5   1  flags: bit 0 full update, bit 1 custom picture follows the record
//   6   1  slots, bit n for slot n
//   7   1  number of combo ids
//   8  72  18 combo ids, u32 each, unused ones 0
//  80  1548 the record
//  ..  40960 the custom picture (only with flag bit 1)
//  ..   4  CRC-32 of everything before it
constexpr char kMagic[4] = {'T', 'Q', 'W', 'J'};
constexpr std::uint8_t kFormatVersion = 1;
constexpr std::uint8_t kFlagFullUpdate = 1;
constexpr std::uint8_t kFlagCustomImage = 2;
constexpr std::size_t kHeaderSize = 8 + 4 * MAX_ACTIVE_COMBOS;
constexpr std::size_t kCrcSize = 4;
// With 18 combo ids the header takes 8 + 72 = 80 bytes, so a journal is 80 + 1548 + 4 = 1632
// bytes, or 42592 with the picture. ParseJournal accepts no other length.
constexpr std::size_t kSmallSize = kHeaderSize + CONFIG_RECORD_SIZE + kCrcSize;
constexpr std::size_t kLargeSize = kSmallSize + CUSTOM_IMAGE_SIZE;
constexpr std::size_t kSerialLimit = 64;

void PutLE32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Checks no bounds: the caller makes sure that four bytes exist from at onwards. Each byte is
// widened before its shift, as a plain int could overflow when shifted by 24.
std::uint32_t GetLE32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

// The cut at the limit counts characters before escaping, so the serial part can grow to 3 * 64 =
// 192 characters. The serial "A/1" becomes "A%2F1"; a "%" is itself escaped to "%25", so it cannot
// be mistaken for an escape.
std::string ControllerFileStem(const ControllerIdentity& controller) {
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x-%04x", static_cast<unsigned>(controller.vendorId),
                static_cast<unsigned>(controller.productId));
  std::string stem = ids;
  if (controller.serialNumber.empty()) return stem;
  stem += '-';
  const std::size_t length = std::min(controller.serialNumber.size(), kSerialLimit);
  for (std::size_t i = 0; i < length; ++i) {
    // Unsigned, because a negative char would widen to a large value and print as more than two
    // hex digits.
    const auto c = static_cast<unsigned char>(controller.serialNumber[i]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      stem += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(c));
      stem += escaped;
    }
  }
  return stem;
}

WriteJournalEntry JournalEntryFor(const LiveConfiguration& live, const ComboState& combos, HeldPicture customImage,
                                  bool fullUpdate) {
  WriteJournalEntry entry;
  entry.record = live.record;
  entry.fullUpdate = fullUpdate;
  const ActiveCombos& active = combos.active;
  // A count outside 0 to 18 would put the end iterator below outside the id array.
  const int count = std::clamp(active.count, 0, MAX_ACTIVE_COMBOS);
  entry.comboIds.assign(active.ids.begin(), active.ids.begin() + count);
  // A write that is not a full update carries the record and combo ids only; its slots stay false
  // and its picture stays empty.
  if (!entry.fullUpdate) return entry;
  bool picture = false;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    entry.slots[slot] = live.slotDirty[slot];
    // Both conditions must hold for the same slot: one that shows the custom picture but is not
    // dirty does not bring the picture into the entry.
    picture = picture || (entry.slots[slot] && live.record.SlotFeature(slot) == FEATURE_CUSTOM_IMAGE);
  }
  // Without a picture of the player's the controller keeps its own.
  if (picture && customImage.held && !customImage.pixels.empty())
    entry.customImage.emplace(customImage.pixels.begin(), customImage.pixels.end());
  return entry;
}

// A picture of any other size than CUSTOM_IMAGE_SIZE is left out and its flag stays clear, so the
// result still has one of the two lengths ParseJournal accepts.
std::vector<std::uint8_t> SerializeJournal(const WriteJournalEntry& entry) {
  std::vector<std::uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  bytes.reserve(kLargeSize);
  std::uint8_t flags = entry.fullUpdate ? kFlagFullUpdate : 0;
  const bool withImage = entry.customImage && entry.customImage->size() == CUSTOM_IMAGE_SIZE;
  if (withImage) flags |= kFlagCustomImage;
  std::uint8_t slots = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    if (entry.slots[slot]) slots |= static_cast<std::uint8_t>(1u << slot);
  const std::size_t comboCount = std::min<std::size_t>(entry.comboIds.size(), MAX_ACTIVE_COMBOS);
  bytes.push_back(kFormatVersion);
  bytes.push_back(flags);
  bytes.push_back(slots);
  bytes.push_back(static_cast<std::uint8_t>(comboCount));
  // All 18 places are written whatever the count, which keeps the record at offset 80.
  for (std::size_t i = 0; i < MAX_ACTIVE_COMBOS; ++i) PutLE32(bytes, i < comboCount ? entry.comboIds[i] : 0);
  const auto record = entry.record.Bytes();
  bytes.insert(bytes.end(), record.begin(), record.end());
  if (withImage) bytes.insert(bytes.end(), entry.customImage->begin(), entry.customImage->end());
  // The checksum is worked out before PutLE32 appends anything, so it covers every byte up to here
  // and not itself.
  PutLE32(bytes, ControllerCrc32(bytes));
  return bytes;
}

std::optional<WriteJournalEntry> ParseJournal(std::span<const std::uint8_t> bytes) {
  // The length comes first: the fixed offsets read below lie inside the smaller size, so none of
  // them needs a check of its own.
  if (bytes.size() != kSmallSize && bytes.size() != kLargeSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 || bytes[4] != kFormatVersion) return std::nullopt;
  const std::size_t body = bytes.size() - kCrcSize;
  if (ControllerCrc32(bytes.first(body)) != GetLE32(bytes, body)) return std::nullopt;
  const std::uint8_t flags = bytes[5];
  const bool withImage = (flags & kFlagCustomImage) != 0;
  // The picture flag must agree with the length, or the picture would be read past the end or
  // silently ignored. A count above 18 would take bytes of the record for combo ids.
  if (withImage != (bytes.size() == kLargeSize) || bytes[7] > MAX_ACTIVE_COMBOS) return std::nullopt;

  WriteJournalEntry entry;
  entry.fullUpdate = (flags & kFlagFullUpdate) != 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) entry.slots[slot] = (bytes[6] >> slot & 1u) != 0;
  for (std::size_t i = 0; i < bytes[7]; ++i) entry.comboIds.push_back(GetLE32(bytes, 8 + 4 * i));
  std::memcpy(entry.record.Bytes().data(), bytes.data() + kHeaderSize, CONFIG_RECORD_SIZE);
  if (withImage) {
    const auto image = bytes.subspan(kHeaderSize + CONFIG_RECORD_SIZE, CUSTOM_IMAGE_SIZE);
    entry.customImage.emplace(image.begin(), image.end());
  }
  return entry;
}

std::string WriteJournal::JournalPath(const ControllerIdentity& controller) const {
  return folder_ + "/" + ControllerFileStem(controller) + ".journal";
}

std::string WriteJournal::LastReadPath(const ControllerIdentity& controller) const {
  return folder_ + "/" + ControllerFileStem(controller) + ".profile";
}

// A failed open is not remembered, so the next call tries again. With no folder set it returns
// nullptr and leaves problem_ untouched.
const OwnFolder* WriteJournal::OpenFolder() const {
  if (!Enabled()) return nullptr;
  if (!opened_.IsOpen()) {
    // Only the player reads what their controller held: the folder is made private.
    opened_ = OwnFolder::Open(folder_, OwnFolder::SetUp::CreatePrivate);
    if (!opened_.IsOpen()) {
      problem_ = "the folder " + opened_.Problem();
      return nullptr;
    }
  }
  return &opened_;
}

// Reads errno for a refused operation, so call it straight after the folder operation, before
// anything else can change errno. Done and Missing leave problem_ as the caller set it, normally
// empty.
void WriteJournal::NoteOutcome(const std::string& name, FileOutcome outcome) const {
  switch (outcome) {
    case FileOutcome::Done:
    case FileOutcome::Missing: return;
    case FileOutcome::NotRegular: {
      std::uint32_t type = 0;
      (void)opened_.Look(name, &type);
      problem_ = std::string("it is ") + DescribeNotRegular(type) + ", left as it is";
      return;
    }
    case FileOutcome::TooLarge: problem_ = "it is too large to be one"; return;
    case FileOutcome::Busy:
    case FileOutcome::Failed: problem_ = std::string("the system refused: ") + std::strerror(errno); return;
  }
}

bool WriteJournal::Put(const std::string& name, std::span<const std::uint8_t> bytes) const {
  // Cleared before the folder is opened, so that a reason left by an earlier call is not taken for
  // this one's.
  problem_.clear();
  const OwnFolder* folder = OpenFolder();
  if (folder == nullptr) return false;
  const FileOutcome outcome = folder->Replace(name, bytes);
  NoteOutcome(name, outcome);
  return outcome == FileOutcome::Done;
}

bool WriteJournal::Keep(const ControllerIdentity& controller, const WriteJournalEntry& entry) const {
  if (!Enabled()) return false;
  return Put(ControllerFileStem(controller) + ".journal", SerializeJournal(entry));
}

// A folder that cannot be opened gives None, the same as no journal; only Problem() tells the two
// apart. A file that exists but cannot be read comes back as Damaged, not just one with wrong
// contents.
JournalRead WriteJournal::Find(const ControllerIdentity& controller) const {
  JournalRead read;
  problem_.clear();
  const OwnFolder* folder = OpenFolder();
  if (folder == nullptr) return read;
  const std::string name = ControllerFileStem(controller) + ".journal";
  std::vector<std::uint8_t> bytes;
  const FileOutcome outcome = folder->Read(name, kLargeSize, bytes);
  if (outcome == FileOutcome::Missing) return read;
  NoteOutcome(name, outcome);
  const auto entry = outcome == FileOutcome::Done ? ParseJournal(bytes) : std::nullopt;
  if (!entry) {
    // Still empty only when the file was read and ParseJournal refused it; otherwise the reason
    // from NoteOutcome is kept.
    if (problem_.empty()) problem_ = "it is not a journal of this program, left as it is";
    read.lookup = JournalLookup::Damaged;
    return read;
  }
  read.lookup = JournalLookup::Found;
  read.entry = *entry;
  return read;
}

// A file already missing counts as success, and so does a journal that is switched off, since it
// has nothing to remove.
bool WriteJournal::Drop(const ControllerIdentity& controller) const {
  if (!Enabled()) return true;
  problem_.clear();
  const OwnFolder* folder = OpenFolder();
  if (folder == nullptr) return false;
  const std::string name = ControllerFileStem(controller) + ".journal";
  const FileOutcome outcome = folder->Remove(name);
  NoteOutcome(name, outcome);
  return outcome == FileOutcome::Done || outcome == FileOutcome::Missing;
}

// Shares the journal's stem but not its extension, so storing the last read record leaves a
// pending journal in place.
bool WriteJournal::KeepLastRead(const ControllerIdentity& controller, const ConfigurationRecord& record) const {
  if (!Enabled()) return false;
  const ProfileBytes profile = BuildProfile(record);
  return Put(ControllerFileStem(controller) + ".profile", profile);
}

}  // namespace torq
