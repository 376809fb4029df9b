// The prompts the frame function shows before anything else: a newer program version,
// out-of-date controller firmware, and a failed record-only write.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/frame_loop.h"
#include "app/frame_prompts.h"
#include "connection/controller_connection.h"
#include "device/hid_device.h"
#include "platform/hid/hid_transport.h"
#include "shell_fixture.h"
#include "sim/virtual_controller.h"

namespace torq::testing {
namespace {

using FramePromptsTest = ShellFixture;

// Both flags are up, yet only the version question may appear. Frame() returns true when the
// program is to end, which here follows the error box.
TEST_F(FramePromptsTest, NewerVersionWinsOverFirmwareAndNoEndsWithTheUpgradeError) {
  program->shell.updateAvailable = true;
  program->shell.firmwareOutOfDate = true;
  // Answers are used in the order queued: No for the question, Ok for the error box.
  dialogs.QueueAnswer(MessageAnswer::No);
  dialogs.QueueAnswer(MessageAnswer::Ok);
  EXPECT_TRUE(program->frameLoop.Frame());
  // Exactly two calls also proves that the firmware question was not asked, since it would have
  // been a third.
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[0].text,
            "A newer version of this software is available online\n \nWould you like to download it now?\n \n");
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Question);
  EXPECT_EQ(dialogs.Calls()[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(dialogs.Calls()[1].text,
            "You must upgrade to the latest version of the app to ensure you have\nthe latest firmware upgrades for "
            "your controller.");
  EXPECT_EQ(dialogs.Calls()[1].icon, MessageIcon::Error);
}

// Either answer to the newer-version question ends the program, so it waits until the
// window rests: asked in the middle of a firmware update it ended the program with the
// firmware written but the defaults never written and no "updated" notice.
TEST_F(FramePromptsTest, NewerVersionWaitsUntilTheWindowRests) {
  // One way of being busy: set changes only the fields that make the window busy, on top of the
  // resting values the loop puts in first.
  struct Busy {
    const char* name;
    void (*set)(Program& program);
  };
  const Busy busy[] = {
      {"firmware update running",
       [](Program& p) {
         p.shell.appState = STATE_FIRMWARE_UPDATE;
         p.shell.firmwareBusy = true;
       }},
      {"firmware update waiting for the controller",
       [](Program& p) { p.shell.appState = STATE_FIRMWARE_FINAL_NOTIFICATION; }},
      {"full update running",
       [](Program& p) {
         p.shell.appState = STATE_FLASH_WRITE_WAIT;
         p.shell.writeOutcome = WriteOutcome::Running;
       }},
      {"record write asked for",
       [](Program& p) {
         // With syncWriteRequested true this state would mean the record-only write, which the
         // frame carries out itself; see FailedRecordOnlyWriteShowsTheErrorAndEnds.
         p.shell.appState = STATE_WRITING_FLASH;
         p.shell.syncWriteRequested = false;
       }},
      {"editor page open", [](Program& p) { p.shell.appState = STATE_EDITING_APP; }},
      {"controller fading in", [](Program& p) { p.shell.appState = STATE_CONTROLLER_TWEEN_IN; }},
      {"update starting at the next connect",
       [](Program& p) {
         // The state is the same as at rest, so autoUpdate alone has to hold the question back.
         p.shell.appState = STATE_WAITING;
         p.shell.autoUpdate = true;
       }},
  };
  for (const Busy& state : busy) {
    SCOPED_TRACE(state.name);
    // Each pass starts from rest, because the setters and the frame leave their changes behind.
    // The first case, for example, sets firmwareBusy; left at true it could hold the question back
    // in every later case and hide a missing check.
    program->shell.appState = STATE_WAITING;
    program->shell.firmwareBusy = false;
    program->shell.writeOutcome = WriteOutcome::None;
    program->shell.autoUpdate = false;
    program->shell.updateAvailable = true;
    state.set(*program);
    dialogs.ClearCalls();
    (void)program->frameLoop.Frame();
    EXPECT_TRUE(Boxes().empty()) << "asked while the window was busy";
    // The flag has to survive the frame, so that the question is postponed and not lost.
    EXPECT_TRUE(program->shell.updateAvailable);
  }
  // At rest the question comes.
  program->shell.appState = STATE_WAITING;
  // The last case set autoUpdate, so these fields are put back once more; otherwise the question
  // would still be waiting.
  program->shell.firmwareBusy = false;
  program->shell.writeOutcome = WriteOutcome::None;
  program->shell.autoUpdate = false;
  dialogs.ClearCalls();
  dialogs.QueueAnswer(MessageAnswer::No);
  dialogs.QueueAnswer(MessageAnswer::Ok);
  EXPECT_TRUE(program->frameLoop.Frame());
  EXPECT_EQ(Boxes().size(), 2u);
}

// Yes leads straight to the browser call and the end of the program, without the upgrade error
// that No brings, so one queued answer is enough.
TEST_F(FramePromptsTest, NewerVersionYesOpensTheDownloadPageAndEnds) {
  program->shell.updateAvailable = true;
  program->shell.downloadPageUrl = "https://download.example/torq";
  dialogs.QueueAnswer(MessageAnswer::Yes);
  EXPECT_TRUE(program->frameLoop.Frame());
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[1].kind, DialogCall::Kind::OpenUrl);
  EXPECT_EQ(dialogs.Calls()[1].url, "https://download.example/torq");
  // A launch that succeeds logs nothing; only a failed or refused one leaves a line.
  EXPECT_TRUE(logLines.empty());
}

// The launch is attempted and fails. The program still ends, and the log line names both the
// address and the error.
TEST_F(FramePromptsTest, FailedDownloadLaunchLogsTheShellErrorLine) {
  program->shell.updateAvailable = true;
  program->shell.downloadPageUrl = "https://download.example/torq";
  dialogs.QueueAnswer(MessageAnswer::Yes);
  dialogs.SetUrlResult(kOpenUrlFileNotFound);
  EXPECT_TRUE(program->frameLoop.Frame());
  EXPECT_TRUE(Logged("Open https://download.example/torq - Error ERROR_FILE_NOT_FOUND"));
}

// A file: address is turned down before the desktop is asked, so the question is the only dialog
// call. The log words the refusal like an access-denied result from the desktop.
TEST_F(FramePromptsTest, DownloadAddressThatIsNoWebPageIsRefusedAndLogged) {
  program->shell.updateAvailable = true;
  program->shell.downloadPageUrl = "file:///bin/sh";
  dialogs.QueueAnswer(MessageAnswer::Yes);
  EXPECT_TRUE(program->frameLoop.Frame());
  // Nothing reached the desktop; the refusal and the access-denied line are logged.
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_TRUE(Logged("Open file:///bin/sh - Error SE_ERR_ACCESSDENIED"));
}

// The download address comes from the network: a CR or LF in it must not forge a log line,
// and no escape sequence may reach the log.
TEST_F(FramePromptsTest, DownloadAddressWithControlCharactersLeavesTheLogClean) {
  program->shell.updateAvailable = true;
  program->shell.downloadPageUrl = "https://download.example/\r\nForged line\x1b[31m";
  dialogs.QueueAnswer(MessageAnswer::Yes);
  EXPECT_TRUE(program->frameLoop.Frame());
  ASSERT_FALSE(logLines.empty());
  for (const std::string& line : logLines) {
    SCOPED_TRACE(line);
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast prevents that.
    EXPECT_TRUE(std::none_of(line.begin(), line.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }));
  }
  EXPECT_TRUE(Logged("Open https://download.example/??Forged line?[31m - Error SE_ERR_ACCESSDENIED"));
}

TEST(ShellErrorLine, CoversTheTableAndNothingElse) {
  // The texts keep their %s: ShellErrorLine returns a format, and the address is filled in when
  // the line is logged.
  const std::pair<int, const char*> table[] = {
      {2, "Open %s - Error ERROR_FILE_NOT_FOUND"},    {3, "Open %s - Error ERROR_PATH_NOT_FOUND"},
      {5, "Open %s - Error SE_ERR_ACCESSDENIED"},     {8, "Open %s - Error SE_ERR_OOM"},
      {11, "Open %s - Error ERROR_BAD_FORMAT"},       {26, "Open %s - Error SE_ERR_SHARE"},
      {27, "Open %s - Error SE_ERR_ASSOCINCOMPLETE"}, {28, "Open %s - Error SE_ERR_DDETIMEOUT"},
      {29, "Open %s - Error SE_ERR_DDEFAIL"},         {30, "Open %s - Error SE_ERR_DDEBUSY"},
      {31, "Open %s - Error SE_ERR_NOASSOC"},         {32, "Open %s - Error SE_ERR_DLLNOTFOUND"},
  };
  int listed = 0;
  // The range reaches past both ends of the table and covers its gaps: 4 lies between two listed
  // results and must give null, as must -1 and 40.
  for (int result = -1; result <= 40; ++result) {
    const char* expected = nullptr;
    for (const auto& row : table) {
      if (row.first == result) expected = row.second;
    }
    if (expected != nullptr) ++listed;
    SCOPED_TRACE(result);
    if (expected == nullptr) {
      EXPECT_EQ(ShellErrorLine(result), nullptr);
    } else {
      ASSERT_NE(ShellErrorLine(result), nullptr);
      EXPECT_STREQ(ShellErrorLine(result), expected);
    }
  }
  // Counts the results that matched a row. A row outside the loop's range would never be compared,
  // and the count would then fall short of 12.
  EXPECT_EQ(listed, 12);
}

// Unlike the version question, a Yes here lets the program go on, so Frame() returns false and the
// update starts within the same frame.
TEST_F(FramePromptsTest, FirmwarePromptYesStartsTheUpdateAndGoesOn) {
  program->shell.firmwareOutOfDate = true;
  program->shell.appState = STATE_WORKING;
  // An upgraded controller is first told to drop its firmware identity, on this thread;
  // with no controller open that fails and the error panel follows.
  program->shell.alreadyUpgraded = true;
  dialogs.QueueAnswer(MessageAnswer::Yes);
  EXPECT_FALSE(program->frameLoop.Frame());
  EXPECT_FALSE(program->shell.firmwareOutOfDate);
  // Only the first box is pinned down, as the failure that follows may add others.
  ASSERT_GE(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text,
            "The firmware version on your controller is out of date\n \nWould you like to upgrade it now?\n \n");
  // The same frame's state update already ran state 14.
  EXPECT_EQ(program->shell.appState, STATE_UPDATE_ERROR);
  // The failed start clears neither flag: the firmware update still counts as busy, and autoUpdate
  // still asks for an update at the next connect.
  EXPECT_TRUE(program->shell.firmwareBusy);
  EXPECT_TRUE(program->shell.autoUpdate);
}

// Declining the firmware update also ends the program, after an error box of its own.
TEST_F(FramePromptsTest, FirmwarePromptNoEndsWithTheFirmwareError) {
  program->shell.firmwareOutOfDate = true;
  dialogs.QueueAnswer(MessageAnswer::No);
  dialogs.QueueAnswer(MessageAnswer::Ok);
  EXPECT_TRUE(program->frameLoop.Frame());
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[1].text,
            "You must upgrade to the latest version of the firmware for your\ncontroller to be able to use this "
            "software\n \n");
}

TEST_F(FramePromptsTest, FailedRecordOnlyWriteShowsTheErrorAndEnds) {
  // No controller is open, so the write cannot succeed.
  program->shell.syncWriteRequested = true;
  // This state together with syncWriteRequested makes the frame write the record itself, so the
  // failure shows up in this one call.
  program->shell.appState = STATE_WRITING_FLASH;
  program->shell.savedState = STATE_WORKING;
  dialogs.QueueAnswer(MessageAnswer::Ok);
  EXPECT_TRUE(program->frameLoop.Frame());
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text,
            "An error occurred when updating your controller\nplease remove your controller and restart the "
            "application\n");
  EXPECT_EQ(dialogs.Calls()[0].icon, MessageIcon::Error);
}

TEST_F(FramePromptsTest, RecordOnlyWriteReturnsToTheSavedState) {
  AddController();
  ASSERT_TRUE(setup.controller->Plug());
  // Its flash is empty: the connection says so and puts the built-in record in.
  dialogs.QueueAnswer(MessageAnswer::Ok);
  // This call makes the connection, whatever its name suggests: controllerConnected is checked
  // right after it.
  program->connection.WriteRadioState(nullptr);
  ASSERT_TRUE(program->shell.controllerConnected);
  // Drops the message about the empty flash, so that the check after the frame sees only what the
  // write itself showed.
  dialogs.ClearCalls();
  program->live.record.slotMode[2] = 0x13;  // the write stamps its own checksum
  program->shell.appState = STATE_WRITING_FLASH;
  // The write starts in STATE_WRITING_FLASH and must end here, in the state saved beforehand.
  program->shell.savedState = STATE_WORKING;
  program->shell.syncWriteRequested = true;
  EXPECT_FALSE(program->frameLoop.Frame());
  EXPECT_TRUE(dialogs.Calls().empty());
  // The request is used up by the write, so the next frame does not write again.
  EXPECT_FALSE(program->shell.syncWriteRequested);
  EXPECT_EQ(program->shell.appState, STATE_WORKING);
  // The record is in the controller's flash.
  auto stored = setup.controller->ReadFlash(kConfigurationRecordAddress, CONFIG_RECORD_SIZE);
  // The flash holds the record in its in-memory layout, so slotMode[2] is found two bytes after
  // the start of the field.
  EXPECT_EQ(stored[offsetof(ConfigurationRecord, slotMode) + 2], 0x13);
}

// A write that has already failed ends the program at once. The update flag is raised as well and
// no answer is queued, to show that the failure is looked at before the version question.
TEST_F(FramePromptsTest, StopAfterErrorEndsBeforeAnyPrompt) {
  program->shell.writeOutcome = WriteOutcome::Failed;
  program->shell.updateAvailable = true;
  EXPECT_TRUE(program->frameLoop.Frame());
  EXPECT_TRUE(dialogs.Calls().empty());
}

}  // namespace
}  // namespace torq::testing
