// Feeds arbitrary bytes to the combo database reader: it must neither crash nor read outside
// the bytes, and every text and body of an index it builds must lie inside them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "combos/combo_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torq::ComboDatabase database;
  const auto result = database.LoadComboDatabase(std::span<const std::uint8_t>(data, size));
  if (result.status != torq::ComboDatabaseStatus::Loaded && database.GameCount() != 0) __builtin_trap();
  const std::uint8_t* end = data + size;
  for (const torq::ComboGame& game : database.Games()) {
    if (std::strlen(game.title) + reinterpret_cast<const std::uint8_t*>(game.title) >= end) __builtin_trap();
    for (const torq::ComboSequence& sequence : torq::ComboDatabase::SequencesOf(game)) {
      if (sequence.game != &game) __builtin_trap();
      if (sequence.body + sequence.length > end) __builtin_trap();
    }
  }
  return 0;
}
