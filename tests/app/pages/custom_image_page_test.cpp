// The Custom Image page through the window: the player's picture is chosen with the "Load
// Image" button, dragged in the preview, confirmed and written, and the controller's flash is
// compared with the window worked out from the picture on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "controller/update_worker.h"
#include "editors/custom_image_editor.h"
#include "platform/engine/image/image_codec.h"
#include "tests/app/pages/page_scenario.h"
#include "tests/support/file_bytes.h"
#include "tests/support/independent_profile.h"
#include "tests/support/pattern_picture.h"
#include "tests/support/scenario_run.h"
#include "tests/support/slot_menu_script.h"

namespace torq {
namespace {

using testing::PageScenario;

constexpr int kSlot = 2;
// The centre of the "Load Image" button (129 x 43 at (280, 304)) and of the write button.
constexpr int kLoadImageX = 280 + 64, kLoadImageY = 304 + 21;
constexpr int kWriteX = 930 + 33, kWriteY = 545 + 25;

constexpr std::uint16_t kPictureBits = SIZE_FLAG_CUSTOM_IMAGE_PRESENT | SIZE_FLAG_CUSTOM_IMAGE_ACTIVE;

class CustomImagePage : public PageScenario {
 protected:
  // The default record with Custom Image in the edited slot, in this activation mode.
  static ConfigurationRecord RecordWithPicture(std::uint8_t mode, std::uint16_t sizeFlags = RECORD_SIZE_VALUE) {
    ConfigurationRecord record = DefaultRecord();
    record.slots[kSlot].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + FEATURE_CUSTOM_IMAGE);
    record.slotMode[kSlot] = static_cast<std::uint8_t>((record.slotMode[kSlot] & ~SLOT_MODE_MASK) | mode);
    record.SetSizeFlags(sizeFlags);
    return record;
  }
  std::string Picture(int width, int height) {
    std::string path = Path("picture-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    EXPECT_TRUE(testing::WritePatternPng(path, width, height));
    return path;
  }
  // The button pressed and the chooser answered with `path` (the file chooser is modal: the
  // answer is queued before the click that opens it).
  void LoadImage(const std::string& path) {
    Line("choose-file \"" + path + "\"");
    Click(kLoadImageX, kLoadImageY);
  }
  // The write button, the frames until the update has finished, then the custom picture's
  // area and the record as the controller holds them.
  void WriteAndDumpFlash() {
    Click(kWriteX, kWriteY);
    Line("wait-idle 60");
    Line("expect-state 5");
    DumpFlash("picture", CUSTOM_IMAGE_ADDRESS, CUSTOM_IMAGE_SIZE);
    DumpFlash("record", CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE);
  }
  // The 640 x 480 picture loaded and its window dragged from (200, 400) to (150, 380): one
  // pointer pixel moves the window one picture pixel, against the pointer, to (50, 20).
  void LoadAndDragPhoto() {
    LoadImage(Picture(640, 480));
    Drag(200, 400, 150, 380);
  }
  [[nodiscard]] ::testing::AssertionResult WrittenWindowAt(int left, int top) const {
    const CustomImageBuffer expected = testing::ExpectedWindow(left, top);
    if (Dumped("picture") == std::vector<std::uint8_t>(expected.begin(), expected.end()))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the flash at 0x81000 is not the window at (" << left << ", " << top << ")";
  }
  void DumpFlash(const std::string& name, std::uint32_t address, std::size_t length) {
    Line("dump-flash 0x" + ToHex(address) + " " + std::to_string(length) + " \"" + Path(name + ".bin") + "\"");
  }
  [[nodiscard]] std::vector<std::uint8_t> Dumped(const std::string& name) const {
    return testing::ReadBytes(Path(name + ".bin"));
  }
  // sizeFlags of the record the write left in the controller.
  [[nodiscard]] std::uint16_t StoredSizeFlags() const {
    const std::vector<std::uint8_t> record = Dumped("record");
    EXPECT_EQ(record.size(), CONFIG_RECORD_SIZE);
    if (record.size() < 6) return 0;
    return static_cast<std::uint16_t>(record[4] | record[5] << 8);
  }

 private:
  static std::string ToHex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
  }
};

struct WriteCase {
  const char* name;
  std::uint8_t mode;
  std::uint16_t announced;  // the picture bits the written record carries
};

void PrintTo(const WriteCase& test, std::ostream* out) { *out << test.name; }

class CustomImageWrite : public CustomImagePage, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CustomImageWrite, TheDraggedWindowIsWhatTheControllerGets) {
  const WriteCase& test = GetParam();
  Plug(RecordWithPicture(test.mode));
  Open(kSlot);
  LoadAndDragPhoto();
  Confirm();
  WriteAndDumpFlash();
  ASSERT_TRUE(RunScript());

  ASSERT_EQ(Events("file-dialog").size(), 1u);
  EXPECT_EQ(Events("file-dialog")[0]["filter"], kCustomImageFilter);
  EXPECT_FALSE(HasEvent("message"));
  EXPECT_TRUE(WrittenWindowAt(50, 20));
  EXPECT_EQ(StoredSizeFlags(), RECORD_SIZE_VALUE | test.announced);
}

INSTANTIATE_TEST_SUITE_P(Modes, CustomImageWrite,
                         ::testing::Values(WriteCase{"not_active_announces_the_picture_only", MODE_NOT_ACTIVE,
                                                     SIZE_FLAG_CUSTOM_IMAGE_PRESENT},
                                           WriteCase{"always_active_shows_it", MODE_ALWAYS_ACTIVE, kPictureBits}),
                         testing::CaseName{});

struct RefusedCase {
  const char* name;
  std::string (*file)(CustomImagePage&);
  const char* message;
};

void PrintTo(const RefusedCase& test, std::ostream* out) { *out << test.name; }

class CustomImageRefused : public CustomImagePage, public ::testing::WithParamInterface<RefusedCase> {
 public:
  std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(testing::WriteBytes(Path(name), bytes));
    return Path(name);
  }
  using CustomImagePage::Picture;
};

// A refused file changes nothing: the picture confirmed before it is still what is written.
TEST_P(CustomImageRefused, TellsThePlayerAndKeepsThePreviousPicture) {
  const RefusedCase& test = GetParam();
  Plug(RecordWithPicture(MODE_NOT_ACTIVE));
  Open(kSlot);
  LoadAndDragPhoto();
  Line("answer ok");
  LoadImage(test.file(*this));
  Confirm();
  WriteAndDumpFlash();
  ASSERT_TRUE(RunScript());

  ASSERT_EQ(Events("message").size(), 1u);
  EXPECT_TRUE(HasMessage(test.message));
  EXPECT_EQ(Events("message")[0]["icon"], "error");
  // A file that cannot be loaded is logged as well; a picture that is too small is not.
  EXPECT_EQ(HasLog(kImageLoadErrorText), std::string(test.message) == kImageLoadErrorText);
  EXPECT_TRUE(WrittenWindowAt(50, 20));
  EXPECT_EQ(StoredSizeFlags(), RECORD_SIZE_VALUE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT);
}

INSTANTIATE_TEST_SUITE_P(Files, CustomImageRefused,
                         ::testing::Values(RefusedCase{"too_small",
                                                       [](CustomImagePage& page) {
                                                         return static_cast<CustomImageRefused&>(page).Picture(159,
                                                                                                               200);
                                                       },
                                                       kImageTooSmallText},
                                           RefusedCase{"corrupt_png",
                                                       [](CustomImagePage& page) {
                                                         auto& refused = static_cast<CustomImageRefused&>(page);
                                                         std::vector<std::uint8_t> bytes =
                                                             testing::ReadBytes(refused.Picture(200, 200));
                                                         bytes[bytes.size() / 2] ^= 0x5A;
                                                         return refused.File("corrupt.png", bytes);
                                                       },
                                                       kImageLoadErrorText},
                                           RefusedCase{"header_claims_40000_by_40000",
                                                       [](CustomImagePage& page) {
                                                         return static_cast<CustomImageRefused&>(page).File(
                                                             "huge.png", testing::OversizedPngBytes(40000, 40000));
                                                       },
                                                       kImageLoadErrorText}),
                         testing::CaseName{});

// Cancelling the page drops the picture it loaded and with it both picture bits, also when
// the controller's record announced a picture before.
TEST_F(CustomImagePage, CancellingAfterALoadLeavesNeitherPictureBit) {
  Plug(RecordWithPicture(MODE_ALWAYS_ACTIVE, RECORD_SIZE_VALUE | kPictureBits));
  Dump("before");
  Open(kSlot);
  LoadImage(Picture(320, 240));
  Cancel();
  Dump("after");
  ASSERT_TRUE(RunScript());

  const ConfigurationRecord before = Record("before");
  ConfigurationRecord after = Record("after");
  EXPECT_EQ(before.SizeFlags() & kPictureBits, kPictureBits);
  EXPECT_EQ(after.SizeFlags() & kPictureBits, 0);
  after.SetSizeFlags(before.SizeFlags());
  EXPECT_TRUE(std::equal(before.Bytes().begin(), before.Bytes().end(), after.Bytes().begin()));
}

// After a restart the program holds no picture of the player's: a profile loaded and
// written (every slot marked, the Custom Image slot among them) leaves the controller's
// picture as it is, while the record goes on announcing it. The write used to erase the
// area and fill it with 40,960 zero bytes.
TEST_F(CustomImagePage, ProfileLoadedAfterARestartLeavesThePictureOnTheController) {
  const ConfigurationRecord withPicture = RecordWithPicture(MODE_ALWAYS_ACTIVE, RECORD_SIZE_VALUE | kPictureBits);
  Plug(withPicture);
  const std::vector<std::uint8_t> image(withPicture.Bytes().begin(), withPicture.Bytes().end());
  ASSERT_TRUE(testing::WriteBytes(Path("same.profile"), testing::IndependentProfile(image)));
  DumpFlash("before", CUSTOM_IMAGE_ADDRESS, CUSTOM_IMAGE_SIZE);
  Line(testing::SlotMenuScript().Click(14, Path("same.profile")));
  WriteAndDumpFlash();
  ASSERT_TRUE(RunScript());

  EXPECT_TRUE(ReachedState(12));  // the full update
  ASSERT_EQ(Dumped("before").size(), CUSTOM_IMAGE_SIZE);
  EXPECT_EQ(Dumped("picture"), Dumped("before"));
  EXPECT_EQ(StoredSizeFlags() & kPictureBits, kPictureBits);
}

// A confirmed picture is replaced by the next load even before that one is confirmed, so
// cancelling the second load leaves no picture at all: the write that follows announces
// none and leaves the controller's picture area as it was.
TEST_F(CustomImagePage, ReloadingOverAConfirmedPictureAndCancellingLeavesNone) {
  Plug(RecordWithPicture(MODE_ALWAYS_ACTIVE));
  DumpFlash("before", CUSTOM_IMAGE_ADDRESS, CUSTOM_IMAGE_SIZE);
  Open(kSlot);
  LoadImage(Picture(640, 480));
  Confirm();
  Dump("confirmed");
  Open(kSlot);
  LoadImage(Picture(160, 128));
  Cancel();
  Dump("cancelled");
  Open(kSlot);
  Frames(2);
  Line("screenshot \"" + Path("empty.png") + "\"");
  Confirm();
  WriteAndDumpFlash();
  ASSERT_TRUE(RunScript());

  EXPECT_EQ(Record("confirmed").SizeFlags() & kPictureBits, kPictureBits);
  EXPECT_EQ(Record("cancelled").SizeFlags() & kPictureBits, 0);
  EXPECT_EQ(StoredSizeFlags() & kPictureBits, 0);
  ASSERT_EQ(Dumped("before").size(), CUSTOM_IMAGE_SIZE);
  EXPECT_EQ(Dumped("picture"), Dumped("before"));
  // The reopened page shows the prompt in its black box, drawn in greys only: no pixel of
  // either picture is left in the preview.
  const std::vector<std::uint8_t> shot = testing::ReadBytes(Path("empty.png"));
  const std::optional<image::DecodedImage> screen = image::DecodeImage(shot.data(), shot.size());
  ASSERT_TRUE(screen.has_value());
  int coloured = 0;
  for (int y = PREVIEW_TOP + 4; y < PREVIEW_BOTTOM - 4; ++y) {
    for (int x = PREVIEW_LEFT + 4; x < PREVIEW_RIGHT - 4; ++x) {
      const std::uint32_t p = screen->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen->width) +
                                           static_cast<std::size_t>(x)];
      const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r != g || g != b) ++coloured;
    }
  }
  EXPECT_EQ(coloured, 0);
}

}  // namespace
}  // namespace torq
