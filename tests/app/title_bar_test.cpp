// The title-bar buttons, the exit confirmation (by button and by Escape) and the About box.
#include <gtest/gtest.h>

#include "app/title_bar.h"
#include "shell_fixture.h"

namespace torq::testing {
namespace {

class TitleBarTest : public ShellFixture {
 protected:
  // A press and a release on window pixel (x, y), one frame each.
  bool ClickAt(float x, float y) {
    engine.SetMousePosition(x, y);
    engine.SetButtons(true, false);
    if (Frame()) return true;
    engine.SetButtons(false, false);
    return Frame();
  }
};

TEST(AboutBoxText, ShowsProgramInternalAndControllerVersions) {
  EXPECT_EQ(AboutBoxText(0, false),
            "PC Software v1.2\n\rInternal Firmware v2.33\n\rController Firmware v0. 0            \n\r"
            "Build Date - Jun 21 2012\n\r");
  // The minor number is padded with spaces to two characters; U marks an upgraded one.
  EXPECT_EQ(AboutBoxText(0x0205, true),
            "PC Software v1.2\n\rInternal Firmware v2.33\n\rController Firmware v2. 5 U          \n\r"
            "Build Date - Jun 21 2012\n\r");
  EXPECT_NE(AboutBoxText(0x0140, true).find("\n\rInternal Firmware v2.33\n\r"), std::string::npos);
}

TEST_F(TitleBarTest, AboutButtonShowsTheInformationBox) {
  program->shell.controllerFirmware = 0x0233;
  dialogs.QueueAnswer(MessageAnswer::Ok);
  EXPECT_FALSE(ClickAt(940 + 5, 8 + 5));
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  const DialogCall call = dialogs.Calls()[0];
  EXPECT_EQ(call.caption, "Torq Customizer");
  EXPECT_EQ(call.icon, MessageIcon::Information);
  EXPECT_EQ(call.buttons, MessageButtons::Ok);
  EXPECT_EQ(call.text, AboutBoxText(0x0233, false));
}

TEST_F(TitleBarTest, SupportButtonOpensTheSupportPage) {
  EXPECT_FALSE(ClickAt(13 + 19, 18 + 19));
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::OpenUrl);
  EXPECT_EQ(dialogs.Calls()[0].url, "https://support.example/");
}

TEST_F(TitleBarTest, MinimiseButtonMinimisesTheWindow) {
  EXPECT_FALSE(ClickAt(966 + 11, 8 + 11));
  EXPECT_TRUE(engine.IsMinimised());
  EXPECT_TRUE(dialogs.Calls().empty());
}

TEST_F(TitleBarTest, CloseButtonEndsTheProgramAfterTheRelease) {
  engine.SetMousePosition(992 + 11, 8 + 11);
  engine.SetButtons(true, false);
  EXPECT_FALSE(Frame());  // the press alone does nothing
  engine.SetButtons(false, false);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(program->shell.quitRequested);
}

TEST_F(TitleBarTest, CloseButtonWithUnsavedChangesAsksFirst) {
  program->live.unsavedChanges = true;
  dialogs.QueueAnswer(MessageAnswer::No);
  EXPECT_FALSE(ClickAt(992 + 11, 8 + 11));
  EXPECT_FALSE(program->shell.quitRequested);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "Controller updates not saved\nAre you sure you want to exit?");
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Question);

  dialogs.QueueAnswer(MessageAnswer::Yes);
  EXPECT_TRUE(ClickAt(992 + 11, 8 + 11));
}

struct EscapeCase {
  AppState state;
  bool unsaved;
  std::optional<MessageAnswer> answer;  // nullopt: no question may be asked
  bool ends;
};

TEST_F(TitleBarTest, EscapeFollowsTheExitConfirmation) {
  const EscapeCase cases[] = {
      // Writes, reads and firmware updates cannot be interrupted, asked or not.
      {STATE_WRITING_FLASH, true, std::nullopt, false},
      {STATE_FLASH_WRITE_WAIT, false, std::nullopt, false},
      {STATE_FIRMWARE_UPDATE, false, std::nullopt, false},
      {STATE_FIRMWARE_FINAL_NOTIFICATION, true, std::nullopt, false},
      // Elsewhere: no question without unsaved changes; with them only Yes ends. (On an
      // editor page Escape closes the page instead: tests/app/keyboard_scenario_test.cpp.)
      {STATE_WAITING, false, std::nullopt, true},
      {STATE_WORKING, false, std::nullopt, true},
      {STATE_UPDATE_ERROR, false, std::nullopt, true},
      {STATE_WORKING, true, MessageAnswer::Yes, true},
      {STATE_WORKING, true, MessageAnswer::No, false},
      {STATE_CONTROLLER_TWEEN_IN, true, MessageAnswer::Failed, false},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE("state " + std::to_string(StateNumber(c.state)) + (c.unsaved ? " unsaved" : ""));
    dialogs.ClearCalls();
    program->shell.appState = c.state;
    program->live.unsavedChanges = c.unsaved;
    if (c.answer && *c.answer != MessageAnswer::Failed) dialogs.QueueAnswer(*c.answer);
    engine.SetKeyThisFrame(HGEK_ESCAPE);
    EXPECT_EQ(program->frameLoop.Frame(), c.ends);
    engine.SetKeyThisFrame(0);
    EXPECT_EQ(dialogs.Calls().size(), c.answer ? 1u : 0u);
    // The frame ends at the key: the state update did not run.
    EXPECT_EQ(program->shell.appState, c.state);
  }
}

}  // namespace
}  // namespace torq::testing
