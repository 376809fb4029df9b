// The combo block: the 8192-byte area of controller memory that holds the bodies of the
// active combo sequences behind an 18-entry directory, its live copy in memory, and the
// list of active sequences (ActiveCombos) the block is built from and read back into.
#pragma once

#include <array>
#include <cstdint>

#include "formats/flash_map.h"

namespace torq {

constexpr int MAX_ACTIVE_COMBOS = 18;
constexpr std::size_t COMBO_DIRECTORY_SIZE = MAX_ACTIVE_COMBOS * 8;                   // 144
constexpr std::size_t COMBO_DATA_CAPACITY = COMBO_BLOCK_SIZE - COMBO_DIRECTORY_SIZE;  // 8048

// One directory entry, as stored: u32 address, u16 length, u16 id, little-endian.
struct ComboDirectoryEntry {
  std::uint32_t address = 0;
  std::uint16_t length = 0;
  std::uint16_t id = 0;
};

// The sequences that are (or are to be) in the combo block, in list order. Reading the
// block back fills only the ids; the editor fills the rest when it is confirmed.
struct ActiveCombos {
  std::array<std::uint32_t, MAX_ACTIVE_COMBOS> ids{};
  std::array<std::uint32_t, MAX_ACTIVE_COMBOS> lengths{};
  std::array<const std::uint8_t*, MAX_ACTIVE_COMBOS> bodies{};
  std::array<const char*, MAX_ACTIVE_COMBOS> names{};
  std::array<const char*, MAX_ACTIVE_COMBOS> gameTitles{};
  std::int32_t count = 0;
};

struct ComboState {
  std::array<std::uint8_t, COMBO_BLOCK_SIZE> block{};  // live copy of the controller's block
  ActiveCombos active;
  // The Combo Sequences editor's counters of checked sequences and their bytes.
  std::int32_t checkedCount = 0;
  std::int32_t checkedBytes = 0;
};

[[nodiscard]] ComboDirectoryEntry ReadDirectoryEntry(const std::array<std::uint8_t, COMBO_BLOCK_SIZE>& block,
                                                     int index);
void WriteDirectoryEntry(std::array<std::uint8_t, COMBO_BLOCK_SIZE>& block, int index,
                         const ComboDirectoryEntry& entry);

// Empties the active list (all five arrays) and fills ids and count from the live block's
// directory: entries whose id is neither 0 nor 0xFFFF, in directory order.
void RestoreActiveCombos(ComboState& combos);

// Fills the live block's directory and body area from the active list, bodies packed in
// list order after the directory; unused directory entries are zero. Entries without a
// body (ids read back but not yet resolved) are skipped here; the caller resolves them first.
void BuildComboBlock(ComboState& combos);

// Empties the active list (all five arrays, count 0).
void ClearActiveCombos(ComboState& combos);

}  // namespace torq
