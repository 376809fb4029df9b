/*
 * Checks how the settings document is fetched and when it is accepted, using a loopback server in
 * place of the real one. Tests point urlOverride at that server, script a reply, call
 * FetchSettingsDocument and look at both its result and the text left in the shared state.
 * Acceptance hangs on the first 39 characters, the status, the size and the time taken, not on the
 * XML that follows.
 */
#include "online/settings_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "build_settings.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/proxy_environment.h"

namespace torq {
namespace {

using testing::LoopbackHttpServer;

std::string Document(const std::string& settingsBody) {
  return std::string(kAcceptedDocumentStart) + "\n<settings>" + settingsBody + "</settings>\n";
}

class SettingsDocumentTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test begins without an override.
  SettingsDocumentState settings;
  testing::DirectConnection direct_;  // no proxy from the machine's environment
};

TEST_F(SettingsDocumentTest, DocumentStartDecidesAcceptance) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  settings.urlOverride = (server.Url());
  struct Case {
    const char* label;
    std::string body;
    bool accepted;
  };
  // Letter case is ignored, but quotes, spacing and anything ahead of the start are not. The limit
  // is tried from both sides: 38 characters are refused, and 39 with nothing after them are
  // accepted.
  const Case cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF" + Document("<version>103</version>"), false},
      {"blank line first", "\n" + Document("<version>103</version>"), false},
      {"single quotes", "<?xml version='1.0' encoding='UTF-8' ?><settings/>", false},
      {"no space before ?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><settings/>", false},
      {"38 characters", std::string(kAcceptedDocumentStart.substr(0, 38)), false},
      {"an error page", "<html><body>Not here</body></html>", false},
      {"capitals", "<?XML VERSION=\"1.0\" ENCODING=\"utf-8\" ?><settings/>", true},
      {"exactly the 39 characters", std::string(kAcceptedDocumentStart), true},
      {"a full document", Document("<version>103</version>"), true},
  };
  for (const Case& c : cases) {
    server.SetReply({200, c.body});
    EXPECT_EQ(FetchSettingsDocument(settings), c.accepted) << c.label;
    // The text is stored even when the document is refused, so callers must go by the return value
    // and not by whether text is filled.
    EXPECT_EQ(settings.text, c.body) << c.label;
  }
}

TEST_F(SettingsDocumentTest, RequestIsOneGetWithTheProgramsUserAgent) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  server.SetReply({200, Document("")});
  settings.urlOverride = (server.Url("/customizer/settings.xml"));
  ASSERT_TRUE(FetchSettingsDocument(settings));
  const auto heads = server.RequestHeads();
  // Exactly one request head means no probing request and no retry.
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].rfind("GET /customizer/settings.xml HTTP/1.1\r\n", 0), 0u) << heads[0];
  EXPECT_NE(heads[0].find("\r\nUser-Agent: Torq Customizer\r\n"), std::string::npos) << heads[0];
}

TEST_F(SettingsDocumentTest, FailedOrRefusedAnswersAreNotAccepted) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  settings.urlOverride = (server.Url());
  // A server's error page is not the document, even when it looks like one.
  server.SetReply({404, Document("<version>200</version>")});
  EXPECT_FALSE(FetchSettingsDocument(settings));

  // The largest document taken is kMaxSettingsDocumentBytes; one byte more is refused,
  // whether or not the server announces the length.
  std::string largest = Document("");
  // Padding at the end leaves the accepted start intact, so size alone decides the outcome.
  largest.resize(kMaxSettingsDocumentBytes, ' ');
  for (bool announced : {true, false}) {
    server.SetReply({200, largest, announced});
    EXPECT_TRUE(FetchSettingsDocument(settings)) << announced;
    EXPECT_EQ(settings.text.size(), kMaxSettingsDocumentBytes);
    server.SetReply({200, largest + " ", announced});
    EXPECT_FALSE(FetchSettingsDocument(settings)) << announced;
  }

  // Nobody listens on a port whose server has stopped.
  std::string deadUrl;
  {
    // Starting a server yields a real port; leaving the block stops it, so the address stays well
    // formed but nothing answers there.
    LoopbackHttpServer stopped;
    deadUrl = stopped.Url();
  }
  settings.urlOverride = (deadUrl);
  EXPECT_FALSE(FetchSettingsDocument(settings));
  // Addresses that are not web addresses are not fetched.
  settings.urlOverride = ("file:///etc/hostname");
  EXPECT_FALSE(FetchSettingsDocument(settings));
}

TEST_F(SettingsDocumentTest, TextEndsAtTheFirstZeroByte) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  settings.urlOverride = (server.Url());
  // The zero byte is added as a one-character string because a literal would be cut off at it.
  // Everything before it, closing tag included, must be kept, and the 03 after it dropped.
  server.SetReply({200, Document("<version>1") + std::string(1, '\0') + "03</version>"});
  ASSERT_TRUE(FetchSettingsDocument(settings));
  EXPECT_EQ(settings.text, Document("<version>1"));
}

TEST_F(SettingsDocumentTest, ServerThatNeverAnswersIsGivenUpAfterTheTimeOut) {
  LoopbackHttpServer silent(LoopbackHttpServer::Behaviour::NeverAnswer);
  ASSERT_TRUE(silent.Running());
  settings.urlOverride = (silent.Url());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(FetchSettingsDocument(settings));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The 100 ms of slack allows for timer rounding; giving up much earlier would mean that
  // something other than the time-out ended the request.
  EXPECT_GE(waited, kSettingsTotalTimeout - std::chrono::milliseconds(100));
  EXPECT_LT(waited, kSettingsTotalTimeout + std::chrono::seconds(2));
}

TEST_F(SettingsDocumentTest, UrlOverrideFallsBackToTheBuiltInAddress) {
  EXPECT_EQ(SettingsUrl(settings), build::kSettingsUrl);
  settings.urlOverride = ("http://127.0.0.1:1/x.xml");
  EXPECT_EQ(SettingsUrl(settings), "http://127.0.0.1:1/x.xml");
  // An empty override counts as none, so the built-in address returns without a separate flag.
  settings.urlOverride = ("");
  EXPECT_EQ(SettingsUrl(settings), build::kSettingsUrl);
}

}  // namespace
}  // namespace torq
