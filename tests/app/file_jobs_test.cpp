// The player's files are read off the frame thread: while a big picture decodes the window
// keeps running its frames and drawing the page, the page's buttons wait, and the picture
// arrives with the first frame after the decode.
#include <gtest/gtest.h>

#include <future>

#include "app/editor_pages.h"
#include "editors/custom_image_editor.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/file_jobs.h"
#include "tests/support/pattern_picture.h"
#include "tests/support/temp_dir.h"

namespace torq::testing {
namespace {

constexpr int kSlot = 2;
// The centres of the page's "Load Image" button and of its cancel cross.
constexpr int kLoadImageX = LOAD_IMAGE_BUTTON_X + 64, kLoadImageY = LOAD_IMAGE_BUTTON_Y + 21;
constexpr int kCancelX = 430 + 16, kCancelY = 492 + 16;

class FileJobsInTheWindow : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    program->live.record = DefaultRecord();
    AssignFeature(program->live, kSlot, FEATURE_CUSTOM_IMAGE);
    program->shell.controllerConnected = true;
    program->shell.appState = STATE_WORKING;
    program->editorHost.Open(kSlot, FEATURE_CUSTOM_IMAGE);
    ASSERT_EQ(program->shell.appState, STATE_EDITING_APP);
  }

  // A press and a release at (x, y), one frame each, as the window samples them.
  void ClickAt(int x, int y) {
    engine.SetMousePosition(static_cast<float>(x), static_cast<float>(y));
    engine.SetButtons(true, false);
    EXPECT_FALSE(Frame());
    engine.SetButtons(false, false);
    EXPECT_FALSE(Frame());
  }

  CustomImageEditor& Picture() { return *program->customImageEditor; }

  TempDir dir{"torq-file-jobs"};
};

TEST_F(FileJobsInTheWindow, FramesGoOnWhileABigPictureDecodesAndThePageWaitsForIt) {
  const std::string path = dir.File("big.png");
  ASSERT_TRUE(WritePatternPng(path, 3000, 2000));
  // A job ahead of the decode holds the worker, so the decode is surely not over while the
  // frames below run, whatever the machine's speed. It starts while the chooser is open.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  dialogs.SetAnswerSource([&] {
    program->fileJobs.Start<int>(
        [released] {
          released.wait();
          return 0;
        },
        [](int) {}, FileWorker::AtEnd::Abandon);
    dialogs.QueueFile(path);
  });
  ClickAt(kLoadImageX, kLoadImageY);
  dialogs.SetAnswerSource(nullptr);
  EXPECT_TRUE(Picture().Decoding());
  // The frames return and draw the page as it was; a click on cancel meanwhile is not taken.
  ClickAt(kCancelX, kCancelY);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(program->shell.appState, STATE_EDITING_APP);
  EXPECT_NE(program->editorHost.Pages().editorPanel, nullptr);
  EXPECT_EQ(Picture().State(), CustomImageState::None);
  EXPECT_TRUE(program->fileJobs.Busy());

  release.set_value();
  program->fileJobs.WaitForJobs();
  EXPECT_EQ(Picture().State(), CustomImageState::None);  // decoded, not yet taken by a frame
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(program->fileJobs.Busy());
  EXPECT_EQ(Picture().State(), CustomImageState::Loaded);
  EXPECT_EQ(Picture().MaxX(), 3000 - CUSTOM_IMAGE_WIDTH);
  EXPECT_EQ(Picture().MaxY(), 2000 - CUSTOM_IMAGE_HEIGHT);
  EXPECT_EQ(dialogs.Calls().size(), 1u);  // the chooser, and no message box

  // With the decode over the page answers again: cancel closes it and drops the picture.
  ClickAt(kCancelX, kCancelY);
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
  EXPECT_EQ(Picture().State(), CustomImageState::None);
}

// A refused picture's box comes with the frame that takes the decode's end, and a page
// taken away while a decode runs (the controller unplugged) gets no picture afterwards.
TEST_F(FileJobsInTheWindow, ARefusalIsShownWhenTheDecodeEndsAndAClosedPageGetsNothing) {
  const std::string small = dir.File("small.png");
  ASSERT_TRUE(WritePatternPng(small, 100, 100));
  // A job ahead of the decode holds the worker through the first frame, however fast the
  // small picture decodes.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  program->fileJobs.Start<int>(
      [released] {
        released.wait();
        return 0;
      },
      [](int) {}, FileWorker::AtEnd::Abandon);
  dialogs.QueueFile(small);
  (void)Picture().LoadImage(dialogs, program->live.record);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(dialogs.Calls().size(), 1u);  // the chooser only, while the decode waits
  release.set_value();
  program->fileJobs.WaitForJobs();
  EXPECT_EQ(dialogs.Calls().size(), 1u);  // decoded, but no frame has taken the end yet
  EXPECT_FALSE(Frame());
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[1].text, kImageTooSmallText);

  const std::string photo = dir.File("photo.png");
  ASSERT_TRUE(WritePatternPng(photo, 640, 480));
  dialogs.QueueFile(photo);
  (void)Picture().LoadImage(dialogs, program->live.record);
  program->editorHost.Abandon();
  FinishFileJobs(program->fileJobs);
  EXPECT_FALSE(Picture().Decoding());
  EXPECT_EQ(Picture().State(), CustomImageState::None);
  EXPECT_EQ(program->live.record.SizeFlags() & SIZE_FLAG_CUSTOM_IMAGE_PRESENT, 0);
}

}  // namespace
}  // namespace torq::testing
