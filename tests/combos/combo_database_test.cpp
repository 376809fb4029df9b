/*
 * Checks how a combo database held as bytes becomes an index of games and sequences, and what
 * becomes of that index when the bytes are empty, cut short, loaded again or moved.
 * DatabaseBuilder makes the small databases and takes its counts as stated, so a test can claim
 * more than it stores; the last test reads the embedded database instead. The index points into
 * the bytes it was loaded from, so those bytes have to stay alive while games or sequences are
 * read.
 */
#include "combos/combo_database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "tests/support/combo_database_builder.h"

namespace torq {
namespace {

using testing::DatabaseBuilder;

// A body is a little-endian step count, a 16-bit mask, then the steps. Here 3 steps under mask
// 0xF7FF take 3 bytes each, a duration and a 16-bit word, so the whole is 6 + 3 * 3 = 15 bytes.
const std::vector<std::uint8_t> BODY_A = {3, 0, 0, 0, 0xFF, 0xF7, 2, 1, 0, 2, 2, 0, 4, 0x00, 0x40};
const std::vector<std::uint8_t> BODY_B = {1, 0, 0, 0, 0x00, 0x40, 5, 0x00, 0x40};

// Two games around an empty one; the middle game's records end right where the next begins.
std::vector<std::uint8_t> ThreeGames() {
  return DatabaseBuilder(3)
      .Game("First", "Note one", 2)
      .Sequence(0x0101, "Alpha", "Does alpha", BODY_A)
      .Sequence(0x0102, "Beta", "", BODY_B)
      .Game("Empty", "Nothing yet", 0)
      .Game("Third", "", 1)
      .Sequence(0x0301, "Gamma", "Last one", BODY_A)
      .Bytes();
}

TEST(ComboDatabase, IndexPointsIntoTheStoredBytes) {
  const auto stored = ThreeGames();
  ComboDatabase database;
  const auto result = database.LoadComboDatabase(stored);
  ASSERT_EQ(result.status, ComboDatabaseStatus::Loaded);
  ASSERT_EQ(database.GameCount(), 3);

  const auto games = database.Games();
  EXPECT_STREQ(games[0].title, "First");
  EXPECT_STREQ(games[0].note, "Note one");
  ASSERT_EQ(games[0].sequenceCount, 2);
  const auto first = ComboDatabase::SequencesOf(games[0]);
  EXPECT_EQ(first[0].id, 0x0101u);
  EXPECT_STREQ(first[0].name, "Alpha");
  EXPECT_EQ(first[0].length, BODY_A.size());
  EXPECT_EQ(std::vector<std::uint8_t>(first[0].body, first[0].body + first[0].length), BODY_A);
  // The back pointer has to be the address of the entry in the database's own array, not of a
  // copy.
  EXPECT_EQ(first[1].game, &games[0]);
  // An empty note is an empty text, not a missing one.
  ASSERT_NE(first[1].note, nullptr);
  EXPECT_STREQ(first[1].note, "");
  EXPECT_EQ(std::vector<std::uint8_t>(first[1].body, first[1].body + first[1].length), BODY_B);

  EXPECT_STREQ(games[1].title, "Empty");
  EXPECT_EQ(games[1].sequenceCount, 0);
  // A game with no sequences gets a null pointer, so sequenceCount has to be looked at before
  // sequences is dereferenced.
  EXPECT_EQ(games[1].sequences, nullptr);

  EXPECT_STREQ(games[2].title, "Third");
  EXPECT_STREQ(games[2].note, "");
  ASSERT_EQ(games[2].sequenceCount, 1);
  EXPECT_EQ(games[2].sequences[0].id, 0x0301u);
  EXPECT_EQ(games[2].sequences[0].game, &games[2]);

  // No copy: every text and body lies inside the stored bytes.
  const auto inside = [&](const void* p) {
    const auto* byte = static_cast<const std::uint8_t*>(p);
    return byte >= stored.data() && byte < stored.data() + stored.size();
  };
  EXPECT_TRUE(inside(games[0].title));
  EXPECT_TRUE(inside(games[2].sequences[0].body));
  EXPECT_TRUE(inside(first[1].note));
}

TEST(ComboDatabase, FirstByteZeroIsEmptyWhateverFollows) {
  auto stored = ThreeGames();
  stored[0] = 0;
  ComboDatabase database;
  EXPECT_EQ(database.LoadComboDatabase(stored).status, ComboDatabaseStatus::Empty);
  EXPECT_EQ(database.GameCount(), 0);
  // No bytes at all count as Empty too, which is why the cut test below starts at size 1.
  EXPECT_EQ(database.LoadComboDatabase({}).status, ComboDatabaseStatus::Empty);
}

TEST(ComboDatabase, MagicIsNotCompared) {
  auto stored = ThreeGames();
  stored[1] = 'X';
  ComboDatabase database;
  EXPECT_EQ(database.LoadComboDatabase(stored).status, ComboDatabaseStatus::Loaded);
  EXPECT_EQ(database.GameCount(), 3);
}

// Every cut inside the data stops the pass cleanly and leaves no partial index behind.
TEST(ComboDatabase, EveryCutShortDatabaseIsRefused) {
  const auto stored = ThreeGames();
  ComboDatabase database;
  for (std::size_t size = 1; size < stored.size(); ++size) {
    const std::vector<std::uint8_t> cut(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(size));
    const auto result = database.LoadComboDatabase(cut);
    ASSERT_EQ(result.status, ComboDatabaseStatus::CutShort) << "cut at " << size;
    EXPECT_LE(result.offset, size);
    EXPECT_EQ(database.GameCount(), 0);
  }
}

TEST(ComboDatabase, HugeCountsInShortDataAreCutShort) {
  ComboDatabase database;
  // The counts claim far more than follows: first 4,294,967,295 games with one present, then
  // 2,147,483,647 sequences with none. Both loads have to end by running out of data.
  EXPECT_EQ(database.LoadComboDatabase(DatabaseBuilder(0xFFFFFFFF).Game("A", "", 0).Bytes()).status,
            ComboDatabaseStatus::CutShort);
  EXPECT_EQ(database.LoadComboDatabase(DatabaseBuilder(1).Game("A", "", 0x7FFFFFFF).Bytes()).status,
            ComboDatabaseStatus::CutShort);
  const auto longBody = DatabaseBuilder(1).Game("A", "", 1).Sequence(1, "S", "", BODY_B).Bytes();
  auto lying = longBody;
  // The body is the last thing stored and its 4-byte length sits right before it, so this index is
  // the low byte of that length: 9 becomes 255.
  lying[lying.size() - BODY_B.size() - 4] = 0xFF;  // body length 255 with 9 bytes left
  const auto result = database.LoadComboDatabase(lying);
  EXPECT_EQ(result.status, ComboDatabaseStatus::CutShort);
  EXPECT_EQ(database.GameCount(), 0);
}

TEST(ComboDatabase, ReloadAndFreeReplaceTheIndex) {
  const auto stored = ThreeGames();
  ComboDatabase database;
  ASSERT_EQ(database.LoadComboDatabase(stored).status, ComboDatabaseStatus::Loaded);
  ASSERT_EQ(database.LoadComboDatabase(stored).status, ComboDatabaseStatus::Loaded);
  EXPECT_EQ(database.GameCount(), 3);
  ComboDatabase moved = std::move(database);
  // Sequences point back at their game, so after a move those pointers have to aim at the games
  // the new object holds.
  EXPECT_EQ(moved.Games()[2].sequences[0].game, &moved.Games()[2]);
  moved.FreeComboDatabase();
  EXPECT_EQ(moved.GameCount(), 0);
}

// The database the program carries, read with the body rules the controller relies on.
TEST(ComboDatabase, BuiltInDatabaseIsWellFormed) {
  const auto stored = assets::Find("comboDatabase.bin");
  ASSERT_FALSE(stored.empty());
  ComboDatabase database;
  ASSERT_EQ(database.LoadComboDatabase(stored).status, ComboDatabaseStatus::Loaded);
  EXPECT_GE(database.GameCount(), 16);

  std::set<std::uint32_t> ids;
  int sequenceCount = 0;
  for (const ComboGame& game : database.Games()) {
    SCOPED_TRACE(game.title);
    EXPECT_GT(std::string(game.title).size(), 0u);
    EXPECT_LE(std::string(game.title).size(), 38u);
    EXPECT_LE(std::string(game.note).size(), 162u);
    EXPECT_GT(std::string(game.note).size(), 0u);
    for (const ComboSequence& sequence : ComboDatabase::SequencesOf(game)) {
      SCOPED_TRACE(sequence.name);
      ++sequenceCount;
      EXPECT_TRUE(ids.insert(sequence.id).second) << "id repeated";
      // Ids 0 and 0xFFFF mark unused directory entries when a combo block is read back, so a
      // sequence with either id would be lost there.
      EXPECT_NE(sequence.id, 0u);
      EXPECT_LT(sequence.id, 0xFFFFu);
      EXPECT_LE(std::string(sequence.name).size(), 49u);
      EXPECT_GT(std::string(sequence.note).size(), 0u);
      EXPECT_LE(std::string(sequence.note).size(), 262u);
      // 15 bytes is 3 narrow steps; 954 is 316 narrow steps or 158 wide ones.
      ASSERT_GE(sequence.length, 15u);
      ASSERT_LE(sequence.length, 954u);
      const std::uint8_t* body = sequence.body;
      // The top byte is widened first because shifting a promoted int left by 24 could run into
      // its sign bit.
      const std::uint32_t steps = body[0] | body[1] << 8 | body[2] << 16 | static_cast<std::uint32_t>(body[3]) << 24;
      const std::uint16_t mask = static_cast<std::uint16_t>(body[4] | body[5] << 8);
      // A mask of 0xFFFF selects 6-byte steps, any other mask 3-byte steps.
      const std::uint32_t stepSize = mask == 0xFFFF ? 6 : 3;
      if (mask != 0xFFFF) {
        EXPECT_EQ(mask & 0x0800, 0) << "bit 11 in a narrow mask";
      }
      // The loop below trusts the step count, so a mismatch has to end the test here or it could
      // read beyond the body.
      ASSERT_EQ(sequence.length, 6 + stepSize * steps);
      for (std::uint32_t s = 0; s < steps; ++s) {
        const std::uint8_t* step = body + 6 + s * stepSize;
        EXPECT_NE(step[0], 0) << "step " << s << " has no duration";
        const std::uint16_t word = static_cast<std::uint16_t>(step[1] | step[2] << 8);
        EXPECT_EQ(word & ~mask, 0) << "step " << s << " outside the mask";
        if (stepSize == 6) {
          EXPECT_EQ(step[5], 0) << "reserved byte";
        }
      }
    }
  }
  EXPECT_GE(sequenceCount, 200);
  EXPECT_LE(database.GameCount() + sequenceCount, 500);
}

}  // namespace
}  // namespace torq
