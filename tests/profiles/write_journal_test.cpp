// The write journal's file: what it keeps comes back whole, anything else is refused, and
// a controller's serial number can never lead its files out of the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "combos/combo_block.h"
#include "profiles/write_journal.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

// Exercises the write journal at three levels: the byte format in memory, the choice of what goes
// into an entry, and the files in a folder. Most tests start from SampleEntry, which gives equal
// content on each call, so a test can build a second one to compare with instead of keeping the
// first. The format tests serialize an entry, sometimes damage the bytes, and parse them again.
// The folder tests go through Keep, Find and Drop on a temporary directory, where the controller's
// identity selects the file.
WriteJournalEntry SampleEntry(bool withPicture) {
  WriteJournalEntry entry;
  entry.record = DefaultRecord();
  entry.record.slotMode[1] = 0x13;
  entry.slots = {false, true, false, true};
  entry.fullUpdate = true;
  entry.comboIds = {257, 258, 0xFFFE};
  if (withPicture) {
    entry.customImage.emplace(CUSTOM_IMAGE_SIZE);
    // The cast keeps the low byte, so the pattern climbs by 7 and wraps: index 36 gives 252 and
    // index 37 gives 259 - 256 = 3. Neighbouring bytes differ, so a picture shifted by one byte
    // does not compare equal.
    for (std::size_t i = 0; i < CUSTOM_IMAGE_SIZE; ++i) (*entry.customImage)[i] = static_cast<std::uint8_t>(i * 7);
  }
  return entry;
}

// Records are compared over their raw bytes, the pictures as optionals: two absent ones are equal,
// an absent and a present one are not. EXPECT rather than ASSERT lets one run report each field
// that differs.
void ExpectSame(const WriteJournalEntry& a, const WriteJournalEntry& b) {
  EXPECT_TRUE(std::ranges::equal(a.record.Bytes(), b.record.Bytes()));
  EXPECT_EQ(a.slots, b.slots);
  EXPECT_EQ(a.fullUpdate, b.fullUpdate);
  EXPECT_EQ(a.comboIds, b.comboIds);
  EXPECT_EQ(a.customImage, b.customImage);
}

class JournalRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(JournalRoundTrip, ComesBackWhole) {
  const WriteJournalEntry entry = SampleEntry(GetParam());
  const std::optional<WriteJournalEntry> parsed = ParseJournal(SerializeJournal(entry));
  // Stops the test here, because the next line dereferences the optional.
  ASSERT_TRUE(parsed.has_value());
  ExpectSame(*parsed, entry);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutPicture, JournalRoundTrip, ::testing::Bool());

// The picture goes into the entry only with a full update that draws a Custom Image slot
// again, and only when the player's picture is held: the buffer alone means nothing.
struct PictureCase {
  bool fullUpdate;
  bool slotMarked;
  bool held;
  bool kept;
};

class JournalPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(JournalPicture, KeptOnlyWhenUploaded) {
  const PictureCase c = GetParam();
  LiveConfiguration live;
  live.record = DefaultRecord();
  // Without a Custom Image feature in the marked slot no row could expect a picture, so slot index
  // 2 gets one whatever the row says.
  live.record.slots[2].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + FEATURE_CUSTOM_IMAGE);
  live.slotDirty[2] = c.slotMarked;
  const ComboState combos;
  const std::vector<std::uint8_t> pixels(CUSTOM_IMAGE_SIZE, 0x5A);
  const WriteJournalEntry entry = JournalEntryFor(live, combos, HeldPicture{pixels, c.held}, c.fullUpdate);
  EXPECT_EQ(entry.customImage.has_value(), c.kept);
  if (c.kept) {
    EXPECT_EQ(*entry.customImage, pixels);
  }
}

// The first row meets all three conditions and each other row clears just one of them, so a
// condition that is no longer checked fails its own row.
INSTANTIATE_TEST_SUITE_P(Cases, JournalPicture,
                         ::testing::Values(PictureCase{true, true, true, true}, PictureCase{true, true, false, false},
                                           PictureCase{true, false, true, false},
                                           PictureCase{false, true, true, false}));

// One way to spoil a valid journal in place. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct Damage {
  const char* name;
  void (*apply)(std::vector<std::uint8_t>& bytes);
};

class DamagedJournal : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedJournal, IsRefused) {
  // The picture is included so that there is one to cut off.
  std::vector<std::uint8_t> bytes = SerializeJournal(SampleEntry(true));
  GetParam().apply(bytes);
  EXPECT_FALSE(ParseJournal(bytes).has_value());
}

// The changed record byte and the other magic keep the length as it was, so a length check alone
// would not refuse them. The empty row makes the parser cope with having no first byte to look at.
INSTANTIATE_TEST_SUITE_P(
    EachDamage, DamagedJournal,
    ::testing::Values(Damage{"Cut", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 1); }},
                      Damage{"PictureCutOff", [](std::vector<std::uint8_t>& b) { b.resize(8 + 72 + 1548 + 4); }},
                      Damage{"RecordByteChanged", [](std::vector<std::uint8_t>& b) { b[100] ^= 1; }},
                      Damage{"OtherMagic", [](std::vector<std::uint8_t>& b) { b[0] = 'X'; }},
                      Damage{"Empty", [](std::vector<std::uint8_t>& b) { b.clear(); }}),
    [](const ::testing::TestParamInfo<Damage>& row) { return row.param.name; });

struct StemCase {
  const char* serial;
  const char* stem;
};

class FileStem : public ::testing::TestWithParam<StemCase> {};

// The ids become four lower-case hex digits each, and a serial follows after a hyphen; an empty
// serial adds no hyphen. Other characters turn into a percent sign and their two-digit hex code: a
// dot is %2E, a slash %2F, a space %20, a newline %0A.
TEST_P(FileStem, KeepsToSafeCharacters) {
  EXPECT_EQ(ControllerFileStem({0x1C1A, 0x0272, GetParam().serial}), GetParam().stem);
}

INSTANTIATE_TEST_SUITE_P(Serials, FileStem,
                         ::testing::Values(StemCase{"", "1c1a-0272"}, StemCase{"AB12cd", "1c1a-0272-AB12cd"},
                                           StemCase{"../../x", "1c1a-0272-%2E%2E%2F%2E%2E%2Fx"},
                                           StemCase{"a b\n", "1c1a-0272-a%20b%0A"}));

TEST(FileStem, LongSerialIsCut) {
  // Of 200 characters 64 remain, which makes the stem 10 + 64 = 74 characters long.
  EXPECT_EQ(ControllerFileStem({0x1C1A, 0x0272, std::string(200, 'z')}), "1c1a-0272-" + std::string(64, 'z'));
}

class JournalFolder : public ::testing::Test {
 protected:
  // Must stay above the journal, whose initializer asks it for a path.
  testing::TempDir dir{"torq-journal"};
  WriteJournal journal{dir.File("state")};
  ControllerIdentity controller{0x1C1A, 0x0272, "S1"};
};

TEST_F(JournalFolder, KeepFindDrop) {
  // Nothing kept yet is an ordinary answer, None, and not Damaged.
  EXPECT_EQ(journal.Find(controller).lookup, JournalLookup::None);
  ASSERT_TRUE(journal.Keep(controller, SampleEntry(false)));
  // Another controller of the same model has its own journal.
  EXPECT_EQ(journal.Find({0x1C1A, 0x0272, "S2"}).lookup, JournalLookup::None);
  const JournalRead read = journal.Find(controller);
  ASSERT_EQ(read.lookup, JournalLookup::Found);
  ExpectSame(read.entry, SampleEntry(false));
  EXPECT_TRUE(journal.Drop(controller));
  EXPECT_EQ(journal.Find(controller).lookup, JournalLookup::None);
  // The mask drops the set-id and sticky bits. What is left must be exactly 0700, so one group or
  // other bit fails the test.
  EXPECT_EQ(std::filesystem::status(dir.File("state")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// A file in the journal's place that is not one is reported and left for the player; a
// named pipe is not waited on.
TEST_F(JournalFolder, ForeignFileIsDamagedAndLeftAlone) {
  ASSERT_TRUE(journal.Keep(controller, SampleEntry(false)));
  const std::string path = journal.JournalPath(controller);
  ASSERT_TRUE(testing::WriteBytes(path, std::vector<std::uint8_t>(100, 1)));
  EXPECT_EQ(journal.Find(controller).lookup, JournalLookup::Damaged);
  EXPECT_TRUE(std::filesystem::exists(path));

  // mkfifo fails when the path is already taken.
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // No writer ever opens this pipe, so a plain blocking open for reading would hang the test here.
  EXPECT_EQ(journal.Find(controller).lookup, JournalLookup::Damaged);
}

// A journal built without a folder is switched off: Keep reports false, and Find answers None as
// it does for a controller with nothing kept.
TEST(WriteJournalOff, KeepsNothing) {
  const WriteJournal off;
  EXPECT_FALSE(off.Keep({0x1C1A, 0x0272, ""}, SampleEntry(false)));
  EXPECT_EQ(off.Find({0x1C1A, 0x0272, ""}).lookup, JournalLookup::None);
}

}  // namespace
}  // namespace torq
