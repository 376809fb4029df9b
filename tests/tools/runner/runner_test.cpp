// torq-demo --headless: scripts drive the real program; the transcript records what it did.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/title_bar.h"
#include "tests/support/scenario_run.h"
#include "tools/runner/command_registry.h"
#include "tools/runner/scenario_runner.h"
#include "tools/runner/trace_lines.h"
#include "tools/runner/transcript.h"

namespace torq {
namespace {

// Runs short scripts through the built headless program and judges them by exit code and by the
// JSON events in the transcript; the plain tests further down call the parsing and line-writing
// functions directly. In the fixture, Run executes a script to its end and reloads events, and
// Find then searches them by field, so events and the indexes Find returns belong to the latest
// Run only. Exit code 0 means the script ran through or the program ended first, 1 that a command
// or expectation stopped the script, and 2 that the run could not be set up.
class RunnerTest : public testing::ScenarioTest {
 protected:
  // Runs the script; returns the exit code and fills `events` with the transcript.
  int Run(const std::string& script) {
    // The qualified name is needed, as a bare Run would call this method again. This method also
    // hides the base's Run, including its form with extra program arguments.
    const int code = ScenarioTest::Run(script);
    events = TranscriptEvents();
    // A fatal ASSERT returns void and cannot stand in a method that returns int. The caller still
    // receives -1, so its own comparison with the expected code fails too.
    EXPECT_NE(code, -1) << "torq-demo did not end by itself";
    return code;
  }

  // Index of the first event from `from` on that has every field of `fields` with its value
  // and fits `fits`, or -1.
  int Find(const nlohmann::json& fields, int from = 0,
           const std::function<bool(const nlohmann::json&)>& fits = nullptr) const {
    // A start at or past the end gives -1. A negative start would turn into a huge index, so an
    // earlier result has to be checked before it is used to build on.
    for (int i = from; i < static_cast<int>(events.size()); ++i) {
      const nlohmann::json& event = events[static_cast<std::size_t>(i)];
      bool all = !fits || fits(event);
      // contains must come first: operator[] on a const object requires the key to exist. It also
      // means that a wanted null matches only an event that has the field, not one that lacks it.
      for (const auto& [key, value] : fields.items()) all = all && event.contains(key) && event[key] == value;
      if (all) return i;
    }
    return -1;
  }

  std::vector<nlohmann::json> events;
};

// A named pipe where the log goes (the program's own folder) is left alone: the program
// starts and runs without a log file instead of waiting for a reader for good.
TEST_F(RunnerTest, NamedPipeInTheLogsPlaceDoesNotHoldTheStart) {
  const std::string log = Path("TorqCustomizer.log");
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  EXPECT_EQ(Run("frames 3\n"), 0);
  // Still a pipe after the run: the program neither removed it nor put a regular file in its
  // place.
  EXPECT_EQ(std::filesystem::status(log).type(), std::filesystem::file_type::fifo);
}

TEST_F(RunnerTest, AboutButtonShowsTheAboutTextThenEscapeEnds) {
  ASSERT_EQ(Run("# the About box, then leave\nclick 940 8\nanswer ok\nkey escape\n"), 0);
  // A braced list of pairs that each start with a string becomes a JSON object, so these six
  // fields must all match within one event.
  int box = Find({{"event", "message"},
                  {"text", AboutBoxText(0, false)},
                  {"caption", "Torq Customizer"},
                  {"icon", "information"},
                  {"buttons", "ok"},
                  {"answer", "ok"}});
  ASSERT_GE(box, 0);
  int exit = Find({{"event", "exit"}}, box + 1);
  EXPECT_GT(exit, box);
  EXPECT_EQ(Find({{"event", "exit"}}), exit);  // only one, after the box
  EXPECT_EQ(events.back()["event"], "exit");
}

TEST_F(RunnerTest, BoxWithoutAnAnswerStopsTheScript) {
  EXPECT_EQ(Run("click 940 8\nframes 5\n"), 1);
  // The box is recorded although nobody answered it, with null as its answer. The absent exit
  // event shows that the script was stopped while the program had not left by itself.
  EXPECT_GE(Find({{"event", "message"}, {"answer", nullptr}}), 0);
  EXPECT_LT(Find({{"event", "exit"}}), 0);
}

TEST_F(RunnerTest, AnswerThatDoesNotFitTheBoxStopsTheScript) {
  EXPECT_EQ(Run("click 940 8\nanswer yes\nframes 1\n"), 1);
}

TEST_F(RunnerTest, CloseButtonEndsTheProgramAndTheRestIsIgnored) {
  // The click at 1000 15 ends the program. Both lines after it would give 1 if they were run, so
  // the 0 proves that they were skipped.
  ASSERT_EQ(Run("frames 3\nexpect-state 0\nclick 1000 15\nexpect-state 5\nbogus command\n"), 0);
  EXPECT_GE(Find({{"event", "exit"}}), 0);
  EXPECT_LT(Find({{"event", "message"}}), 0);  // nothing unsaved: no question
}

TEST_F(RunnerTest, FailedExpectationsAndBadLinesStopWithAnError) {
  // The first two scripts expect what is not so after one frame: the state is still 0 and the
  // program is still running. The other four hold lines the runner cannot carry out.
  EXPECT_EQ(Run("frames 1\nexpect-state 5\n"), 1);
  EXPECT_EQ(Run("frames 1\nexpect-exit\n"), 1);
  EXPECT_EQ(Run("no-such-command 1\n"), 1);
  EXPECT_EQ(Run("frames many\n"), 1);
  EXPECT_EQ(Run("press middle\n"), 1);
  EXPECT_EQ(Run("mouse 10\n"), 1);
  // The transcript is still written.
  EXPECT_TRUE(std::filesystem::exists(Path("transcript.jsonl")));
}

TEST_F(RunnerTest, MissingScriptIsASetupError) {
  const std::chrono::seconds limit(60);
  // Started without the fixture's Run, which would supply a script. Here the command line is
  // complete and only the file is absent; the second call lacks the options themselves. Both give
  // 2, apart from the 1 of a script that fails while running.
  EXPECT_EQ(testing::RunProgram({TORQ_DEMO_BINARY, "--headless", "--script", Path("none.txt"), "--transcript",
                                 Path("transcript.jsonl")},
                                {}, limit),
            2);
  EXPECT_EQ(testing::RunProgram({TORQ_DEMO_BINARY, "--headless"}, {}, limit), 2);
}

TEST_F(RunnerTest, SupportButtonOpensTheSupportPage) {
  ASSERT_EQ(Run("click 30 35\nframes 1\n"), 0);
  // Find calls the predicate before it compares the fields, so it also sees events without a url.
  // The default given to value() keeps those from throwing.
  EXPECT_GE(Find({{"event", "open-url"}}, 0,
                 [](const nlohmann::json& event) { return event.value("url", "").starts_with("http"); }),
            0);
}

TEST_F(RunnerTest, ScreenshotIsTheWholeWindowAsPng) {
  std::string shot = Path("waiting.png");
  ASSERT_EQ(Run("frames 2\nscreenshot " + shot + "\n"), 0);
  std::ifstream file(shot, std::ios::binary);
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes each.
  // That puts the width at byte 16 and the height at byte 20, so 24 bytes are enough. A missing or
  // shorter file sets the stream's fail state, which the ASSERT after the read catches.
  std::vector<unsigned char> header(24);
  file.read(reinterpret_cast<char*>(header.data()), 24);
  ASSERT_TRUE(file);
  EXPECT_EQ(header[1], 'P');
  EXPECT_EQ(header[2], 'N');
  EXPECT_EQ(header[3], 'G');
  // PNG stores its integers high byte first. A width of 00 00 04 00 gives 4 << 8 = 1024, and a
  // height of 00 00 02 58 gives 512 + 88 = 600.
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  EXPECT_EQ(be32(16), 1024);
  EXPECT_EQ(be32(20), 600);
}

TEST(SplitScriptLine, WordsQuotesAndComments) {
  std::vector<std::string> words;
  ASSERT_TRUE(SplitScriptLine("  click 940  8\tleft # About", words));
  EXPECT_EQ(words, (std::vector<std::string>{"click", "940", "8", "left"}));
  ASSERT_TRUE(SplitScriptLine("choose-file \"/tmp/my # profile.profile\"", words));
  EXPECT_EQ(words, (std::vector<std::string>{"choose-file", "/tmp/my # profile.profile"}));
  // words still holds the two entries of the call before, so finding it empty shows that the
  // function clears its output first.
  ASSERT_TRUE(SplitScriptLine("# only a comment", words));
  EXPECT_TRUE(words.empty());
  // A quote that is never closed is an error, not a word that runs to the end of the line.
  EXPECT_FALSE(SplitScriptLine("choose-file \"/tmp/open", words));
}

// torq-demo's command line: what each case leaves in the options, or the error it gives.
TEST(RunnerArguments, ParsesTheRunnerLineAndRefusesWhatIsNotOne) {
  struct Case {
    std::vector<std::string> arguments;  // after the program name
    bool ok;
    bool isRunner;
    std::string error;
  };
  const Case cases[] = {
      {{}, true, false, ""},
      {{"--settings-url", "http://x/s.xml"}, true, false, ""},
      {{"--headless", "--script", "s.txt", "--transcript", "t.jsonl"}, true, true, ""},
      {{"--script", "s.txt", "--transcript", "t.jsonl", "--headless", "--script", "last.txt"}, true, true, ""},
      {{"--headless", "--script", "s.txt"}, false, true, "--headless needs --script FILE and --transcript OUT.jsonl"},
      {{"--script", "s.txt"}, false, false, "--script, --transcript, --flash-out and --state-dir need --headless"},
      {{"--headless", "--script"}, false, false, "--script needs a value"},
      {{"--headless", "--transcript", "t.jsonl", "--script", "s.txt", "--state-dir"},
       false,
       false,
       "--state-dir needs a value"},
      {{"--headless", "--script", "s.txt", "--transcript", "t.jsonl", "--control", "p"},
       false,
       true,
       "--scale and --control are for the window, not --headless"},
      {{"--control", "p"}, true, false, ""},
      {{"--bogus"}, false, false, "unknown argument \"--bogus\""},
      {{"--headless", "stray", "--script", "s.txt", "--transcript", "t.jsonl"},
       false,
       true,
       "unknown argument \"stray\""},
      {{"--help"}, false, false, "unknown argument \"--help\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> line = {"torq-demo"};
    line.insert(line.end(), c.arguments.begin(), c.arguments.end());
    RunnerOptions options;
    bool isRunner = false;
    std::string error;
    // The leading :: matters: inside torq, plain testing finds torq::testing, the test support,
    // instead of GoogleTest's namespace.
    const std::string label = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(ParseRunnerArguments(line, options, isRunner, error), c.ok) << label;
    EXPECT_EQ(error, c.error) << label;
    // isRunner counts only for an accepted line; in the rows with ok false that column is not
    // compared. The error text is compared in both cases and must be empty on success.
    if (c.ok) {
      EXPECT_EQ(isRunner, c.isRunner) << label;
    }
  }
  RunnerOptions options;
  bool isRunner = false;
  std::string error;
  ASSERT_TRUE(ParseRunnerArguments(
      {"torq-demo", "--headless", "--script", "a b.txt", "--transcript", "t.jsonl", "--settings-url",
       "http://127.0.0.1:9/s.xml", "--flash-out", "f.bin", "--state-dir", "/tmp/state", "--script", "last.txt"},
      options, isRunner, error))
      << error;
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.scriptPath, "last.txt");  // a repeated option: the last one counts
  EXPECT_EQ(options.transcriptPath, "t.jsonl");
  EXPECT_EQ(options.settingsUrl, "http://127.0.0.1:9/s.xml");
  EXPECT_EQ(options.flashOutPath, "f.bin");
  EXPECT_EQ(options.stateDir, "/tmp/state");
  RunnerOptions window;
  ASSERT_TRUE(ParseRunnerArguments({"torq-demo", "--control", "/tmp/demo pipe"}, window, isRunner, error)) << error;
  EXPECT_EQ(window.controlPath, "/tmp/demo pipe");
}

// The result includes the surrounding quotes. A byte that is not valid UTF-8 becomes U+FFFD, the
// bytes EF BF BD. The literals in that case are split before the b because a hex escape takes in
// all hex digits that follow it.
TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(JsonString("PC Software v1.2\n\r"), "\"PC Software v1.2\\n\\r\"");
  EXPECT_EQ(JsonString("a\"b\\c\td"), "\"a\\\"b\\\\c\\td\"");
  EXPECT_EQ(JsonString(std::string("x\x01y", 3)), "\"x\\u0001y\"");
  EXPECT_EQ(JsonString("Caf\xC3\xA9"), "\"Caf\xC3\xA9\"");  // UTF-8 stays as it is
  // A byte that is no UTF-8 (a file name in another encoding) must not break the line.
  EXPECT_EQ(JsonString("a\xFF"
                       "b"),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

// dump-trace's lines as the README gives them; "dropped" only on a lost answer.
TEST(TraceJsonLines, OneObjectAReportWithTimeDirectionAndHex) {
  const std::vector<TraceEntry> trace = {
      {12, TraceDirection::Out, {0x00, 0x51, 0xAB}, false},
      {13, TraceDirection::In, {0x00, 0xFF}, false},
      {14, TraceDirection::In, {0x0F}, true},
  };
  EXPECT_EQ(TraceJsonLines(trace),
            "{\"t_ms\":12,\"dir\":\"out\",\"hex\":\"0051ab\"}\n"
            "{\"t_ms\":13,\"dir\":\"in\",\"hex\":\"00ff\"}\n"
            "{\"t_ms\":14,\"dir\":\"in\",\"hex\":\"0f\",\"dropped\":true}\n");
  // Each object brings its own line end, so an empty trace gives an empty string and not a blank
  // line.
  EXPECT_EQ(TraceJsonLines({}), "");
}

// The line layout the tests and the README rely on: no spaces, fields in the order added.
TEST(TranscriptEvent, WritesOneCompactObjectWithItsFieldsInOrder) {
  EXPECT_EQ(TranscriptEvent("message")
                .Text("caption", "Torq Customizer")
                .Text("text", "Line one\nLine \"two\"")
                .Text("icon", "error")
                .Text("buttons", "ok")
                .Null("answer")
                .Line(),
            "{\"event\":\"message\",\"caption\":\"Torq Customizer\",\"text\":\"Line one\\nLine \\\"two\\\"\","
            "\"icon\":\"error\",\"buttons\":\"ok\",\"answer\":null}");
  EXPECT_EQ(TranscriptEvent("state").Number("from", 0).Number("to", 14).Number("frame", -1).Line(),
            "{\"event\":\"state\",\"from\":0,\"to\":14,\"frame\":-1}");
}

}  // namespace
}  // namespace torq

namespace torq {
namespace {

TEST_F(RunnerTest, ConnectFadesInOverThirtyFramesAndTheMenuSwallowsItsClosingPress) {
  // The same point is clicked twice. Had the first press reached the button as well, its box would
  // have stood unanswered during the next frames and stopped the script with 1. The second press
  // opens the box, which shows that the point does lie on the button.
  ASSERT_EQ(Run("controller plug\nframes 40\nexpect-state 5\n"
                "click 499 104 right   # slot 3's menu\n"
                "frames 2\n"
                "click 945 13          # outside the menu: closes it, and must not reach the About button\n"
                "frames 2\n"
                "click 945 13\nanswer ok\n"
                "key escape\n"),
            0);
  int in = Find({{"event", "state"}, {"from", 0}, {"to", 1}});
  int working = Find({{"event", "state"}, {"from", 1}, {"to", 5}});
  ASSERT_GE(in, 0);
  ASSERT_GT(working, in);
  auto frameOf = [this](int at) { return events[static_cast<std::size_t>(at)]["frame"].get<int>(); };
  // The fade starts in the frame of the arrival and ends 30 steps later.
  EXPECT_EQ(frameOf(working) - frameOf(in), 29);
  // Exactly one About box: the press that closed the menu went nowhere.
  int first = Find({{"event", "message"}}, 0, [](const nlohmann::json& event) {
    return event.value("text", "").find("PC Software v1.2") != std::string::npos;
  });
  ASSERT_GE(first, 0);
  EXPECT_LT(Find({{"event", "message"}}, first + 1), 0);
  EXPECT_GE(Find({{"event", "exit"}}, first + 1), 0);
}

}  // namespace
}  // namespace torq
