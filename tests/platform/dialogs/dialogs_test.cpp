// The dialogs layer: which addresses may be opened, file filters and chooser arguments,
// the launch result mapping, the child process runner and the scripted backend.
#include <gtest/gtest.h>

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/dialogs/system/child_process.h"
#include "platform/dialogs/system/system_dialogs.h"
#include "tests/support/log_lines.h"

#include <atomic>
#include <cerrno>
#include <thread>

namespace torq {
namespace {

// Pins down the steps around a desktop dialog separately: an address is checked, a filter text is
// split, an argument vector is built for zenity or kdialog, and the helper's output or exit code
// is turned back into a result. RunChild and FindProgram are tested against real programs, so echo
// and false must be installed. OpenUrl is driven through ScriptedDialogs, which records calls
// instead of opening anything. Its scripted answers form queues that calls consume, and the
// threaded test shares one between two threads.
TEST(IsWebAddress, OnlyHttpAndHttpsWithSomethingAfterTheScheme) {
  // The refused entries cover local paths, other schemes, a leading dash that a helper could take
  // for an option, bare schemes, and a space or line break inside an otherwise valid address. The
  // upper-case HTTPS entry shows that the scheme is compared without regard to case.
  const std::pair<const char*, bool> cases[] = {
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"-e", false},
      {"http:", false},
      {"https:", false},
      {"ftp://example.com", false},
      {"https://a b", false},
      {"https://x\n--help", false},
      {"http://example.com", true},
      {"HTTPS://Example.com/support", true},
      {"https://www.torq-gaming.example/download?v=1.3", true},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(IsWebAddress(url), allowed) << url;
}

// The text alternates description and patterns, split at '|', and the closing "||" must not add an
// empty filter. Patterns are split at ';' and lose surrounding blanks, so "*.jpg; *.jpeg" gives
// "*.jpg" and "*.jpeg".
TEST(ParseFileFilter, PairsOfDescriptionAndPatterns) {
  auto filters = ParseFileFilter("Controller Profiles|*.profile||");
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].description, "Controller Profiles");
  EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.profile"});

  filters = ParseFileFilter("Pictures|*.png;*.jpg; *.jpeg|All files|*||");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.png", "*.jpg", "*.jpeg"}));
  EXPECT_EQ(filters[1].description, "All files");
  EXPECT_TRUE(ParseFileFilter("").empty());
  // A description with no pattern part makes no filter at all, rather than one that matches
  // nothing.
  EXPECT_TRUE(ParseFileFilter("no patterns").empty());
}

// The two helpers take the same filter in different forms: zenity as a named option with " | "
// between description and patterns, kdialog as a positional argument with the patterns in
// brackets. The kdialog filter follows the start folder, so "." has to fill that place when no
// folder is remembered.
TEST(ChooserArguments, AreOneArgumentPerWordWithTheFilter) {
  auto zenity = ZenityArguments("/usr/bin/zenity", FileDialogKind::Save, "Controller Profiles|*.profile||");
  EXPECT_EQ(zenity, (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--save", "--confirm-overwrite",
                                              "--title=Save", "--file-filter=Controller Profiles | *.profile"}));
  auto kdialog = KdialogArguments("/usr/bin/kdialog", FileDialogKind::Open, "Pictures|*.png;*.jpg||");
  EXPECT_EQ(kdialog,
            (std::vector<std::string>{"/usr/bin/kdialog", "--getopenfilename", ".", "Pictures (*.png *.jpg)"}));
}

// The added trailing slash marks the path as a folder to open in; without it the last part would
// read as a proposed file name. The space in "My Profiles" needs no quoting because the path is
// one element of the vector. An empty filter adds no argument.
TEST(ChooserArguments, OpenInTheRememberedFolder) {
  auto zenity = ZenityArguments("/usr/bin/zenity", FileDialogKind::Open, "", "/home/player/My Profiles");
  EXPECT_EQ(zenity, (std::vector<std::string>{"/usr/bin/zenity", "--file-selection",
                                              "--filename=/home/player/My Profiles/", "--title=Open"}));
  auto kdialog = KdialogArguments("/usr/bin/kdialog", FileDialogKind::Save, "", "/home/player/My Profiles");
  EXPECT_EQ(kdialog, (std::vector<std::string>{"/usr/bin/kdialog", "--getsavefilename", "/home/player/My Profiles/"}));
}

// Zenity would otherwise read tags in the text as formatting, hence --no-markup. Joining the text
// to --text= keeps it in the same argument as its option, whatever it starts with.
TEST(MessageArguments, KeepTheTextOneArgumentAndNeverMarkup) {
  auto question = ZenityMessageArguments("/usr/bin/zenity", "Torq Customizer", "Exit?\n<b>now</b> & then",
                                         MessageIcon::Question, MessageButtons::YesNo);
  EXPECT_EQ(question,
            (std::vector<std::string>{"/usr/bin/zenity", "--question", "--ok-label=Yes", "--cancel-label=No",
                                      "--no-markup", "--title=Torq Customizer", "--text=Exit?\n<b>now</b> & then"}));
  auto error =
      ZenityMessageArguments("/usr/bin/zenity", "Torq Customizer", "--help", MessageIcon::Error, MessageButtons::Ok);
  EXPECT_EQ(error[1], "--error");
  EXPECT_EQ(error.back(), "--text=--help");  // a text that looks like an option stays text
  auto kdialog = KdialogMessageArguments("/usr/bin/kdialog", "Torq Customizer", "Done", MessageIcon::Information,
                                         MessageButtons::Ok);
  EXPECT_EQ(kdialog, (std::vector<std::string>{"/usr/bin/kdialog", "--title", "Torq Customizer", "--msgbox", "Done"}));
}

// The extension is added only when the last path component has none: the dot in the folder "p.d"
// does not count, and "best.profile" is not extended twice. Names chosen for opening stay as they
// are, since the file already exists under that name. Output that is just a newline means no path
// was chosen.
TEST(ChosenPath, DropsTheNewlineAndAddsTheExtensionToSavedNames) {
  EXPECT_EQ(ChosenPath("/home/p/best\n", FileDialogKind::Save, "profile"), "/home/p/best.profile");
  EXPECT_EQ(ChosenPath("/home/p/best.profile\n", FileDialogKind::Save, "profile"), "/home/p/best.profile");
  EXPECT_EQ(ChosenPath("/home/p.d/best\n", FileDialogKind::Save, "profile"), "/home/p.d/best.profile");
  EXPECT_EQ(ChosenPath("/home/p/picture\n", FileDialogKind::Open, "png"), "/home/p/picture");
  EXPECT_EQ(ChosenPath("\n", FileDialogKind::Open, "png"), std::nullopt);
}

TEST(OpenUrlResult, MapsLaunchFailuresOntoShellResults) {
  // A nonzero spawnError is the errno of a failed start and decides the result alone. The exit
  // code counts once exited is true; a helper still running, as in the last row, counts as
  // success.
  struct Case {
    int spawnError;
    bool exited;
    int exitCode;
    int expected;
  } cases[] = {
      {ENOENT, false, 0, kOpenUrlFileNotFound},
      {ENOTDIR, false, 0, kOpenUrlPathNotFound},
      {EACCES, false, 0, kOpenUrlAccessDenied},
      {ENOMEM, false, 0, kOpenUrlOutOfMemory},
      {EAGAIN, false, 0, kOpenUrlOutOfMemory},
      {ENOEXEC, false, 0, kOpenUrlBadFormat},
      {0, true, 1, kOpenUrlBadFormat},
      {0, true, 2, kOpenUrlFileNotFound},
      {0, true, 3, kOpenUrlNoAssociation},
      {0, true, 4, kOpenUrlDdeFail},
      {0, true, 0, kOpenUrlSuccess},
      {0, false, 0, kOpenUrlSuccess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenUrlResult(c.spawnError, c.exited, c.exitCode), c.expected) << c.spawnError << " " << c.exitCode;
  }
  // Callers following the ShellExecute convention treat any value above 32 as success, so this
  // constant must stay over that limit.
  EXPECT_GT(kOpenUrlSuccess, 32);
}

TEST(ChildProcess, RunsWithAnArgumentVectorAndCapturesOutput) {
  // FindProgram takes a bare name; the last check below shows that a name containing a slash is
  // refused even where such a file could exist.
  auto echo = FindProgram("echo");
  ASSERT_TRUE(echo.has_value());
  // Shell syntax in an argument is just text.
  ChildResult result = RunChild({*echo, "$(id); rm -rf /tmp/nothing"}, true, std::chrono::seconds(10));
  EXPECT_EQ(result.spawnError, 0);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "$(id); rm -rf /tmp/nothing\n");

  auto falseProgram = FindProgram("false");
  ASSERT_TRUE(falseProgram.has_value());
  EXPECT_EQ(RunChild({*falseProgram}, false, std::chrono::seconds(10)).exitCode, 1);
  // A program that cannot be started is reported through spawnError, so it stays distinct from one
  // that ran and returned a failing exit code.
  EXPECT_EQ(RunChild({"/nonexistent/program"}, false, std::chrono::seconds(1)).spawnError, ENOENT);
  EXPECT_FALSE(FindProgram("no-such-program-torq").has_value());
  EXPECT_FALSE(FindProgram("../bin/echo").has_value());
}

TEST(Dialogs, OpenUrlRefusesEverythingButWebPagesAndLogsIt) {
  ScriptedDialogs dialogs;
  testing::LogLines log;
  dialogs.SetLogSink(&log);
  EXPECT_EQ(dialogs.OpenUrl("file:///bin/sh"), kOpenUrlAccessDenied);
  // The line break could otherwise start a forged second line in the log, so the address must be
  // refused and also be cleaned before it is logged.
  EXPECT_EQ(dialogs.OpenUrl("https://evil.example/\r\nInjected"), kOpenUrlAccessDenied);
  EXPECT_TRUE(dialogs.Calls().empty());  // nothing reached the backend
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Refused to open \"file:///bin/sh\": only http and https addresses are opened");
  EXPECT_EQ(lines[1].find('\n'), std::string::npos);  // control characters stay out of the log

  EXPECT_EQ(dialogs.OpenUrl("https://www.torq-gaming.example/support"), kOpenUrlSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].url, "https://www.torq-gaming.example/support");
}

TEST(ScriptedDialogs, AnswersInOrderAndFlagsWhatItCannotAnswer) {
  ScriptedDialogs dialogs;
  dialogs.QueueAnswer(MessageAnswer::Yes);
  // The first question consumes the Yes. The Ok survives the second question and is then used up
  // by ShowInformation, which accepts it.
  dialogs.QueueAnswer(MessageAnswer::Ok);
  EXPECT_TRUE(dialogs.AskYesNo("first?"));
  EXPECT_FALSE(dialogs.HasUnansweredCall());
  // An ok queued for a question does not fit: the question fails, the ok stays queued.
  EXPECT_FALSE(dialogs.AskYesNo("second?"));
  EXPECT_TRUE(dialogs.HasUnansweredCall());
  EXPECT_EQ(dialogs.PendingAnswers(), 1u);
  dialogs.ShowInformation("notice");
  EXPECT_EQ(dialogs.Calls().back().answer, MessageAnswer::Ok);
  EXPECT_EQ(dialogs.Calls().back().caption, "Torq Customizer");

  dialogs.QueueFile("/tmp/a.profile");
  // An empty optional is a scripted cancel. It counts as an answer, so the call returns nothing
  // without being flagged as unanswered.
  dialogs.QueueFile(std::nullopt);
  EXPECT_EQ(dialogs.SaveFile("Controller Profiles|*.profile||", "profile"), "/tmp/a.profile");
  EXPECT_EQ(dialogs.OpenFile("Controller Profiles|*.profile||", "profile"), std::nullopt);
  EXPECT_EQ(dialogs.Calls().back().fileKind, FileDialogKind::Open);
  EXPECT_FALSE(dialogs.Calls().back().unanswered);
}

}  // namespace
}  // namespace torq

namespace torq {
namespace {

// The update worker reports a failure with a box from its own thread while the main thread
// may be queueing answers: both sides at once must neither race nor deadlock.
TEST(ScriptedDialogsThreaded, BoxesFromTwoThreadsWithAnAnswerSource) {
  ScriptedDialogs dialogs;
  std::atomic<int> asked{0};
  // The source calls back into the same object, so it must not run while a non-recursive lock
  // needed by QueueAnswer is held. The counter is atomic because either thread may trigger the
  // source.
  dialogs.SetAnswerSource([&] {
    ++asked;
    dialogs.QueueAnswer(MessageAnswer::Ok);
  });
  auto showMany = [&dialogs] {
    for (int i = 0; i < 200; ++i) dialogs.ShowError("failure " + std::to_string(i));
  };
  std::thread worker(showMany);
  for (int i = 0; i < 100; ++i) dialogs.QueueAnswer(MessageAnswer::Ok);
  showMany();
  // The join has to come before the counts are read, as the worker may still be adding calls until
  // then.
  worker.join();
  EXPECT_EQ(dialogs.Calls().size(), 400u);
  EXPECT_FALSE(dialogs.HasUnansweredCall());
  // Answers are conserved: those queued equal the 400 consumed plus those left over. If the source
  // ran 305 times, 405 were queued and 5 must still be pending.
  EXPECT_EQ(asked + 100, 400 + static_cast<int>(dialogs.PendingAnswers()));
}

}  // namespace
}  // namespace torq
