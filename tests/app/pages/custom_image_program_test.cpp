// The player's picture as the program holds it across pages: which of the program's ways of
// closing a page, resetting the feature or shutting down keep it, and what a profile load
// leaves of it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "app/editor_pages.h"
#include "app/profile_commands.h"
#include "app/program.h"
#include "config/configuration_record.h"
#include "editors/custom_image_editor.h"
#include "profiles/profile_storage.h"
#include "tests/app/pages/page_scenario.h"
#include "tests/support/file_jobs.h"
#include "tests/support/pattern_picture.h"
#include "tests/support/program_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/ui_panel.h"

namespace torq::testing {
namespace {

constexpr int kSlot = 2;
constexpr std::uint16_t kPictureBits = SIZE_FLAG_CUSTOM_IMAGE_PRESENT | SIZE_FLAG_CUSTOM_IMAGE_ACTIVE;

bool HasWidget(const UIPanel& panel, std::int32_t id) {
  for (const UIBase* widget = panel.FirstChild(); widget != nullptr; widget = widget->next.get())
    if (widget->id == id) return true;
  return false;
}

class CustomImageProgram : public ProgramFixture {
 public:
  CustomImageProgram() {
    EXPECT_TRUE(engine.System_Initiate(false));
    // A controller's record, as a connect leaves it.
    program->live.record = DefaultRecord();
    AssignFeature(program->live, kSlot, FEATURE_CUSTOM_IMAGE);
    EXPECT_TRUE(WritePatternPng(dir.File("photo.png"), 640, 480));
  }
  ~CustomImageProgram() override {
    program.reset();
    engine.Release();
  }

  CustomImageEditor& Picture() { return *program->customImageEditor; }
  void OpenPage() {
    program->editorHost.Open(kSlot, FEATURE_CUSTOM_IMAGE);
    ASSERT_TRUE(program->editorHost.Pages().editorPanel != nullptr &&
                HasWidget(*program->editorHost.Pages().editorPanel, LOAD_IMAGE_BUTTON_ID));
  }
  // The page's own button would ask the chooser for this file.
  void LoadOnPage() {
    dialogs.QueueFile(dir.File("photo.png"));
    ASSERT_EQ(LoadPicture(Picture(), program->fileJobs, dialogs, program->live.record), ImageLoadResult::Loaded);
    Picture().PanStep(1, 200, 400);
    Picture().PanStep(1, 150, 380);
  }
  void ClosePage(std::int32_t button) {
    program->editorHost.PressPageButton(button);
    program->editorHost.DestroyPage();
  }
  // A picture confirmed on its page, the page closed, and the page open again.
  void ConfirmedAndReopened() {
    OpenPage();
    LoadOnPage();
    ClosePage(PAGE_BUTTON_CONFIRM);
    OpenPage();
  }
  [[nodiscard]] std::uint16_t PictureBits() const { return program->live.record.SizeFlags() & kPictureBits; }
  Program& Owner() { return *program; }

  TempDir dir{"torq-custom-image-program"};
};

struct KeepCase {
  const char* name;
  std::function<void(CustomImageProgram&)> action;
  CustomImageState afterLoaded;   // when the page had loaded a picture not yet confirmed
  CustomImageState afterApplied;  // when the picture had been confirmed before the page opened
};

void PrintTo(const KeepCase& test, std::ostream* out) { *out << test.name; }

class CustomImageKeeps : public CustomImageProgram, public ::testing::WithParamInterface<KeepCase> {};

const KeepCase kKeepCases[] = {
    {"confirm", [](CustomImageProgram& t) { t.ClosePage(PAGE_BUTTON_CONFIRM); }, CustomImageState::Applied,
     CustomImageState::Applied},
    {"cancel", [](CustomImageProgram& t) { t.ClosePage(PAGE_BUTTON_CANCEL); }, CustomImageState::None,
     CustomImageState::Applied},
    {"controller_removed_while_open", [](CustomImageProgram& t) { t.Owner().editorHost.Abandon(); },
     CustomImageState::None, CustomImageState::Applied},
    {"shutdown", [](CustomImageProgram& t) { t.Owner().services.discardImage(); }, CustomImageState::None,
     CustomImageState::None},
    {"reset_feature", [](CustomImageProgram& t) { t.Owner().profileCommands.ResetFeature(kSlot); },
     CustomImageState::None, CustomImageState::None},
};

TEST_P(CustomImageKeeps, OnlyAConfirmedPictureOutlivesItsPage) {
  const KeepCase& test = GetParam();
  for (const bool confirmedBefore : {false, true}) {
    SCOPED_TRACE(confirmedBefore ? "confirmed before" : "loaded on the page");
    program = std::make_unique<Program>(&engine, &dialogs, nullptr);
    AssignFeature(program->live, kSlot, FEATURE_CUSTOM_IMAGE);
    const std::size_t texturesWithout = engine.TextureCount();
    if (confirmedBefore) {
      ConfirmedAndReopened();
    } else {
      OpenPage();
      LoadOnPage();
    }
    test.action(*this);
    const CustomImageState expected = confirmedBefore ? test.afterApplied : test.afterLoaded;
    EXPECT_EQ(Picture().State(), expected);
    // The record announces exactly the picture the program still has (the slot is not active).
    EXPECT_EQ(PictureBits(), expected == CustomImageState::Applied ? SIZE_FLAG_CUSTOM_IMAGE_PRESENT : 0);
    if (expected == CustomImageState::None) {
      EXPECT_EQ(engine.TextureCount(), texturesWithout);
    }
    if (expected == CustomImageState::Applied) {
      EXPECT_EQ(Picture().OffsetX(), 50);
      EXPECT_EQ(Picture().OffsetY(), 20);
      EXPECT_TRUE(program->customImage == ExpectedWindow(50, 20));
    }
    program->editorHost.DestroyPage();
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, CustomImageKeeps, ::testing::ValuesIn(kKeepCases), CaseName{});

// The picture is not part of a profile: loading one takes the record's flags from the file
// and leaves the confirmed picture and its pixels as they were.
TEST_F(CustomImageProgram, AProfileLoadLeavesThePicture) {
  ConfirmedAndReopened();
  ClosePage(PAGE_BUTTON_CANCEL);
  const CustomImageBuffer confirmed = program->customImage;
  ConfigurationRecord saved = program->live.record;
  saved.SetSizeFlags(RECORD_SIZE_VALUE);
  ASSERT_TRUE(SaveProfileTo(dir.File("plain.profile"), saved, program->reporter));

  dialogs.QueueFile(dir.File("plain.profile"));
  program->profileCommands.Load();
  FinishFileJobs(program->fileJobs);

  EXPECT_EQ(program->live.record.SizeFlags(), RECORD_SIZE_VALUE);
  EXPECT_EQ(Picture().State(), CustomImageState::Applied);
  EXPECT_TRUE(program->customImage == confirmed);
  // Confirming the page again announces the kept picture.
  OpenPage();
  ClosePage(PAGE_BUTTON_CONFIRM);
  EXPECT_EQ(PictureBits(), SIZE_FLAG_CUSTOM_IMAGE_PRESENT);
  EXPECT_TRUE(program->customImage == confirmed);
}

// A program that ends while a big picture decodes ends at once: the decode is let go of,
// nothing of it reaches the program or the engine afterwards, and the worker holds nothing
// of either (the sanitizer builds would see a use after free).
TEST_F(CustomImageProgram, EndingWhileABigPictureDecodesNeitherWaitsNorCrashes) {
  ASSERT_TRUE(WritePatternPng(dir.File("big.png"), 4000, 3000));
  OpenPage();
  dialogs.QueueFile(dir.File("big.png"));
  ASSERT_EQ(Picture().LoadImage(dialogs, program->live.record), ImageLoadResult::Started);
  EXPECT_TRUE(program->fileJobs.Busy());
  const std::size_t texturesBefore = engine.TextureCount();
  program.reset();
  EXPECT_EQ(engine.TextureCount(), texturesBefore);
  engine.Release();
}

// A program without an engine has no picture: its Custom Image page is the bare skeleton,
// and closing it or shutting down has nothing to drop.
TEST_F(CustomImageProgram, WithoutAnEngineThePageHasNoPicture) {
  Program bare(nullptr, &dialogs, nullptr);
  EXPECT_EQ(bare.customImageEditor, nullptr);
  AssignFeature(bare.live, kSlot, FEATURE_CUSTOM_IMAGE);
  bare.editorHost.Open(kSlot, FEATURE_CUSTOM_IMAGE);
  ASSERT_NE(bare.editorHost.Pages().editorPanel, nullptr);
  EXPECT_FALSE(HasWidget(*bare.editorHost.Pages().editorPanel, LOAD_IMAGE_BUTTON_ID));
  bare.editorHost.PressPageButton(PAGE_BUTTON_CONFIRM);
  bare.editorHost.DestroyPage();
  bare.services.discardImage();
  EXPECT_EQ(bare.live.record.SizeFlags() & kPictureBits, 0);
}

}  // namespace
}  // namespace torq::testing
