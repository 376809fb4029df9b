// torq-demo --headless: scripts drive the real program; the transcript records what it did.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/title_bar.h"
#include "tests/support/scenario_run.h"
#include "tools/runner/command_registry.h"
#include "tools/runner/transcript.h"

namespace torq {
namespace {

class RunnerTest : public testing::ScenarioTest {
 protected:
  // Runs the script; returns the exit code and fills `lines` with the transcript.
  int Run(const std::string& script) {
    const int code = ScenarioTest::Run(script);
    lines = TranscriptLines();
    EXPECT_NE(code, -1) << "torq-demo did not end by itself";
    return code;
  }

  // Index of the first transcript line that holds every piece, or -1.
  int Find(std::initializer_list<std::string> pieces, int from = 0) const {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
      bool all = true;
      for (const std::string& piece : pieces) all = all && lines[i].find(piece) != std::string::npos;
      if (all) return i;
    }
    return -1;
  }

  std::vector<std::string> lines;
};

// A named pipe where the log goes (the program's own folder) is left alone: the program
// starts and runs without a log file instead of waiting for a reader for good.
TEST_F(RunnerTest, NamedPipeInTheLogsPlaceDoesNotHoldTheStart) {
  const std::string log = Path("TorqCustomizer.log");
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  EXPECT_EQ(Run("frames 3\n"), 0);
  EXPECT_EQ(std::filesystem::status(log).type(), std::filesystem::file_type::fifo);
}

TEST_F(RunnerTest, AboutButtonShowsTheAboutTextThenEscapeEnds) {
  ASSERT_EQ(Run("# the About box, then leave\nclick 940 8\nanswer ok\nkey escape\n"), 0);
  std::string about = testing::JsonField("text", AboutBoxText(0, false));
  int box = Find({"\"event\":\"message\"", about, "\"caption\":\"Torq Customizer\"", "\"icon\":\"information\"",
                  "\"buttons\":\"ok\"", "\"answer\":\"ok\""});
  ASSERT_GE(box, 0);
  int exit = Find({"\"event\":\"exit\""}, box + 1);
  EXPECT_GT(exit, box);
  EXPECT_EQ(Find({"\"event\":\"exit\""}), exit);  // only one, after the box
  EXPECT_NE(lines.back().find("\"event\":\"exit\""), std::string::npos);
}

TEST_F(RunnerTest, BoxWithoutAnAnswerStopsTheScript) {
  EXPECT_EQ(Run("click 940 8\nframes 5\n"), 1);
  EXPECT_GE(Find({"\"event\":\"message\"", "\"answer\":null"}), 0);
  EXPECT_LT(Find({"\"event\":\"exit\""}), 0);
}

TEST_F(RunnerTest, AnswerThatDoesNotFitTheBoxStopsTheScript) {
  EXPECT_EQ(Run("click 940 8\nanswer yes\nframes 1\n"), 1);
}

TEST_F(RunnerTest, CloseButtonEndsTheProgramAndTheRestIsIgnored) {
  ASSERT_EQ(Run("frames 3\nexpect-state 0\nclick 1000 15\nexpect-state 5\nbogus command\n"), 0);
  EXPECT_GE(Find({"\"event\":\"exit\""}), 0);
  EXPECT_LT(Find({"\"event\":\"message\""}), 0);  // nothing unsaved: no question
}

TEST_F(RunnerTest, FailedExpectationsAndBadLinesStopWithAnError) {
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
  EXPECT_EQ(testing::RunProgram({TORQ_DEMO_BINARY, "--headless", "--script", Path("none.txt"), "--transcript",
                                 Path("transcript.jsonl")},
                                {}, limit),
            2);
  EXPECT_EQ(testing::RunProgram({TORQ_DEMO_BINARY, "--headless"}, {}, limit), 2);
}

TEST_F(RunnerTest, SupportButtonOpensTheSupportPage) {
  ASSERT_EQ(Run("click 30 35\nframes 1\n"), 0);
  EXPECT_GE(Find({"\"event\":\"open-url\"", "\"url\":\"http"}), 0);
}

TEST_F(RunnerTest, ScreenshotIsTheWholeWindowAsPng) {
  std::string shot = Path("waiting.png");
  ASSERT_EQ(Run("frames 2\nscreenshot " + shot + "\n"), 0);
  std::ifstream file(shot, std::ios::binary);
  std::vector<unsigned char> header(24);
  file.read(reinterpret_cast<char*>(header.data()), 24);
  ASSERT_TRUE(file);
  EXPECT_EQ(header[1], 'P');
  EXPECT_EQ(header[2], 'N');
  EXPECT_EQ(header[3], 'G');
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
  ASSERT_TRUE(SplitScriptLine("# only a comment", words));
  EXPECT_TRUE(words.empty());
  EXPECT_FALSE(SplitScriptLine("choose-file \"/tmp/open", words));
}

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(JsonString("PC Software v1.2\n\r"), "\"PC Software v1.2\\n\\r\"");
  EXPECT_EQ(JsonString("a\"b\\c\td"), "\"a\\\"b\\\\c\\td\"");
  EXPECT_EQ(JsonString(std::string("x\x01y", 3)), "\"x\\u0001y\"");
}

}  // namespace
}  // namespace torq

namespace torq {
namespace {

TEST_F(RunnerTest, ConnectFadesInOverThirtyFramesAndTheMenuSwallowsItsClosingPress) {
  ASSERT_EQ(Run("controller plug\nframes 40\nexpect-state 5\n"
                "click 499 104 right   # slot 3's menu\n"
                "frames 2\n"
                "click 945 13          # outside the menu: closes it, and must not reach the About button\n"
                "frames 2\n"
                "click 945 13\nanswer ok\n"
                "key escape\n"),
            0);
  int in = Find({"\"event\":\"state\"", "\"from\":0", "\"to\":1"});
  int working = Find({"\"event\":\"state\"", "\"from\":1", "\"to\":5"});
  ASSERT_GE(in, 0);
  ASSERT_GT(working, in);
  auto frameOf = [this](int line) {
    std::size_t at = lines[line].find("\"frame\":");
    return std::stoi(lines[line].substr(at + 8));
  };
  // The fade starts in the frame of the arrival and ends 30 steps later.
  EXPECT_EQ(frameOf(working) - frameOf(in), 29);
  // Exactly one About box: the press that closed the menu went nowhere.
  int first = Find({"\"event\":\"message\"", "PC Software v1.2"});
  ASSERT_GE(first, 0);
  EXPECT_LT(Find({"\"event\":\"message\""}, first + 1), 0);
  EXPECT_GE(Find({"\"event\":\"exit\""}, first + 1), 0);
}

}  // namespace
}  // namespace torq
