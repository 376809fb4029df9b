// The write journal: what a write to the controller is about to put there, kept on disk
// until the write has gone through.
//
// The controller holds one copy of its record. A write cut off between the record's erase
// and its last chunk (a lost answer, a stall, an unplug) leaves that copy erased or half
// written, and a cut in the slot pictures leaves them blank. The journal is written
// (atomically) before any byte goes out and removed once the write has completed, so a
// journal still there at the next connect means the controller may not hold what the
// player set up; the program then offers to put it back. Beside it the last valid record
// read from each controller is kept as a ".profile" the player can load.
//
// Files live in one folder, named after the controller: its vendor and product id, and its
// serial number when it reports one. An empty folder keeps nothing (tests, and a user
// without a home).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "formats/flash_map.h"
#include "platform/files/own_folder.h"

namespace torq {

// Which controller a journal belongs to.
struct ControllerIdentity {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::string serialNumber;  // empty when the controller reports none
};

// The file name stem for a controller: "1c1a-0272", or "1c1a-0272-" and the serial number
// with every character outside [A-Za-z0-9] written as "%XX" (so a serial can never name
// another folder or a hidden file). Serials longer than 64 characters are cut there.
[[nodiscard]] std::string ControllerFileStem(const ControllerIdentity& controller);

// What one write is to put into the controller.
struct WriteJournalEntry {
  ConfigurationRecord record{};
  std::array<bool, SLOT_COUNT> slots{};  // slots whose pictures are written
  bool fullUpdate = false;               // pictures, combos and custom picture as marked
  std::vector<std::uint32_t> comboIds;   // the active combo list, in order (at most 18)
  // The custom picture, when the write uploads it.
  std::optional<std::vector<std::uint8_t>> customImage;
};

// The custom picture buffer and whether it holds a picture of the player's (one confirmed in
// this run or put back from a journal). A buffer that holds none is never uploaded.
struct HeldPicture {
  std::span<const std::uint8_t> pixels;
  bool held = false;
};

// What a coming write puts into the controller: the live record and combo list, and for a
// full update the slots it draws again and the custom picture when one of them shows it and
// the player's picture is held.
[[nodiscard]] WriteJournalEntry JournalEntryFor(const LiveConfiguration& live, const ComboState& combos,
                                                HeldPicture customImage, bool fullUpdate);

// The journal's file bytes, and back. Parse refuses anything that is not exactly a journal
// this program wrote (size, magic, version and checksum).
[[nodiscard]] std::vector<std::uint8_t> SerializeJournal(const WriteJournalEntry& entry);
[[nodiscard]] std::optional<WriteJournalEntry> ParseJournal(std::span<const std::uint8_t> bytes);

enum class JournalLookup {
  None,     // no journal for this controller
  Found,    // a journal, read whole
  Damaged,  // something is there that is not a journal (a file, a link, a folder): left as it is
};

struct JournalRead {
  JournalLookup lookup = JournalLookup::None;
  WriteJournalEntry entry;
};

// The files live in one folder of the program's own (platform/files/own_folder.h): opened
// once, made private when it is the player's, and never followed through a link, neither in
// its own place nor in a file's; what is not a regular file is left as it is.
class WriteJournal {
 public:
  explicit WriteJournal(std::string folder = {}) : folder_(std::move(folder)) {}

  // The folder files go to; created (mode 0700) when first used. Empty: keep nothing.
  void SetFolder(std::string folder) {
    folder_ = std::move(folder);
    opened_ = OwnFolder();
  }
  [[nodiscard]] const std::string& Folder() const { return folder_; }
  [[nodiscard]] bool Enabled() const { return !folder_.empty(); }

  [[nodiscard]] std::string JournalPath(const ControllerIdentity& controller) const;
  [[nodiscard]] std::string LastReadPath(const ControllerIdentity& controller) const;

  // Replaces the controller's journal whole or not at all. False when it could not be kept
  // (or the journal is off); Problem() then says why.
  [[nodiscard]] bool Keep(const ControllerIdentity& controller, const WriteJournalEntry& entry) const;
  // The controller's journal, if any. Never blocks on a file that is not a plain file, and
  // never reads through a link.
  [[nodiscard]] JournalRead Find(const ControllerIdentity& controller) const;
  // Removes the controller's journal; true when none is left. Something there that is not a
  // regular file stays (false; Problem() says what it is).
  bool Drop(const ControllerIdentity& controller) const;
  // Keeps record as the controller's last read set-up (a ".profile").
  [[nodiscard]] bool KeepLastRead(const ControllerIdentity& controller, const ConfigurationRecord& record) const;

  // Why the last call that failed (or left something alone) did so; empty when it did not.
  [[nodiscard]] const std::string& Problem() const { return problem_; }

 private:
  // The open folder, opened (and made) on first use; nullptr when it cannot be.
  [[nodiscard]] const OwnFolder* OpenFolder() const;
  [[nodiscard]] bool Put(const std::string& name, std::span<const std::uint8_t> bytes) const;
  void NoteOutcome(const std::string& name, FileOutcome outcome) const;

  std::string folder_;
  mutable OwnFolder opened_;
  mutable std::string problem_;
};

}  // namespace torq
