// The custom picture: loading and refusing files, dragging the window, the preview, the
// conversion to the controller's format and what confirming and discarding do to the record.
#include "editors/custom_image_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/atlas_rects.h"
#include "assets/embedded_assets.h"
#include "config/configuration_record.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/engine/hge_font.h"
#include "platform/engine/image/image_codec.h"
#include "tests/support/embedded_font.h"
#include "tests/support/file_jobs.h"
#include "tests/support/pattern_picture.h"
#include "tests/support/temp_dir.h"
#include "ui/draw.h"
#include "ui/program_atlas.h"
#include "ui/ui_atlas.h"

namespace torq::testing {
namespace {

// Drives one editor with a headless engine, scripted dialogs and a pixel buffer the tests can
// read. Loading goes through the dialog queue, and the results are read back from the editor
// state, the record's flags, the message boxes, the log lines and the engine's texture count.
class CustomImageTest : public ::testing::Test {
 protected:
  // The log directory, file name and observer are set before the engine starts. The record begins
  // with the plain size value, which holds neither picture flag, so a picture flag seen later was
  // put there by the test or the editor.
  void SetUp() override {
    engine.SetLogDirectory(dir.path().string());
    engine.System_SetState(HGE_LOGFILE, "TorqCustomizer.log");
    engine.SetLogObserver([this](std::string_view line) { logLines.emplace_back(line); });
    ASSERT_TRUE(engine.System_Initiate(false));
    live.record.SetSizeFlags(RECORD_SIZE_VALUE);
  }
  void TearDown() override { engine.Release(); }

  // Writes a pattern picture of the given size and returns its path.
  std::string PictureFile(int width, int height, const std::string& name = "") {
    // Without a name the file is called after its size, for example 640x480.png, so asking for the
    // same size again in one test rewrites the same file.
    std::string path = dir.File(name.empty() ? std::to_string(width) + "x" + std::to_string(height) + ".png" : name);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a string.
    EXPECT_TRUE(WritePatternPng(path, width, height));
    return path;
  }

  // The path has to be queued before the load starts, because the load takes its file from the
  // scripted chooser. The live record is passed along since replacing a confirmed picture takes
  // its flags out of the record.
  ImageLoadResult Load(const std::string& path) {
    dialogs.QueueFile(path);
    return LoadPicture(editor, files, dialogs, live.record);
  }

  // The message boxes shown so far, as their texts.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const DialogCall& call : dialogs.Calls()) {
      // File choosers are recorded in the same list and are passed over here. Each message box is
      // also checked for the shared caption and the error icon, so callers compare texts alone.
      if (call.kind != DialogCall::Kind::Message) continue;
      EXPECT_EQ(call.caption, kMessageCaption);
      EXPECT_EQ(call.icon, MessageIcon::Error);
      texts.push_back(call.text);
    }
    return texts;
  }

  // Masks out the size value the flags share a word with: 0 means no confirmed picture, and the
  // present bit alone means one confirmed for a slot whose mode is 0.
  std::uint16_t PictureBits() const {
    return live.record.SizeFlags() & (SIZE_FLAG_CUSTOM_IMAGE_ACTIVE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT);
  }

  TempDir dir{"torq-custom-image"};
  HeadlessEngine engine;
  ScriptedDialogs dialogs;
  LiveConfiguration live;
  CustomImageBuffer pixels{};
  FileWorker files;
  // Built from engine, pixels and files, so it has to be declared after them: members are
  // initialised in declaration order and destroyed in reverse.
  CustomImageEditor editor{engine, pixels, files};
  std::vector<std::string> logLines;
};

// Each pixel keeps the top 5 bits of red, 6 of green and 5 of blue. Grey 128 gives 16, 32 and 16,
// which pack to 0x8000 + 0x0400 + 0x0010 = 0x8410, stored as 0x84 then 0x10. In 0x070307 each
// channel lies below its smallest kept step (8, 4, 8), so the pixel turns black.
TEST(CustomImagePixels, ColoursBecomeTheControllersRgb565HighByteFirst) {
  const struct {
    const char* name;
    std::uint32_t argb;
    std::uint8_t high, low;
  } cases[] = {
      {"red", 0xFFFF0000, 0xF8, 0x00},
      {"green", 0xFF00FF00, 0x07, 0xE0},
      {"blue", 0xFF0000FF, 0x00, 0x1F},
      {"white", 0xFFFFFFFF, 0xFF, 0xFF},
      {"grey 128", 0xFF808080, 0x84, 0x10},
      {"black", 0xFF000000, 0x00, 0x00},
      {"transparent red: alpha is ignored", 0x00FF0000, 0xF8, 0x00},
      {"low bits dropped", 0xFF070307, 0x00, 0x00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The picture is exactly one window in size, so offset 0, 0 is the one position that fits.
    const std::vector<std::uint32_t> picture(160 * 128, c.argb);
    CustomImageBuffer out{};
    ASSERT_TRUE(ConvertWindow(picture.data(), 160, 128, 0, 0, out));
    EXPECT_EQ(out[0], c.high);
    EXPECT_EQ(out[1], c.low);
    // The last pixel is checked as well as the first, to show that the conversion runs to the end
    // of the buffer.
    EXPECT_EQ(out[CUSTOM_IMAGE_SIZE - 2], c.high);
    EXPECT_EQ(out[CUSTOM_IMAGE_SIZE - 1], c.low);
  }
}

// A 160 x 128 window in a 200 x 150 picture can start at most at 200 - 160 = 40 and 150 - 128 =
// 22. The refused offsets 41, 23 and -1 each lie one step outside that range, and the final call
// takes the largest offset that fits.
TEST(CustomImagePixels, AWindowOutsideThePictureGivesBlack) {
  const std::vector<std::uint32_t> picture(200 * 150, 0xFFFFFFFF);
  CustomImageBuffer out{};
  // A non-zero start, so the zeros counted after the first refusal were written by that call.
  out.fill(0xAA);
  for (const auto& [x, y] : {std::pair{41, 0}, std::pair{0, 23}, std::pair{-1, 0}}) {
    EXPECT_FALSE(ConvertWindow(picture.data(), 200, 150, x, y, out));
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(CUSTOM_IMAGE_SIZE));
  }
  EXPECT_FALSE(ConvertWindow(nullptr, 200, 150, 0, 0, out));
  EXPECT_TRUE(ConvertWindow(picture.data(), 200, 150, 40, 22, out));
}

// The present flag is set by every confirm, while the active flag follows the low three bits of
// the slot mode: set when they are non-zero, cleared when they are 0, even if it was set before.
// Other bits of the word pass through unchanged.
TEST(CustomImageFlags, ConfirmingAnnouncesThePictureAndActivatesItOnlyWithAMode) {
  const std::uint16_t present = SIZE_FLAG_CUSTOM_IMAGE_PRESENT;
  const std::uint16_t both = SIZE_FLAG_CUSTOM_IMAGE_PRESENT | SIZE_FLAG_CUSTOM_IMAGE_ACTIVE;
  const struct {
    const char* name;
    std::uint16_t before;
    std::uint8_t slotMode;
    std::uint16_t after;
  } cases[] = {
      {"mode 0", RECORD_SIZE_VALUE, MODE_NOT_ACTIVE, static_cast<std::uint16_t>(RECORD_SIZE_VALUE | present)},
      {"mode 3", RECORD_SIZE_VALUE, MODE_ALWAYS_ACTIVE, static_cast<std::uint16_t>(RECORD_SIZE_VALUE | both)},
      {"mode 5", 0, MODE_HOLD_F2, both},
      {"mode 0 clears an old active bit", both, MODE_NOT_ACTIVE, present},
      {"only bits 0-2 are the mode", 0, SLOT_MODE_BIT3 | SLOT_MODE_REVERSE_LEFT_Y, present},
      {"other flags stay", SIZE_FLAG_FACTORY_DEFAULTS, MODE_TOGGLE_F1,
       static_cast<std::uint16_t>(SIZE_FLAG_FACTORY_DEFAULTS | both)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppliedSizeFlags(c.before, c.slotMode), c.after) << c.name;
  }
  // Removing the picture flags takes out both at once and leaves the size value and the factory
  // defaults flag. The cast is there because the operator | widens its operands to int.
  EXPECT_EQ(WithoutCustomImageFlags(static_cast<std::uint16_t>(RECORD_SIZE_VALUE | both | SIZE_FLAG_FACTORY_DEFAULTS)),
            RECORD_SIZE_VALUE | SIZE_FLAG_FACTORY_DEFAULTS);
}

// ---- Dragging the window -------------------------------------------------------------------

struct PanStep {
  // One reading of the pointer: the buttons held (0 for none, 1 or 2 for a drag) and its position
  // in the program window.
  int buttons, x, y;
};
// The picture size, the pointer readings in order, and the offset expected after the last of them.
struct PanCase {
  const char* name;
  int width, height;
  std::vector<PanStep> steps;
  int offsetX, offsetY;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages;
// without it the struct would appear as raw bytes.
void PrintTo(const PanCase& c, std::ostream* out) { *out << c.name; }

class CustomImagePanTest : public CustomImageTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(CustomImagePanTest, TheWindowFollowsThePointerWithinThePicture) {
  const PanCase& c = GetParam();
  ASSERT_EQ(Load(PictureFile(c.width, c.height)), ImageLoadResult::Loaded);
  // The first reading with a button down just sets the starting point. Later ones move the window
  // against the pointer, one picture pixel per screen pixel: from 200, 400 to 150, 380 gives the
  // offset 50, 20. The result is held between 0 and the picture size less the window size.
  for (const PanStep& step : c.steps) editor.PanStep(step.buttons, step.x, step.y);
  EXPECT_EQ(editor.OffsetX(), c.offsetX);
  EXPECT_EQ(editor.OffsetY(), c.offsetY);
  // What is confirmed is exactly the window the preview shows.
  editor.ConvertImage();
  EXPECT_TRUE(pixels == ExpectedWindow(c.offsetX, c.offsetY));
}

// The preview edges used here are x 28 to 268 and y 304 to 496. A full sweep between them moves
// the window by 240 and 192, which the 200 x 140 picture cuts down to 40 and 12. In the very wide
// picture the reading at y 300 is outside and is ignored; the next, at 304, moves the window by
// 240, while a height of 128 leaves no vertical travel. The second drag adds 10, 10 to the 50, 20
// of the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomImagePanTest,
    ::testing::Values(
        PanCase{"exactly_160x128_cannot_move", 160, 128, {{1, 100, 400}, {1, 30, 310}, {1, 260, 490}}, 0, 0},
        PanCase{"drag_640x480", 640, 480, {{1, 200, 400}, {1, 170, 390}, {1, 150, 380}}, 50, 20},
        PanCase{"right_button_drags_too", 640, 480, {{2, 200, 400}, {2, 150, 380}}, 50, 20},
        PanCase{"past_the_top_left_edge", 640, 480, {{1, 100, 320}, {1, 260, 490}}, 0, 0},
        PanCase{"past_the_bottom_right_edge", 200, 140, {{1, 268, 496}, {1, 28, 304}}, 40, 12},
        PanCase{"back_from_the_edge_moves_at_once", 640, 480, {{1, 200, 400}, {1, 50, 400}, {1, 180, 400}}, 20, 0},
        PanCase{"second_drag_starts_where_the_first_ended",
                640,
                480,
                {{1, 200, 400}, {1, 150, 380}, {0, 150, 380}, {1, 100, 350}, {1, 90, 340}},
                60,
                30},
        PanCase{"pointer_outside_the_preview_is_ignored", 640, 480, {{1, 200, 400}, {1, 20, 380}, {1, 150, 500}}, 0, 0},
        PanCase{"preview_edges_count_as_inside", 640, 480, {{1, 268, 496}, {1, 28, 304}}, 240, 192},
        PanCase{"very_wide_picture", 4000, 128, {{1, 268, 400}, {1, 28, 300}, {1, 28, 304}}, 240, 0}),
    [](const ::testing::TestParamInfo<PanCase>& param) { return std::string(param.param.name); });

// No reading with the buttons up comes between the two loads. If the old drag survived, going from
// 150, 380 to 100, 350 would move the new picture by 50, 30; instead that reading has to count as
// a fresh start.
TEST_F(CustomImageTest, APanStartedBeforeTheLoadDoesNotCarryOver) {
  ASSERT_EQ(Load(PictureFile(640, 480)), ImageLoadResult::Loaded);
  editor.PanStep(1, 200, 400);
  editor.PanStep(1, 150, 380);
  ASSERT_EQ(Load(PictureFile(320, 240)), ImageLoadResult::Loaded);
  editor.PanStep(1, 100, 350);
  EXPECT_EQ(editor.OffsetX(), 0);
  EXPECT_EQ(editor.OffsetY(), 0);
  // The furthest offsets follow the new picture: 320 - 160 = 160 and 240 - 128 = 112.
  EXPECT_EQ(editor.MaxX(), 160);
  EXPECT_EQ(editor.MaxY(), 112);
}

// The same drag moves a 640 x 480 picture by 50, 20, so the zeros here come from the missing
// picture.
TEST_F(CustomImageTest, WithoutAPictureDraggingDoesNothing) {
  editor.PanStep(1, 200, 400);
  editor.PanStep(1, 150, 380);
  EXPECT_EQ(editor.OffsetX(), 0);
  EXPECT_EQ(editor.OffsetY(), 0);
}

// ---- Loading and refusing ------------------------------------------------------------------

TEST_F(CustomImageTest, TheChooserAsksForPicturesAndCancellingChangesNothing) {
  dialogs.QueueFile(std::nullopt);
  // Calls LoadImage directly instead of going through Load, because a cancelled chooser is settled
  // within the call itself.
  EXPECT_EQ(editor.LoadImage(dialogs, live.record), ImageLoadResult::Cancelled);
  const std::vector<DialogCall> calls = dialogs.Calls();
  // The chooser is the single recorded call, so cancelling brings up no message box.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, DialogCall::Kind::FileDialog);
  EXPECT_EQ(calls[0].fileKind, FileDialogKind::Open);
  EXPECT_EQ(calls[0].filter, "Custom Image Files|*.png;*.jpg;*.jpeg;*.bmp||");
  EXPECT_EQ(editor.State(), CustomImageState::None);
  EXPECT_EQ(engine.TextureCount(), 0u);
}

// A refused file must leave a confirmed picture exactly as it was: its texture, its window,
// its record flags and its pixels.
TEST_F(CustomImageTest, RefusedFilesLeaveThePreviousPicture) {
  // The bytes of a valid PNG, from which the corrupt and the truncated files are made. The file
  // small.png also stays on disk, where the case of a path through a file needs it as a non-folder
  // in the middle of a path.
  const std::vector<std::uint8_t> goodPng = [&] {
    std::ifstream in(PictureFile(64, 64, "small.png"), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(dir.File(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir.File(name);
  };
  std::vector<std::uint8_t> corruptPng = goodPng;
  // XOR with a non-zero value is certain to change the byte, whatever it was, while the file keeps
  // its length.
  corruptPng[corruptPng.size() / 2] ^= 0x5A;
  // At four bytes a pixel such a picture would need 6.4 GB. It passes the minimum size, so the
  // refusal has to come as a load error.
  const std::vector<std::uint8_t> hugePng = OversizedPngBytes(40000, 40000);
  // Nothing writes to this pipe, so an ordinary blocking open for reading would wait forever. The
  // load has to turn it down without getting stuck.
  ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("folder.png"));

  // The first two cases miss the minimum of 160 x 128 by one pixel in one direction and are large
  // enough in the other, so each limit is tested by itself.
  const struct {
    const char* name;
    std::string path;
    const char* message;
  } cases[] = {
      {"159 x 200", PictureFile(159, 200), kImageTooSmallText},
      {"200 x 127", PictureFile(200, 127), kImageTooSmallText},
      {"corrupt PNG", write("corrupt.png", corruptPng), kImageLoadErrorText},
      {"40000 x 40000 PNG", write("huge.png", hugePng), kImageLoadErrorText},
      {"truncated PNG", write("cut.png", std::vector<std::uint8_t>(goodPng.begin(), goodPng.end() - 20)),
       kImageLoadErrorText},
      {"text file", write("notes.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}), kImageLoadErrorText},
      {"empty file", write("empty.bmp", {}), kImageLoadErrorText},
      {"folder", dir.File("folder.png"), kImageLoadErrorText},
      {"named pipe", dir.File("pipe.png"), kImageLoadErrorText},
      {"missing file", dir.File("missing.png"), kImageLoadErrorText},
      {"path through a file", dir.File("small.png/inner.png"), kImageLoadErrorText},
  };

  // The picture to be kept: loaded, dragged to 50, 20 and confirmed. Its pixels, flags and texture
  // count are noted before the first refusal, and every case is compared with the same values, so
  // a change left by one case would show in the next.
  ASSERT_EQ(Load(PictureFile(640, 480)), ImageLoadResult::Loaded);
  editor.PanStep(1, 200, 400);
  editor.PanStep(1, 150, 380);
  editor.Apply(live, 2);
  const CustomImageBuffer confirmed = pixels;
  const std::uint16_t flags = live.record.SizeFlags();
  const std::size_t textures = engine.TextureCount();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls and log lines pile up over the test, so both are emptied to leave just those of the
    // current case.
    dialogs.ClearCalls();
    logLines.clear();
    const ImageLoadResult expected =
        c.message == kImageTooSmallText ? ImageLoadResult::TooSmall : ImageLoadResult::LoadFailed;
    EXPECT_EQ(Load(c.path), expected);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    // The load error goes to the log as well; the size message only to the box.
    EXPECT_EQ(logLines, c.message == kImageLoadErrorText ? std::vector<std::string>{kImageLoadErrorText}
                                                         : std::vector<std::string>{});
    EXPECT_EQ(editor.State(), CustomImageState::Applied);
    EXPECT_EQ(editor.OffsetX(), 50);
    EXPECT_EQ(editor.OffsetY(), 20);
    EXPECT_EQ(live.record.SizeFlags(), flags);
    EXPECT_EQ(engine.TextureCount(), textures);
    // Converting again reads the picture anew at its current offset. That shows the old texture
    // can still be used, which an untouched pixel buffer alone would not prove.
    editor.ConvertImage();
    EXPECT_TRUE(pixels == confirmed);
  }
  if (::geteuid() != 0) {  // root reads any file whatever its permissions
    const std::string locked = PictureFile(200, 200, "locked.png");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(Load(locked), ImageLoadResult::LoadFailed);
  }
}

TEST_F(CustomImageTest, AlphaIsIgnoredWhenConverting) {
  std::vector<std::uint32_t> picture = PatternPicture(160, 128);
  // The colours stay and just the alpha goes. If loading or converting multiplied colour by alpha,
  // the whole window would come out black instead of matching the pattern.
  for (std::uint32_t& p : picture) p &= 0x00FFFFFF;  // fully transparent everywhere
  const std::string path = dir.File("clear.png");
  ASSERT_TRUE(image::WritePng(path, picture.data(), 160, 128, 160, true));
  ASSERT_EQ(Load(path), ImageLoadResult::Loaded);
  editor.ConvertImage();
  EXPECT_TRUE(pixels == ExpectedWindow(0, 0));
}

// ---- Confirming and discarding ---------------------------------------------------------------

TEST_F(CustomImageTest, ConfirmingMarksTheRecordAndOnlyTheEditedSlot) {
  for (const std::uint8_t mode : {std::uint8_t{MODE_NOT_ACTIVE}, std::uint8_t{MODE_ALWAYS_ACTIVE}}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // A new configuration for each mode, so dirty marks from the first pass cannot satisfy the
    // checks of the second.
    LiveConfiguration fresh;
    fresh.record.SetSizeFlags(RECORD_SIZE_VALUE);
    fresh.record.slotMode[1] = mode;
    fresh.record.slotMode[2] = MODE_ALWAYS_ACTIVE;  // another slot's mode plays no part
    // The load works on the fixture's record while the confirm gets the fresh one, so whatever
    // changes in the fresh configuration is the work of Apply.
    ASSERT_EQ(Load(PictureFile(640, 480)), ImageLoadResult::Loaded);
    editor.Apply(fresh, 1);
    const std::uint16_t expected = mode == MODE_NOT_ACTIVE
                                       ? SIZE_FLAG_CUSTOM_IMAGE_PRESENT
                                       : SIZE_FLAG_CUSTOM_IMAGE_PRESENT | SIZE_FLAG_CUSTOM_IMAGE_ACTIVE;
    EXPECT_EQ(fresh.record.SizeFlags(), RECORD_SIZE_VALUE | expected);
    EXPECT_TRUE(fresh.configDirty);
    EXPECT_TRUE(fresh.slotDirty[1]);
    EXPECT_FALSE(fresh.slotDirty[0] || fresh.slotDirty[2] || fresh.slotDirty[3]);
    EXPECT_FALSE(fresh.unsavedChanges);  // the page framework sets it for every confirm
    EXPECT_EQ(editor.State(), CustomImageState::Applied);
    EXPECT_TRUE(pixels == ExpectedWindow(0, 0));
  }
}

// Without a picture the confirm changes nothing, not even the buffer: a picture it holds
// (put back from a write journal) stays for the next write.
TEST_F(CustomImageTest, ConfirmingWithoutAPictureChangesNothing) {
  // A recognisable non-zero value, so that both a cleared and a converted buffer would be noticed.
  pixels.fill(0x77);
  const ConfigurationRecord before = live.record;
  editor.Apply(live, 0);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x77), static_cast<long>(CUSTOM_IMAGE_SIZE));
  // Compares the whole record byte by byte, so a change to any field shows and not just one to the
  // picture flags.
  EXPECT_EQ(std::memcmp(&before, &live.record, sizeof before), 0);
  EXPECT_FALSE(live.configDirty);
  EXPECT_FALSE(live.slotDirty[0]);
  EXPECT_EQ(editor.State(), CustomImageState::None);
}

TEST_F(CustomImageTest, LoadConfirmReloadCancelLeavesNoPicture) {
  ASSERT_EQ(Load(PictureFile(640, 480)), ImageLoadResult::Loaded);
  EXPECT_EQ(editor.State(), CustomImageState::Loaded);
  // Loading leaves the record alone; the flags arrive with Apply. Slot 0 still has its initial
  // mode, so the confirm sets the present flag without the active one.
  EXPECT_EQ(PictureBits(), 0);
  editor.Apply(live, 0);
  EXPECT_EQ(editor.State(), CustomImageState::Applied);
  EXPECT_EQ(PictureBits(), SIZE_FLAG_CUSTOM_IMAGE_PRESENT);

  // The page opens again and another picture is loaded: the confirmed one goes at once.
  ASSERT_EQ(Load(PictureFile(320, 240)), ImageLoadResult::Loaded);
  EXPECT_EQ(editor.State(), CustomImageState::Loaded);
  EXPECT_EQ(PictureBits(), 0);
  // One texture, not two: the replaced picture's texture was freed when the new one took its
  // place.
  EXPECT_EQ(engine.TextureCount(), 1u);

  // Cancelled: the page framework discards what was never applied.
  editor.DiscardImage(live.record);
  EXPECT_EQ(editor.State(), CustomImageState::None);
  EXPECT_EQ(PictureBits(), 0);
  EXPECT_EQ(live.record.SizeFlags(), RECORD_SIZE_VALUE);
  EXPECT_EQ(engine.TextureCount(), 0u);

  // Discarding again is harmless and leaves flags it does not own alone.
  live.record.SetSizeFlags(RECORD_SIZE_VALUE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT);
  // With no picture loaded the discard does nothing, so the present flag set by hand just above
  // has to survive.
  editor.DiscardImage(live.record);
  EXPECT_EQ(live.record.SizeFlags(), RECORD_SIZE_VALUE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT);
}

TEST_F(CustomImageTest, TheEditorFreesItsTextureWhenItGoes) {
  {
    // A second editor in its own scope. The fixture's editor holds no picture, so the texture
    // count is this editor's alone.
    CustomImageEditor scoped(engine, pixels, files);
    dialogs.QueueFile(PictureFile(200, 200));
    ASSERT_EQ(LoadPicture(scoped, files, dialogs, live.record), ImageLoadResult::Loaded);
    EXPECT_EQ(engine.TextureCount(), 1u);
  }
  EXPECT_EQ(engine.TextureCount(), 0u);
}

// An engine whose textures cannot be read back.
class UnlockableEngine : public HeadlessEngine {
 public:
  // Fails every lock and leaves the rest of the headless engine as it is, so a picture still loads
  // and the failure first shows when its pixels are read.
  std::uint32_t* Texture_Lock(HTEXTURE, bool) override { return nullptr; }
};

TEST(CustomImageLock, ALockFailureGivesBlackPixelsAndStillAnnouncesThePicture) {
  TempDir dir("torq-custom-image-lock");
  UnlockableEngine engine;
  ScriptedDialogs dialogs;
  LiveConfiguration live;
  CustomImageBuffer pixels{};
  // Non-zero beforehand, so the black pixels counted below were written during the confirm.
  pixels.fill(0x55);
  FileWorker files;
  CustomImageEditor editor(engine, pixels, files);
  ASSERT_TRUE(WritePatternPng(dir.File("a.png"), 200, 200));
  dialogs.QueueFile(dir.File("a.png"));
  ASSERT_EQ(LoadPicture(editor, files, dialogs, live.record), ImageLoadResult::Loaded);
  live.record.slotMode[3] = MODE_TOGGLE_F2;
  editor.Apply(live, 3);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(CUSTOM_IMAGE_SIZE));
  // The fixture's SetUp does not run for this test, so the record keeps its initial flags and the
  // word ends up with just the two picture bits. The active one comes from the toggle mode given
  // to slot 3.
  EXPECT_EQ(live.record.SizeFlags(), SIZE_FLAG_CUSTOM_IMAGE_PRESENT | SIZE_FLAG_CUSTOM_IMAGE_ACTIVE);
  EXPECT_TRUE(live.slotDirty[3]);
  editor.DiscardImage(live.record);
}

// ---- The preview -----------------------------------------------------------------------------

class CustomImagePreviewTest : public CustomImageTest {
 protected:
  // The base set-up runs first because the atlas and the font are created on the engine it starts.
  // The box styles are defined after the atlas they belong to exists.
  void SetUp() override {
    CustomImageTest::SetUp();
    auto rects = assets::AtlasRects();
    auto picture = assets::Find("atlas.png");
    ASSERT_TRUE(atlas.Create(engine, rects.data(), static_cast<std::int32_t>(rects.size()), PROGRAM_BOX_STYLES,
                             picture.data(), picture.size()));
    ASSERT_TRUE(DefineProgramBoxStyles(atlas));
    font = EmbeddedFont(engine, "myriad_16s.fnt", "myriad_16s.png");
    ASSERT_TRUE(font->IsValid());
  }
  // The atlas and the font are let go before the base class releases the engine they were created
  // with.
  void TearDown() override {
    atlas.Destroy();
    font.reset();
    CustomImageTest::TearDown();
  }
  void Draw() {
    ASSERT_TRUE(engine.Gfx_BeginScene());
    // The clear colour has three different channel values, so background that was not painted over
    // can be told from black and from grey text.
    engine.Gfx_Clear(0xFF203040);
    editor.Render(&atlas, *font);
    engine.Gfx_EndScene();
  }
  // The picture pixel the preview shows at window pixel (x, y).
  static std::uint32_t ShownAt(int x, int y, int offsetX, int offsetY) {
    // Three screen pixels show two picture pixels, and the integer division rounds down: distances
    // 0, 1, 2, 3 from the preview's corner map to picture pixels 0, 0, 1, 2.
    return PatternPixel(offsetX + (x - PREVIEW_LEFT) * 2 / 3, offsetY + (y - PREVIEW_TOP) * 2 / 3);
  }

  UIAtlas atlas;
  std::unique_ptr<hgeFont> font;
};

TEST_F(CustomImagePreviewTest, ThePreviewShowsThePannedWindowEnlarged) {
  ASSERT_EQ(Load(PictureFile(640, 480)), ImageLoadResult::Loaded);
  editor.PanStep(1, 200, 400);
  editor.PanStep(1, 150, 380);
  Draw();
  ASSERT_TRUE(engine.SaveScreenshot(dir.File("preview.png")));
  // Inside the frame the picture shows one and a half times enlarged, from the window's corner.
  for (const auto& [x, y] : {std::pair{61, 340}, std::pair{148, 400}, std::pair{229, 469}}) {
    // The points run from near the top left to near the bottom right, because a slightly wrong
    // scale can go unnoticed close to the corner but not far from it.
    EXPECT_EQ(engine.PixelAt(x, y), ShownAt(x, y, 50, 20)) << x << "," << y;
  }
  // Nothing is drawn outside the preview.
  EXPECT_EQ(engine.PixelAt(PREVIEW_LEFT - 1, 400), 0xFF203040u);
  EXPECT_EQ(engine.PixelAt(PREVIEW_RIGHT + 1, 400), 0xFF203040u);
  EXPECT_EQ(engine.PixelAt(148, PREVIEW_BOTTOM + 1), 0xFF203040u);
}

TEST_F(CustomImagePreviewTest, WithoutAPictureThePromptShowsInABlackBox) {
  Draw();
  ASSERT_TRUE(engine.SaveScreenshot(dir.File("empty.png")));
  int promptPixels = 0;
  int otherPixels = 0;
  // The 20 pixel margin keeps the frame around the preview out of the count.
  for (int y = PREVIEW_TOP + 20; y < PREVIEW_BOTTOM - 20; ++y) {
    for (int x = PREVIEW_LEFT + 20; x < PREVIEW_RIGHT - 20; ++x) {
      const std::uint32_t p = engine.PixelAt(x, y);
      if (p == 0xFF000000u) continue;
      // Grey text blended onto black keeps its three channels equal, so soft letter edges count as
      // prompt too. Background showing through would have unequal channels and land in the other
      // count.
      const bool grey = ((p >> 16) & 0xFF) == ((p >> 8) & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
      (grey ? promptPixels : otherPixels) += 1;
    }
  }
  EXPECT_GT(promptPixels, 200);  // two lines of grey text
  EXPECT_EQ(otherPixels, 0);
}

}  // namespace
}  // namespace torq::testing
