// End to end: torq-demo fetches the settings document from a loopback server and the
// scenario runner answers the prompts and clicks the support button.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "online/settings_document.h"
#include "tests/online/loopback_http_server.h"
#include "tests/online/proxy_environment.h"
#include "tools/runner/transcript.h"

// Passed to posix_spawn, so the demo inherits this process's environment, proxy settings included,
// as it stands at that moment.
extern char** environ;

namespace torq {
namespace {

using testing::LoopbackHttpServer;

// Compared in full against the transcript, so the blank between the line breaks counts too.
constexpr const char* kNewerVersionPrompt =
    "A newer version of this software is available online\n \nWould you like to download it now?\n \n";
constexpr const char* kMustUpgrade =
    "You must upgrade to the latest version of the app to ensure you have\n"
    "the latest firmware upgrades for your controller.";
// The support button (a round "i" under the product name).
constexpr const char* kClickSupport = "click 32 37\n";

// The accepted start has to be the very first bytes; the byte-order mark case below puts three
// bytes ahead of it and is refused.
std::string Document(const std::string& settingsBody) {
  return std::string(kAcceptedDocumentStart) + "\n<settings>" + settingsBody + "</settings>\n";
}

// What one run of the demo left behind. exitCode stays -1 when the program could not be started or
// did not exit normally, so a check for 0 fails in those cases as well.
struct DemoRun {
  int exitCode = -1;
  std::vector<std::string> transcript;

  // Matches raw text instead of parsing JSON, so it depends on the transcript having no space
  // after the colon. Lines keep their order, which lets tests take messages[0] as the first
  // prompt.
  [[nodiscard]] std::vector<std::string> Events(const std::string& event) const {
    std::vector<std::string> found;
    for (const std::string& line : transcript) {
      if (line.find("\"event\":\"" + event + "\"") != std::string::npos) found.push_back(line);
    }
    return found;
  }
};

class NewerVersionPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id keep runs in parallel processes from sharing a script or
    // transcript.
    directory_ = std::filesystem::path(::testing::TempDir()) /
                 ("torq-online-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // server.
    ASSERT_TRUE(server_.Running());
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // Writes the script, starts the demo, waits for it to end and only then reads the transcript,
  // which is complete by that time. The wait has no limit of its own. Calls within one test reuse
  // both file paths, so event counts hold only if the demo starts its transcript anew each time.
  DemoRun Run(const std::string& script, const std::string& url) {
    const std::string scriptPath = (directory_ / "script.txt").string();
    const std::string transcriptPath = (directory_ / "transcript.jsonl").string();
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the demo starts.
    std::ofstream(scriptPath) << script;
    std::vector<std::string> arguments = {TORQ_DEMO_BINARY, "--headless",   "--script",    scriptPath,
                                          "--transcript",   transcriptPath, "--settings-url", url};
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, which must stay unchanged until the spawn
    // is done. The null pointer added afterwards ends the list.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    DemoRun run;
    pid_t child = 0;
    // posix_spawn returns an error number rather than -1, and does not search PATH, so the binary
    // must be given as a path.
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream in(transcriptPath);
    for (std::string line; std::getline(in, line);) run.transcript.push_back(line);
    return run;
  }

  // Declared ahead of the server, so it is in place before the server starts and is removed after
  // it has stopped.
  testing::DirectConnection direct_;
  LoopbackHttpServer server_;
  std::filesystem::path directory_;
};

// Encoding the expected text with JsonString turns its line breaks and quotes into the escaped
// form searched for in the transcript.
std::string TextField(const char* text) { return "\"text\":" + JsonString(text); }
std::string UrlField(const std::string& url) { return "\"url\":" + JsonString(url); }

TEST_F(NewerVersionPromptTest, YesOpensTheDownloadPageAndEnds) {
  // 103 is one above 102, the version treated as current further down, so it is the smallest
  // number that brings up the prompt.
  server_.SetReply({200, Document("<version>103</version><download>https://example.test/get-1.3</download>")});
  const DemoRun run = Run("answer yes\nframes 5\n", server_.Url());
  EXPECT_EQ(run.exitCode, 0);
  const auto messages = run.Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(TextField(kNewerVersionPrompt)), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("\"caption\":\"Torq Customizer\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("\"answer\":\"yes\""), std::string::npos) << messages[0];
  const auto opened = run.Events("open-url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find(UrlField("https://example.test/get-1.3")), std::string::npos) << opened[0];
  EXPECT_EQ(run.Events("exit").size(), 1u);
}

TEST_F(NewerVersionPromptTest, NoShowsTheUpgradeErrorAndEnds) {
  // The blank before 250 and the letters after it must not stop the version from counting as
  // newer.
  server_.SetReply({200, Document("<version> 250abc</version><download>https://example.test/get</download>")});
  // One answer for each message, in the order they appear: no to the prompt, then ok to the
  // upgrade error.
  const DemoRun run = Run("answer no\nanswer ok\nframes 5\n", server_.Url());
  EXPECT_EQ(run.exitCode, 0);
  const auto messages = run.Events("message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find(TextField(kNewerVersionPrompt)), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("\"answer\":\"no\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find(TextField(kMustUpgrade)), std::string::npos) << messages[1];
  EXPECT_TRUE(run.Events("open-url").empty());
  EXPECT_EQ(run.Events("exit").size(), 1u);
}

// A download address that is not a web address is never handed to the desktop.
TEST_F(NewerVersionPromptTest, DownloadAddressThatIsNoWebAddressIsNotOpened) {
  server_.SetReply({200, Document("<version>103</version><download>file:///usr/bin/xterm</download>")});
  // The prompt still appears and is answered yes; only the opening is dropped, and the program
  // ends as usual.
  const DemoRun run = Run("answer yes\nframes 5\n", server_.Url());
  EXPECT_EQ(run.Events("message").size(), 1u);
  EXPECT_TRUE(run.Events("open-url").empty());
  EXPECT_EQ(run.Events("exit").size(), 1u);
}

TEST_F(NewerVersionPromptTest, NoPromptWhenCurrentAndSupportButtonOpensTheRightPage) {
  struct Case {
    const char* label;
    std::string document;
    std::string supportPage;
  };
  // An accepted document without a support element empties the support address, while a refused
  // document leaves the built-in one. The byte-order mark case offers 103 and still brings no
  // prompt, because the whole document is refused.
  const Case cases[] = {
      {"current version, no support element", Document("<version>102</version>"), ""},
      {"current version, own support page",
       Document("<version>102</version><support>https://example.test/help</support>"), "https://example.test/help"},
      {"byte-order mark", "\xEF\xBB\xBF" + Document("<version>103</version>"), build::kDefaultSupportUrl},
      {"not a settings document", "<html>down for maintenance</html>", build::kDefaultSupportUrl},
  };
  for (const Case& c : cases) {
    server_.SetReply({200, c.document});
    const DemoRun run = Run(std::string("frames 3\n") + kClickSupport + "frames 2\n", server_.Url());
    EXPECT_EQ(run.exitCode, 0) << c.label;
    EXPECT_TRUE(run.Events("message").empty()) << c.label;
    const auto opened = run.Events("open-url");
    if (c.supportPage.empty()) {
      // The document emptied the address: there is nothing to open.
      EXPECT_TRUE(opened.empty()) << c.label;
    } else {
      // Must be an ASSERT, since opened[0] is read next; a miss ends the test and skips the
      // remaining cases.
      ASSERT_EQ(opened.size(), 1u) << c.label;
      EXPECT_NE(opened[0].find(UrlField(c.supportPage)), std::string::npos) << c.label << ": " << opened[0];
    }
  }
}

TEST_F(NewerVersionPromptTest, SilentServerDelaysTheFirstFrameOnlyByTheTimeOut) {
  // Used in place of the fixture's server, which answers.
  LoopbackHttpServer silent(LoopbackHttpServer::Behaviour::NeverAnswer);
  ASSERT_TRUE(silent.Running());
  const auto start = std::chrono::steady_clock::now();
  const DemoRun run = Run(std::string("frames 1\n") + kClickSupport, silent.Url());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.Events("message").empty());
  const auto opened = run.Events("open-url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find(UrlField(build::kDefaultSupportUrl)), std::string::npos) << opened[0];
  // The four extra seconds leave room for starting the demo, drawing and exiting on a slow
  // machine.
  EXPECT_LT(waited, kSettingsTotalTimeout + std::chrono::seconds(4));
}

}  // namespace
}  // namespace torq
