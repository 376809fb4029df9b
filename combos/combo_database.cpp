/*
 * Turns the stored combo bytes into two flat arrays, games and sequences, whose texts and bodies
 * are pointers into those bytes rather than copies. Loading drops the old index, walks the records
 * once through a Cursor that refuses to step past the end, and links games and sequences to each
 * other only after both arrays have stopped growing. A record that does not fit empties the index
 * again, so a caller gets a full index or none.
 */
#include "combos/combo_database.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace torq {
namespace {

constexpr std::size_t TAG_SIZE = 4;
// The smallest possible records, used to keep a damaged count from reserving memory the
// bytes could never fill.
constexpr std::size_t MIN_GAME_RECORD = TAG_SIZE + 1 + 1 + TAG_SIZE + 4;
// Id, two empty texts of one zero byte each, and a length: 4 + 1 + 1 + 4 = 10 bytes. With 100
// bytes left, a count of a million reserves room for just 10 sequences.
constexpr std::size_t MIN_SEQUENCE_RECORD = 4 + 1 + 1 + 4;

// Reads forward through the stored bytes; every read checks that the bytes are there.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : data(bytes) {}

  [[nodiscard]] std::size_t Position() const { return position; }
  // The position cannot exceed the size, because Skip, U32 and Text check before they move it, so
  // this unsigned subtraction does not wrap.
  [[nodiscard]] std::size_t Remaining() const { return data.size() - position; }

  [[nodiscard]] bool Skip(std::size_t count) {
    if (Remaining() < count) return false;
    position += count;
    return true;
  }

  [[nodiscard]] std::optional<std::uint32_t> U32() {
    if (Remaining() < 4) return std::nullopt;
    const std::uint8_t* p = data.data() + position;
    position += 4;
    // Put together byte by byte, so neither alignment nor the host's byte order matters: 10 27 00
    // 00 gives 0x2710, which is 10000.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }

  // A zero-terminated text starting here; the cursor moves past its zero byte.
  [[nodiscard]] const char* Text() {
    const std::uint8_t* start = data.data() + position;
    const void* end = std::memchr(start, 0, Remaining());
    // Null means that no zero byte is left, and the cursor stays put. An empty text is different:
    // it gives a valid pointer to its own zero byte.
    if (end == nullptr) return nullptr;
    position += static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - start) + 1;
    return reinterpret_cast<const char*>(start);
  }

  [[nodiscard]] const std::uint8_t* Here() const { return data.data() + position; }

 private:
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
};

struct GameSpan {
  std::size_t first = 0;
  std::size_t count = 0;
};

}  // namespace

ComboDatabaseResult ComboDatabase::LoadComboDatabase(std::span<const std::uint8_t> stored) {
  FreeComboDatabase();
  if (stored.empty() || stored[0] == 0) return {ComboDatabaseStatus::Empty, 0};

  Cursor cursor(stored);
  const auto cutShort = [this](std::size_t at) {
    FreeComboDatabase();
    return ComboDatabaseResult{ComboDatabaseStatus::CutShort, at};
  };
  if (!cursor.Skip(TAG_SIZE)) return cutShort(0);
  const auto gameCount = cursor.U32();
  if (!gameCount) return cutShort(0);
  games.reserve(std::min<std::size_t>(*gameCount, cursor.Remaining() / MIN_GAME_RECORD));

  // Sequences go into one array that may grow during the pass, so the games' pointers into
  // it are set once it is complete.
  std::vector<GameSpan> spans;
  spans.reserve(games.capacity());
  for (std::uint32_t g = 0; g < *gameCount; ++g) {
    const std::size_t gameStart = cursor.Position();
    ComboGame game;
    if (!cursor.Skip(TAG_SIZE)) return cutShort(gameStart);
    game.title = cursor.Text();
    // The note is read only once a title was found, so a null note stands for either failure and
    // one test covers both.
    game.note = game.title != nullptr ? cursor.Text() : nullptr;
    if (game.note == nullptr || !cursor.Skip(TAG_SIZE)) return cutShort(gameStart);
    const auto count = cursor.U32();
    if (!count) return cutShort(gameStart);
    GameSpan span{sequences.size(), 0};
    if (*count > 0) {
      sequences.reserve(sequences.size() + std::min<std::size_t>(*count, cursor.Remaining() / MIN_SEQUENCE_RECORD));
    }
    for (std::uint32_t s = 0; s < *count; ++s) {
      const std::size_t sequenceStart = cursor.Position();
      ComboSequence sequence;
      const auto id = cursor.U32();
      if (!id) return cutShort(sequenceStart);
      sequence.id = *id;
      sequence.name = cursor.Text();
      sequence.note = sequence.name != nullptr ? cursor.Text() : nullptr;
      if (sequence.note == nullptr) return cutShort(sequenceStart);
      const auto length = cursor.U32();
      if (!length) return cutShort(sequenceStart);
      sequence.length = *length;
      // Taken before the skip proves that the body fits. A length of 0 passes too, and the pointer
      // may then lie just past the stored bytes, so read it only together with the length.
      sequence.body = cursor.Here();
      if (!cursor.Skip(*length)) return cutShort(sequenceStart);
      sequences.push_back(sequence);
      ++span.count;
    }
    if (span.count > static_cast<std::size_t>(INT32_MAX)) return cutShort(gameStart);
    game.sequenceCount = static_cast<std::int32_t>(span.count);
    games.push_back(game);
    spans.push_back(span);
  }

  for (std::size_t g = 0; g < games.size(); ++g) {
    if (spans[g].count == 0) continue;
    // With spans {0, 2} and {2, 3}, the second game points at sequences[2], and sequences 2 to 4
    // point back to it. A game without sequences keeps its null pointer.
    games[g].sequences = sequences.data() + spans[g].first;
    for (std::size_t s = spans[g].first; s < spans[g].first + spans[g].count; ++s) sequences[s].game = &games[g];
  }
  return {ComboDatabaseStatus::Loaded, 0};
}

void ComboDatabase::FreeComboDatabase() {
  games.clear();
  // Clearing alone would keep the capacity; this asks for the memory to be given back as well.
  games.shrink_to_fit();
  sequences.clear();
  sequences.shrink_to_fit();
}

std::span<const ComboSequence> ComboDatabase::SequencesOf(const ComboGame& game) {
  if (game.sequences == nullptr) return {};
  return {game.sequences, static_cast<std::size_t>(game.sequenceCount)};
}

}  // namespace torq
