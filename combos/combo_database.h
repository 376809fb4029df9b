// The built-in combo database: games, each with a title, a note and its sequences. Loading
// makes one forward pass over the stored bytes and builds an index that points into them, so
// the bytes must stay in memory, unchanged, for as long as the index is used.
//
// Stored layout (little-endian u32 integers, zero-terminated texts):
//   "BTMB", game count, then per game: "GAME", title, note, "DATA", sequence count, then per
//   sequence: id, name, note, body length, body.
// A database whose first byte is zero is empty. The tags are stepped over, not compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace torq {

struct ComboGame;

struct ComboSequence {
  std::uint32_t id = 0;
  std::uint32_t length = 0;  // body length in bytes
  const char* name = nullptr;
  const char* note = nullptr;  // never null; empty when the sequence has no note
  const std::uint8_t* body = nullptr;
  const ComboGame* game = nullptr;
};

struct ComboGame {
  const char* title = nullptr;
  const char* note = nullptr;
  std::int32_t sequenceCount = 0;
  const ComboSequence* sequences = nullptr;  // null when sequenceCount is 0
};

enum class ComboDatabaseStatus {
  Loaded,    // the index covers every game
  Empty,     // the first byte is zero (or there are no bytes): no games, not an error
  CutShort,  // the bytes end inside a record: the index is left empty
};

struct ComboDatabaseResult {
  ComboDatabaseStatus status = ComboDatabaseStatus::Empty;
  // Where the record that did not fit begins (CutShort only).
  std::size_t offset = 0;
};

class ComboDatabase {
 public:
  ComboDatabase() = default;
  ComboDatabase(const ComboDatabase&) = delete;
  ComboDatabase& operator=(const ComboDatabase&) = delete;
  // Moving keeps every pointer valid: the arrays move with their storage.
  ComboDatabase(ComboDatabase&&) noexcept = default;
  ComboDatabase& operator=(ComboDatabase&&) noexcept = default;

  // Replaces the index with one over `stored`. The database is trusted data, but a file cut
  // short still stops the pass cleanly instead of reading past its end.
  [[nodiscard]] ComboDatabaseResult LoadComboDatabase(std::span<const std::uint8_t> stored);
  // Drops the index; the stored bytes are not the database's to free.
  void FreeComboDatabase();

  [[nodiscard]] std::int32_t GameCount() const { return static_cast<std::int32_t>(games.size()); }
  [[nodiscard]] std::span<const ComboGame> Games() const { return games; }
  [[nodiscard]] static std::span<const ComboSequence> SequencesOf(const ComboGame& game);

 private:
  std::vector<ComboGame> games;
  std::vector<ComboSequence> sequences;  // all games' sequences, in stored order
};

}  // namespace torq
