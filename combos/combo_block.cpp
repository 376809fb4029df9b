#include "combos/combo_block.h"

#include <cstring>
#include <memory>

#include "device/little_endian.h"

namespace torq {
namespace {
constexpr std::size_t kEntrySize = 8;
}  // namespace

ComboDirectoryEntry ReadDirectoryEntry(const std::array<std::uint8_t, COMBO_BLOCK_SIZE>& block, int index) {
  const std::uint8_t* p = block.data() + static_cast<std::size_t>(index) * kEntrySize;
  return ComboDirectoryEntry{LoadLE32(p), LoadLE16(p + 4), LoadLE16(p + 6)};
}

void WriteDirectoryEntry(std::array<std::uint8_t, COMBO_BLOCK_SIZE>& block, int index,
                         const ComboDirectoryEntry& entry) {
  std::uint8_t* p = block.data() + static_cast<std::size_t>(index) * kEntrySize;
  StoreLE32(p, entry.address);
  StoreLE16(p + 4, entry.length);
  StoreLE16(p + 6, entry.id);
}

void RestoreActiveCombos(ComboState& combos) {
  ActiveCombos& active = combos.active;
  // The list starts empty, not just its ids: lengths, bodies and texts left from an earlier
  // confirm of the editor belong to other sequences, and a write would pair them with the
  // ids read back here. Without them the update leaves the controller's block as it is
  // until the editor resolves the ids again.
  active = ActiveCombos{};
  for (int i = 0; i < MAX_ACTIVE_COMBOS; ++i) {
    const std::uint16_t id = ReadDirectoryEntry(combos.block, i).id;
    if (id != 0 && id != 0xFFFF) active.ids[static_cast<std::size_t>(active.count++)] = id;
  }
}

void BuildComboBlock(ComboState& combos) {
  const ActiveCombos& active = combos.active;
  std::size_t offset = COMBO_DIRECTORY_SIZE;
  int entry = 0;
  for (int i = 0; i < active.count && i < MAX_ACTIVE_COMBOS; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const std::uint32_t length = active.lengths[index] & 0xFFFF;
    // An id without a body cannot be written; a body that does not fit is refused rather
    // than written past the block (the editor keeps the list within the capacity).
    if (active.bodies[index] == nullptr || offset + length > COMBO_BLOCK_SIZE) continue;
    WriteDirectoryEntry(combos.block, entry++,
                        ComboDirectoryEntry{COMBO_BODY_ADDRESS_BASE + static_cast<std::uint32_t>(offset),
                                            static_cast<std::uint16_t>(length),
                                            static_cast<std::uint16_t>(active.ids[index] & 0xFFFF)});
    std::memcpy(combos.block.data() + offset, active.bodies[index], length);
    offset += length;
  }
  for (; entry < MAX_ACTIVE_COMBOS; ++entry) WriteDirectoryEntry(combos.block, entry, ComboDirectoryEntry{});
}

void ClearActiveCombos(ComboState& combos) { combos.active = ActiveCombos{}; }

}  // namespace torq
