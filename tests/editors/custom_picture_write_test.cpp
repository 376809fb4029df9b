// The confirmed custom picture is what the next write puts into the controller's flash.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/configuration_record.h"
#include "controller/update_worker.h"
#include "editors/custom_image_editor.h"
#include "platform/engine/headless/headless_engine.h"
#include "tests/support/controller_fixture.h"
#include "tests/support/file_jobs.h"
#include "tests/support/pattern_picture.h"
#include "tests/support/stamped_record.h"
#include "tests/support/temp_dir.h"

namespace torq::testing {
namespace {

class CustomPictureWrite : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    editor = std::make_unique<CustomImageEditor>(engine, workspace->customImage, files, &workspace->customImageHeld);
    workspace->live.record = DefaultRecord();
    workspace->live.record.slots[2].featureCode = FEATURE_CODE_BASE + FEATURE_CUSTOM_IMAGE;
    workspace->live.record.slotMode[2] = MODE_NOT_ACTIVE;
    setup.controller->FillFlash(CUSTOM_IMAGE_ADDRESS, CUSTOM_IMAGE_SIZE, 0x5A);
  }
  void TearDown() override {
    if (editor) editor->DiscardImage(workspace->live.record);
    ControllerFixture::TearDown();
  }

  TempDir dir{"torq-custom-picture-write"};
  FileWorker files;
  HeadlessEngine engine;
  std::unique_ptr<CustomImageEditor> editor;
};

TEST_F(CustomPictureWrite, TheDraggedWindowLandsAtItsAddressAndTheRecordAnnouncesIt) {
  ASSERT_TRUE(WritePatternPng(dir.File("photo.png"), 640, 480));
  dialogs.QueueFile(dir.File("photo.png"));
  ASSERT_EQ(LoadPicture(*editor, files, dialogs, workspace->live.record), ImageLoadResult::Loaded);
  editor->PanStep(1, 200, 400);
  editor->PanStep(1, 150, 380);
  editor->Apply(workspace->live, 2);

  ASSERT_TRUE(WriteAll(device).Ok());

  EXPECT_TRUE(MessageBoxes().empty());
  const CustomImageBuffer expected = ExpectedWindow(50, 20);
  EXPECT_EQ(Flash(CUSTOM_IMAGE_ADDRESS, CUSTOM_IMAGE_SIZE),
            std::vector<std::uint8_t>(expected.begin(), expected.end()));
  // The stored record says a picture is there but, on a slot that is not active, not shown.
  const std::vector<std::uint8_t> record = Flash(CONFIG_RECORD_ADDRESS, sizeof(ConfigurationRecord));
  const std::uint16_t sizeFlags = static_cast<std::uint16_t>(record[4] | record[5] << 8);
  EXPECT_EQ(sizeFlags & (SIZE_FLAG_CUSTOM_IMAGE_PRESENT | SIZE_FLAG_CUSTOM_IMAGE_ACTIVE),
            SIZE_FLAG_CUSTOM_IMAGE_PRESENT);
}

// After a restart the program holds no picture: the Custom Image slot's colour changed and
// written leaves the picture on the controller byte for byte (and the record still says a
// picture is there), where the write used to erase it and put 40,960 zero bytes there.
TEST_F(CustomPictureWrite, AColourChangeAfterARestartLeavesThePictureByteForByte) {
  // The controller as a write of an earlier run left it: a picture, announced by the record.
  ConfigurationRecord stored = workspace->live.record;
  stored.SetSizeFlags(static_cast<std::uint16_t>(RECORD_SIZE_VALUE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT));
  stored = StampedAsWritten(stored);
  setup.controller->ProgramFlash(CONFIG_RECORD_ADDRESS, stored.Bytes());
  std::vector<std::uint8_t> picture(CUSTOM_IMAGE_SIZE);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 13 + 1);
  setup.controller->ProgramFlash(CUSTOM_IMAGE_ADDRESS, picture);

  // This run connects to it, and only the colour of the slot changes.
  workspace->connection.SetTransport(setup.transport);
  workspace->connection.WriteRadioState(nullptr);
  ASSERT_TRUE(workspace->status.controllerConnected);
  SetIconColour(workspace->live, 2, 5);
  ASSERT_TRUE(WriteAll(workspace->connection.Device()).Ok());

  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Flash(CUSTOM_IMAGE_ADDRESS, CUSTOM_IMAGE_SIZE), picture);
  const std::vector<std::uint8_t> record = Flash(CONFIG_RECORD_ADDRESS, sizeof(ConfigurationRecord));
  EXPECT_EQ(record[0x50C + 2 * 4], 5);
  const std::uint16_t sizeFlags = static_cast<std::uint16_t>(record[4] | record[5] << 8);
  EXPECT_EQ(sizeFlags & SIZE_FLAG_CUSTOM_IMAGE_PRESENT, SIZE_FLAG_CUSTOM_IMAGE_PRESENT);
}

}  // namespace
}  // namespace torq::testing
