// torqctl's set, text profiles, restore's confirmation and previous record, and the
// completions, end to end on a virtual controller.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "formats/flash_map.h"
#include "profiles/profile_file.h"
#include "setup/custom_image_rules.h"
#include "tests/support/independent_profile.h"
#include "tests/support/pattern_picture.h"
#include "tests/tools/torqctl/torqctl_fixture.h"

namespace torq {
namespace {

using namespace torqctl_test;
using nlohmann::json;
using testing::ReadBytes;
using testing::WriteBytes;

// Runs the built torqctl on a virtual controller kept in the test's folder and judges each command
// by its exit code, its output and the bytes it leaves in the flash image. Each command is a
// process of its own, so state passes between them only through files: the flash, the kept
// previous record and the profiles. The order of the runs within a test therefore matters.
// RecordOf cuts the header off a profile, which must be at least that long, and AsRecord lays raw
// bytes into a record so that fields can be checked by name.
std::vector<std::uint8_t> RecordOf(const std::vector<std::uint8_t>& profile) {
  return {profile.begin() + PROFILE_HEADER_SIZE, profile.end()};
}

// The copy has no bounds check, so bytes must not be longer than a record. Shorter input leaves
// the rest zero; the empty vector StoredRecord returns for a flash of the wrong size would give an
// all-zero record, which is why the size is asserted first where it matters.
ConfigurationRecord AsRecord(const std::vector<std::uint8_t>& bytes) {
  ConfigurationRecord record{};
  std::copy(bytes.begin(), bytes.end(), record.Bytes().begin());
  return record;
}

TEST_F(Torqctl, SetWritesTheWindowsBytesInOneWriteAndKeepsWhatItReplaced) {
  // Taken before the first change, as the reference for the record the tool must keep when it
  // writes.
  ASSERT_EQ(RunVirtual("backup before.profile").exitCode, 0);
  const RunResult set = RunVirtual("set 2 feature=rapid-fire mode=f1-toggle colour=5 rate=6 buttons=RT,A");
  ASSERT_EQ(set.exitCode, 0) << set.err;

  const std::vector<std::uint8_t> stored = StoredRecord();
  ASSERT_EQ(stored.size(), CONFIG_RECORD_SIZE);
  const ConfigurationRecord record = AsRecord(stored);
  // Slots count from 1 on the command line and from 0 in the record, so slot 2 is index 1 here.
  EXPECT_EQ(record.slots[1].featureCode, 202);
  EXPECT_EQ(record.slotMode[1], 0x11);  // mode 1, bit 4 set
  EXPECT_EQ(record.IconColour(1), 5);
  const FireRecord& fire = record.rapidFire[1];
  // Rates are shifted in the same way: rate=6 is stored as index 5. The two timings are copied
  // from row 5 of the record's own rate table, and the literal 4 below pins one of them
  // independently of that table.
  EXPECT_EQ(fire.rateIndex, 5);
  EXPECT_EQ(fire.timing1, record.fireRates[5][0]);
  EXPECT_EQ(fire.timing2, record.fireRates[5][1]);
  EXPECT_EQ(fire.timing1, 4);
  EXPECT_EQ(fire.ButtonMask(), 0x1002);
  // The checksum is computed with its own field set to zero, so the check has to clear that field
  // in a copy before it computes the sum again.
  ConfigurationRecord zeroed = record;
  zeroed.SetGenCrc(0);
  EXPECT_EQ(record.GenCrc(), ComputeGenCrc(zeroed.Bytes(), GENCRC_CONSTANT));
  // The other slots are as they were.
  EXPECT_EQ(record.slots[0].featureCode, DefaultRecord().slots[0].featureCode);

  // The record it replaced is kept where the window keeps it, and the journal is gone.
  EXPECT_EQ(RecordOf(ReadBytes(dir.File("state/torq-customizer/1c1a-0272.profile"))),
            RecordOf(ReadBytes(dir.File("before.profile"))));
  EXPECT_FALSE(std::filesystem::exists(dir.File("state/torq-customizer/1c1a-0272.journal")));

  // A dry run says what would change and leaves the flash byte for byte.
  const std::vector<std::uint8_t> flash = Flash();
  const RunResult dry = RunVirtual("set 2 rate=2 mode=always --dry-run");
  ASSERT_EQ(dry.exitCode, 0) << dry.err;
  // The first text uses the command's numbering for the rate, while the record line shows the raw
  // mode byte in hex: 11 -> 13 is 0x11 to 0x13.
  EXPECT_NE(dry.out.find("slot 2: rate 6 -> 2"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("record slot2.slotMode: 11 -> 13"), std::string::npos) << dry.out;
  EXPECT_EQ(Flash(), flash);

  // A mode alone is a record-only write, as the window's.
  const json mode = json::parse(RunVirtual("set 2 mode=always --json").out, nullptr, false);
  EXPECT_EQ(mode["write"]["kind"], "record-only");
  EXPECT_EQ(AsRecord(StoredRecord()).slotMode[1], 0x13);

  // --previous goes back one write: the record before mode=always.
  ASSERT_EQ(RunVirtual("restore --previous --yes").exitCode, 0);
  // Each real write replaces the kept record. The mode=always write kept the one with 0x11, so
  // that value comes back and not the record from before the first set. The dry run in between
  // wrote nothing and left no trace here.
  EXPECT_EQ(AsRecord(StoredRecord()).slotMode[1], 0x11);
}

TEST_F(Torqctl, RefusedSetExitsTwoWithTheKeyAndWritesNothing) {
  // These two writes prepare the refusals: slot 3 now holds the custom image, so slot 2 may not
  // take it, and slot 1 holds combo sequences, so its combos key is judged by the number of
  // entries.
  ASSERT_EQ(RunVirtual("set 3 feature=custom-image").exitCode, 0);
  ASSERT_EQ(RunVirtual("set 1 feature=combo-sequences").exitCode, 0);
  const json combos = json::parse(Run("combos --json").out);
  // Joins the first 19 sequence ids with commas, one more than the limit of 18. count goes on past
  // 19 and ends as the size of the database, which the ASSERT below relies on.
  std::string nineteen;
  int count = 0;
  for (const json& game : combos["games"])
    for (const json& sequence : game["sequences"])
      if (count++ < 19) nineteen += (nineteen.empty() ? "" : ",") + std::to_string(sequence["id"].get<int>());
  ASSERT_GE(count, 19) << "the built-in database needs 19 sequences for this case";

  // Read after the two preparing writes, so it is the state each refusal must leave untouched. The
  // cases share this controller: the refusal of rate=3 relies on slot 2 still holding
  // button-remapping after the attempts before it.
  const std::vector<std::uint8_t> flash = Flash();
  struct Case {
    std::string arguments;
    std::string reason;
  };
  for (const Case& refused : std::vector<Case>{
           {"set 2 feature=custom-image", "key 'feature': custom-image is held by slot 3"},
           {"set 1 combos=" + nineteen, "key 'combos': 19 sequences: at most 18"},
           {"set 2 mode=sometimes", "key 'mode'"},
           {"set 2 colour=18", "key 'colour': 18 is out of range 0..17"},
           {"set 4 rumble-left=101", "key 'rumble-left': 101 is out of range 0..100"},
           {"set 2 remap.A=Q", "key 'remap.A': 'Q' is not a button"},
           {"set 2 rate=3", "key 'rate': slot 2 holds button-remapping"},
           {"set 2 feature=rapid-fire rate=3 buttons=A,Z", "key 'buttons': 'Z' is not a fire button"},
           {"set 2 feature=sniper-mode left-x=201", "key 'left-x': 201 is out of range 0..200"},
       }) {
    const RunResult result = RunVirtual(refused.arguments);
    EXPECT_EQ(result.exitCode, 2) << refused.arguments;
    EXPECT_NE(result.err.find(refused.reason), std::string::npos) << refused.arguments << ": " << result.err;
    EXPECT_NE(result.err.find("nothing was written"), std::string::npos) << result.err;
    // Exactly one line end: the key, the reason and the notice that nothing was written share a
    // single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(Flash(), flash) << refused.arguments;
  }
}

TEST_F(Torqctl, TextProfilesGiveTheProfileBackAndHandEditsTakeTheWindowsRules) {
  // A profile with bytes no key names: a reserved area, a fire record the slot's feature
  // does not show, and a mode byte with bit 7.
  ConfigurationRecord edited = DefaultRecord();
  edited.comboReserved[17] = 0x5A;
  edited.tailReserved[100] = 0x77;
  edited.autoFire[0].zero = 3;
  edited.slotMode[3] = 0x94;
  const std::vector<std::uint8_t> image(edited.Bytes().begin(), edited.Bytes().end());
  // The profile comes from a test helper and not from torqctl, so the tool is not compared with
  // its own output.
  const std::vector<std::uint8_t> profile = testing::IndependentProfile(image);
  ASSERT_TRUE(WriteBytes(dir.File("odd.profile"), profile));

  // Each format makes the full trip from profile to text and back, and the whole file is compared,
  // header included. diff also takes the text form directly, with 0 for no difference. The
  // odd.toml written here is used again by the edits below.
  for (const char* format : {"toml", "json"}) {
    const std::string text = std::string("odd.") + format;
    ASSERT_EQ(Run("profile export odd.profile --format " + std::string(format) + " -o " + text).exitCode, 0);
    const RunResult imported = Run("profile import " + text + " -o back.profile");
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(ReadBytes(dir.File("back.profile")), profile) << format;
    EXPECT_EQ(Run("diff odd.profile " + text).exitCode, 0) << format;
  }

  // Slot 3 set to "Always active" by hand is the window's Always active.
  std::string toml = ReadText(dir.File("odd.toml"));
  // If the heading is missing, slot3 is npos and the second search, starting there, gives npos
  // too, so the one ASSERT covers both. The search takes the first mode = "off" after the heading,
  // which relies on slot 3 being off.
  const std::size_t slot3 = toml.find("[slot.3]");
  const std::size_t mode = toml.find("mode = \"off\"", slot3);
  ASSERT_NE(mode, std::string::npos);
  // 12 is the length of mode = "off", quotes and spaces included.
  toml.replace(mode, 12, "mode = \"always\"");
  ASSERT_TRUE(WriteBytes(dir.File("always.toml"), std::vector<std::uint8_t>(toml.begin(), toml.end())));
  ASSERT_EQ(Run("profile import always.toml -o always.profile").exitCode, 0);
  LiveConfiguration window;
  window.record = edited;
  // Index 2 is slot 3. The expected record is made by applying the mode change to the same odd
  // record in memory, so the comparison covers any other byte the change touches as well as the
  // bytes no key names.
  SetActivationMode(window, 2, MODE_ALWAYS_ACTIVE);
  const std::vector<std::uint8_t> expected(window.record.Bytes().begin(), window.record.Bytes().end());
  EXPECT_EQ(RecordOf(ReadBytes(dir.File("always.profile"))), expected);
  const RunResult diff = Run("diff odd.profile always.toml");
  // diff gives 1 when the two sides differ, here a binary profile against a text one.
  EXPECT_EQ(diff.exitCode, 1);
  EXPECT_NE(diff.out.find("slot 3: mode off -> always"), std::string::npos) << diff.out;

  // Refusals name the file and the line.
  struct Case {
    std::string replace;
    std::string with;
    std::string reason;
  };
  for (const Case& bad : std::vector<Case>{
           {"format = 1", "format = 2", "bad.toml:3: format 2 is not one this torqctl reads"},
           {"rate = 4", "rate = 9", "key 'rate': 9 is out of range 1..8"},
           {"rate = 4", "speed = 4", "key 'speed'"},
           {"[slot.4]", "[slot.5]", "slot 5 is not 1 to 4"},
           {"rumble-left = 100", "rumble-left = \"loud\"", "key 'rumble-left': wants a whole number"},
       }) {
    std::string text = ReadText(dir.File("odd.toml"));
    const std::size_t at = text.find(bad.replace);
    ASSERT_NE(at, std::string::npos) << bad.replace;
    text.replace(at, bad.replace.size(), bad.with);
    ASSERT_TRUE(WriteBytes(dir.File("bad.toml"), std::vector<std::uint8_t>(text.begin(), text.end())));
    const int line =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    const RunResult result = Run("profile import bad.toml -o bad.profile");
    // A text profile that cannot be imported gives 1, unlike a refused set, which gives 2. No
    // output file may be left behind.
    EXPECT_EQ(result.exitCode, 1) << bad.with;
    EXPECT_NE(result.err.find(bad.reason), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("bad.toml:" + std::to_string(line) + ":"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.profile")) << bad.with;
  }
}

TEST_F(Torqctl, RestoreAsksAndBackupAndRestoreUseTheStandardStreams) {
  ASSERT_EQ(RunVirtual("backup a.profile").exitCode, 0);
  const RunResult piped = RunVirtual("backup -");
  ASSERT_EQ(piped.exitCode, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(piped.out.begin(), piped.out.end()), ReadBytes(dir.File("a.profile")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "-"));

  // Changes the record so that the restore has something to undo.
  ASSERT_EQ(RunVirtual("set 1 left-x=40").exitCode, 0);
  const std::vector<std::uint8_t> changed = Flash();
  // Standard input is /dev/null here, so there is nobody to ask. The command must refuse, name
  // --yes and leave the changed flash as it is.
  const RunResult unconfirmed = RunVirtual("restore a.profile");
  EXPECT_EQ(unconfirmed.exitCode, 2);
  EXPECT_NE(unconfirmed.err.find("--yes"), std::string::npos) << unconfirmed.err;
  EXPECT_EQ(Flash(), changed);

  // The dash reads the profile from standard input, so that stream carries the profile's bytes and
  // the consent comes from --yes.
  const RunResult restored = RunWithInput("--virtual D restore - --yes", dir.File("a.profile"));
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  // The 40 set above is gone and the 100 from the backup is back.
  EXPECT_EQ(AsRecord(StoredRecord()).stickScale[0][0], 100);
}

TEST_F(Torqctl, PictureIsCutAtTheOffsetConvertedAndAnnouncedAsThePageDoes) {
  ASSERT_TRUE(testing::WritePatternPng(dir.File("pattern.png"), 640, 480));
  ASSERT_TRUE(testing::WritePatternPng(dir.File("small.png"), 159, 128));
  const RunResult set = RunVirtual("set 3 feature=custom-image mode=always picture=pattern.png offset=50,20");
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const std::vector<std::uint8_t> flash = Flash();
  // Pixel (row 1, column 2) of the window is picture pixel (52, 21), RGB565 high byte first.
  const std::uint16_t pixel = PackCustomImagePixel(testing::PatternPixel(52, 21));
  // Pixels lie row after row at two bytes each, so row 1, column 2 is one full row plus two pixels
  // into the image. Its source is column 50 + 2 and row 20 + 1 of the picture; unequal numbers let
  // swapped axes or a lost offset show up.
  const std::size_t at = CUSTOM_IMAGE_ADDRESS + 2 * (CUSTOM_IMAGE_WIDTH * 1 + 2);
  EXPECT_EQ(flash[at], pixel >> 8);
  EXPECT_EQ(flash[at + 1], pixel & 0xFF);
  const ConfigurationRecord record = AsRecord(StoredRecord());
  EXPECT_EQ(record.SizeFlags() & (SIZE_FLAG_CUSTOM_IMAGE_ACTIVE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT),
            SIZE_FLAG_CUSTOM_IMAGE_ACTIVE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT);

  // An offset of 481 leaves 159 of the 640 columns, as narrow as small.png, and both are refused.
  // The last case gives an offset without a picture.
  for (const char* refused : {"set 3 picture=small.png", "set 3 picture=pattern.png offset=481,0",
                              "set 3 picture=missing.png", "set 3 offset=1,1"}) {
    const RunResult result = RunVirtual(refused);
    EXPECT_EQ(result.exitCode, 2) << refused;
    EXPECT_EQ(Flash(), flash) << refused;
  }
}

TEST_F(Torqctl, CompletionsOfferEveryCommandFeatureKeyAndMode) {
  // Keys and features come from the tool itself, so one added there must also appear in all three
  // completion files. Commands and options are not taken from that output and stand in the list
  // below.
  const json features = json::parse(Run("features --json").out);
  std::vector<std::string> words = {"list",  "info",     "features", "get",       "set",       "backup", "restore",
                                    "reset", "firmware", "combos",   "profile",   "diff",      "status", "update",
                                    "show",  "export",   "import",   "--dry-run", "--previous"};
  for (const json& key : features["slotKeys"]) words.push_back(key["key"]);
  for (const char* mode : {"off", "f1-toggle", "f2-toggle", "always", "f1-hold", "f2-hold"}) words.emplace_back(mode);
  for (const json& feature : features["features"]) {
    words.push_back(feature["id"]);
    // remap.INPUT stands for a family of keys, one for each input, so only the common start remap.
    // is looked for.
    for (const json& key : feature["keys"])
      words.push_back(key["key"] == "remap.INPUT" ? std::string("remap.") : key["key"].get<std::string>());
  }
  const std::string folder = std::string(TORQCTL_COMPLETIONS_DIR) + "/";
  for (const char* file : {"torqctl.bash", "_torqctl", "torqctl.fish"}) {
    const std::string text = ReadText(folder + file);
    // ReadText gives an empty string for a file it cannot open; stopping here avoids one failure
    // for each word.
    ASSERT_FALSE(text.empty()) << file;
    for (const std::string& word : words) {
      // fish declares long options without their dashes, so the dashes are cut off to let one
      // search serve all three shells.
      const std::string bare = word.starts_with("--") ? word.substr(2) : word;
      EXPECT_NE(text.find(bare), std::string::npos) << file << " lacks " << word;
    }
  }
}

}  // namespace
}  // namespace torq
