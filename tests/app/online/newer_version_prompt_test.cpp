// End to end: torq-demo fetches the settings document from a loopback server and the
// scenario runner answers the prompts and clicks the support button.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "online/settings_document.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/proxy_environment.h"
#include "tests/support/scenario_run.h"

namespace torq {
namespace {

using testing::LoopbackHttpServer;

constexpr const char* kNewerVersionPrompt =
    "A newer version of this software is available online\n \nWould you like to download it now?\n \n";
constexpr const char* kMustUpgrade =
    "You must upgrade to the latest version of the app to ensure you have\n"
    "the latest firmware upgrades for your controller.";
// The support button (a round "i" under the product name).
constexpr const char* kClickSupport = "click 32 37\n";

std::string Document(const std::string& settingsBody) {
  return std::string(kAcceptedDocumentStart) + "\n<settings>" + settingsBody + "</settings>\n";
}

class NewerVersionPromptTest : public testing::ScenarioTest {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Running()); }

  // Runs the script with the settings document fetched from `url`; the exit code.
  int RunWith(const std::string& script, const std::string& url) { return Run(script, {"--settings-url", url}); }

  testing::DirectConnection direct_;
  LoopbackHttpServer server_;
};

TEST_F(NewerVersionPromptTest, YesOpensTheDownloadPageAndEnds) {
  server_.SetReply({200, Document("<version>103</version><download>https://example.test/get-1.3</download>")});
  const int exitCode = RunWith("answer yes\nwait-settings\nframes 5\n", server_.Url());
  EXPECT_EQ(exitCode, 0);
  const auto messages = Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["text"], kNewerVersionPrompt) << messages[0];
  EXPECT_EQ(messages[0]["caption"], "Torq Customizer") << messages[0];
  EXPECT_EQ(messages[0]["answer"], "yes") << messages[0];
  const auto opened = Events("open-url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], "https://example.test/get-1.3") << opened[0];
  EXPECT_EQ(Events("exit").size(), 1u);
}

TEST_F(NewerVersionPromptTest, NoShowsTheUpgradeErrorAndEnds) {
  server_.SetReply({200, Document("<version> 250abc</version><download>https://example.test/get</download>")});
  const int exitCode = RunWith("answer no\nanswer ok\nwait-settings\nframes 5\n", server_.Url());
  EXPECT_EQ(exitCode, 0);
  const auto messages = Events("message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["text"], kNewerVersionPrompt) << messages[0];
  EXPECT_EQ(messages[0]["answer"], "no") << messages[0];
  EXPECT_EQ(messages[1]["text"], kMustUpgrade) << messages[1];
  EXPECT_TRUE(Events("open-url").empty());
  EXPECT_EQ(Events("exit").size(), 1u);
}

// A settings server that answers late, while a controller on old firmware is being updated:
// the newer-version question, either answer to which ends the program, waits until the
// update and its write of the defaults are done and the "updated" notice was shown. Asked
// in the middle of the update, it ended the program with the defaults never written.
TEST(NewerVersionDuringFirmwareUpdate, QuestionWaitsUntilTheUpdateIsDone) {
  testing::DirectConnection direct;
  LoopbackHttpServer server(LoopbackHttpServer::Behaviour::AnswerWhenReleased);
  ASSERT_TRUE(server.Running());
  server.SetReply({200, Document("<version>103</version><download>https://example.test/get-1.3</download>")});
  // The controller is on the real-time link, so the update takes seconds; the server answers
  // once it has begun.
  std::thread release([&server] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    server.ReleaseAnswers();
  });
  class Scenario : public testing::ScenarioTest {
   public:
    void TestBody() override {}
    using ScenarioTest::Events;
    using ScenarioTest::Run;
    using ScenarioTest::TextAt;
    using ScenarioTest::Transcript;
  } scenario;
  const int code = scenario.Run(
      "controller plug version=0x0232 link=usb\n"
      "answer ok\n"   // the record belongs to 0x0233: not valid for this firmware
      "answer yes\n"  // the firmware update
      "answer ok\n"   // the updated notice
      "answer no\n"   // the newer version
      "answer ok\n"   // the upgrade error that ends the program
      "wait-idle 120\nframes 5\n",
      {"--settings-url", server.Url()});
  release.join();
  EXPECT_EQ(code, 0) << scenario.Transcript();
  const std::size_t notice = scenario.TextAt("Your controller had been updated to the latest version.\n \n");
  const std::size_t question = scenario.TextAt(kNewerVersionPrompt);
  ASSERT_NE(notice, std::string::npos) << scenario.Transcript();
  ASSERT_NE(question, std::string::npos) << scenario.Transcript();
  EXPECT_LT(notice, question);
  EXPECT_EQ(scenario.Events("exit").size(), 1u);
}

// A download address that is not a web address is never handed to the desktop.
TEST_F(NewerVersionPromptTest, DownloadAddressThatIsNoWebAddressIsNotOpened) {
  server_.SetReply({200, Document("<version>103</version><download>file:///usr/bin/xterm</download>")});
  RunWith("answer yes\nwait-settings\nframes 5\n", server_.Url());
  EXPECT_EQ(Events("message").size(), 1u);
  EXPECT_TRUE(Events("open-url").empty());
  EXPECT_EQ(Events("exit").size(), 1u);
}

TEST_F(NewerVersionPromptTest, NoPromptWhenCurrentAndSupportButtonOpensTheRightPage) {
  struct Case {
    const char* label;
    std::string document;
    std::string supportPage;
  };
  const Case cases[] = {
      {"current version, no support element", Document("<version>102</version>"), ""},
      {"current version, own support page",
       Document("<version>102</version><support>https://example.test/help</support>"), "https://example.test/help"},
      {"byte-order mark", "\xEF\xBB\xBF" + Document("<version>103</version>"), build::kDefaultSupportUrl},
      {"not a settings document", "<html>down for maintenance</html>", build::kDefaultSupportUrl},
  };
  for (const Case& c : cases) {
    server_.SetReply({200, c.document});
    const int exitCode =
        RunWith(std::string("wait-settings\nframes 3\n") + kClickSupport + "frames 2\n", server_.Url());
    EXPECT_EQ(exitCode, 0) << c.label;
    EXPECT_TRUE(Events("message").empty()) << c.label;
    const auto opened = Events("open-url");
    if (c.supportPage.empty()) {
      // The document emptied the address: there is nothing to open.
      EXPECT_TRUE(opened.empty()) << c.label;
    } else {
      ASSERT_EQ(opened.size(), 1u) << c.label;
      EXPECT_EQ(opened[0]["url"], c.supportPage) << c.label << ": " << opened[0];
    }
  }
}

// The window does not wait for a server that never answers: the support button opens the
// built-in page while the fetch still runs, and the program ends without waiting for it.
TEST_F(NewerVersionPromptTest, SilentServerHoldsNeitherTheWindowNorTheExit) {
  LoopbackHttpServer silent(LoopbackHttpServer::Behaviour::NeverAnswer);
  ASSERT_TRUE(silent.Running());
  const auto start = std::chrono::steady_clock::now();
  const int exitCode = RunWith(std::string("frames 1\n") + kClickSupport, silent.Url());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Events("message").empty());
  const auto opened = Events("open-url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], build::kDefaultSupportUrl) << opened[0];
  EXPECT_LT(waited, kSettingsConnectTimeout);
}

}  // namespace
}  // namespace torq
