/*
 * Checks the fetch of the settings document and its application as two steps that meet in
 * program->settings.text. The fetch tests point urlOverride at a loopback server, call
 * FetchSettingsDocument and check its result and the text it stored. The apply tests put a text
 * there themselves through Apply and read the outcome from program->shell. Within a test one
 * program serves several documents, so values set by an earlier one stay unless the test resets
 * them. Fetching must come before applying, as the last server test does.
 */
#include "online/settings_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/settings_application.h"
#include "build_settings.h"
#include "tests/online/loopback_http_server.h"
#include "tests/online/proxy_environment.h"
#include "tests/support/program_fixture.h"

namespace torq {
namespace {

using testing::LoopbackHttpServer;

// An address of the tests' own, so a check can tell a support address left alone from one the
// document replaced or emptied.
constexpr const char* kDefaultSupport = "https://support.example.test/default";

// The body is inserted as it is, so a test can pass broken markup and still have a document whose
// start is accepted.
std::string Document(const std::string& settingsBody) {
  return std::string(kAcceptedDocumentStart) + "\n<settings>" + settingsBody + "</settings>\n";
}

class SettingsDocumentTest : public testing::ProgramFixture {
 protected:
  SettingsDocumentTest() {
    program->shell.supportPageUrl = kDefaultSupport;  // as start-up sets it
  }
  // Skips the fetch and with it the check of the document's start. It resets nothing in
  // program->shell, so a test that applies several documents must restore the values it wants to
  // compare.
  void Apply(const std::string& text) {
    program->settings.text = text;
    ApplySettingsDocument(*program);
  }
  testing::DirectConnection direct_;  // no proxy from the machine's environment
};

// Acceptance is a comparison of the first 39 characters without regard to case; what follows them
// is not looked at, so the bare start with no element after it still passes.
TEST_F(SettingsDocumentTest, DocumentStartDecidesAcceptance) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  program->settings.urlOverride = (server.Url());
  struct Case {
    const char* label;
    std::string body;
    bool accepted;
  };
  // Without the space before "?>" the text differs at character 37, where "?" stands instead of a
  // blank. A byte-order mark or a line break shifts the whole start and is refused as well.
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
    EXPECT_EQ(FetchSettingsDocument(program->settings), c.accepted) << c.label;
    // A refused text is stored too, so the return value, not an empty text, tells whether the
    // document may be applied.
    EXPECT_EQ(program->settings.text, c.body) << c.label;
  }
}

TEST_F(SettingsDocumentTest, RequestIsOneGetWithTheProgramsUserAgent) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  server.SetReply({200, Document("")});
  program->settings.urlOverride = (server.Url("/customizer/settings.xml"));
  ASSERT_TRUE(FetchSettingsDocument(program->settings));
  const auto heads = server.RequestHeads();
  // Exactly one head means that the fetch neither probes the address first nor repeats the
  // request.
  ASSERT_EQ(heads.size(), 1u);
  // With start position 0, rfind can match at index 0 alone, which makes this a test for a prefix.
  EXPECT_EQ(heads[0].rfind("GET /customizer/settings.xml HTTP/1.1\r\n", 0), 0u) << heads[0];
  // The line breaks on both sides tie the match to one complete header line; a longer agent string
  // would not match.
  EXPECT_NE(heads[0].find("\r\nUser-Agent: Torq Customizer\r\n"), std::string::npos) << heads[0];
}

TEST_F(SettingsDocumentTest, FailedOrRefusedAnswersAreNotAccepted) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  program->settings.urlOverride = (server.Url());
  // A server's error page is not the document, even when it looks like one.
  server.SetReply({404, Document("<version>200</version>")});
  EXPECT_FALSE(FetchSettingsDocument(program->settings));

  // The largest document taken is kMaxSettingsDocumentBytes; one byte more is refused,
  // whether or not the server announces the length.
  std::string largest = Document("");
  // The padding goes behind the closing tag, so the start stays acceptable and size alone decides
  // the result.
  largest.resize(kMaxSettingsDocumentBytes, ' ');
  // With an announced length the excess can be known from the header; without one it shows while
  // the body arrives. Both ways must end at the same limit.
  for (bool announced : {true, false}) {
    server.SetReply({200, largest, announced});
    EXPECT_TRUE(FetchSettingsDocument(program->settings)) << announced;
    EXPECT_EQ(program->settings.text.size(), kMaxSettingsDocumentBytes);
    server.SetReply({200, largest + " ", announced});
    EXPECT_FALSE(FetchSettingsDocument(program->settings)) << announced;
  }

  // Nobody listens on a port whose server has stopped.
  std::string deadUrl;
  {
    // The address is copied while the server still has its port; the destructor at the end of the
    // block then stops it, leaving an address that refuses connections.
    LoopbackHttpServer stopped;
    deadUrl = stopped.Url();
  }
  program->settings.urlOverride = (deadUrl);
  EXPECT_FALSE(FetchSettingsDocument(program->settings));
  // Addresses that are not web addresses are not fetched.
  program->settings.urlOverride = ("file:///etc/hostname");
  EXPECT_FALSE(FetchSettingsDocument(program->settings));
}

TEST_F(SettingsDocumentTest, TextEndsAtTheFirstZeroByte) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  program->settings.urlOverride = (server.Url());
  // The zero byte is added as a string of its own because a literal would end there when
  // converted, and "\003" would be read as one character. Everything from the zero on is dropped,
  // yet the fetch succeeds since the start is intact.
  server.SetReply({200, Document("<version>1") + std::string(1, '\0') + "03</version>"});
  ASSERT_TRUE(FetchSettingsDocument(program->settings));
  EXPECT_EQ(program->settings.text, Document("<version>1"));
}

TEST_F(SettingsDocumentTest, ServerThatNeverAnswersIsGivenUpAfterTheTimeOut) {
  LoopbackHttpServer silent(LoopbackHttpServer::Behaviour::NeverAnswer);
  ASSERT_TRUE(silent.Running());
  program->settings.urlOverride = (silent.Url());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(FetchSettingsDocument(program->settings));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The server accepts the connection, so the limit on the total time ends the wait, not the one
  // for connecting. The bounds leave 100 ms for timer rounding and 2 s for a slow machine.
  EXPECT_GE(waited, kSettingsTotalTimeout - std::chrono::milliseconds(100));
  EXPECT_LT(waited, kSettingsTotalTimeout + std::chrono::seconds(2));
}

TEST_F(SettingsDocumentTest, VersionAboveTheProgramsAsksForAnUpdate) {
  struct Case {
    const char* version;
    bool updateAvailable;
  };
  // The leading number counts: " 250abc" gives 250, while "abc103" has none and asks for nothing.
  // "1.03" is not taken as 103. A number too long for an integer still ranks above the program's
  // instead of wrapping round.
  const Case cases[] = {
      {"102", false},    {"1.03", false},   {"", false},
      {"-500", false},   {"abc103", false}, {"103", true},
      {" 250abc", true}, {"+104", true},    {"99999999999999999999999", true},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or a true left by an earlier one could pass for this one's result.
    program->shell.updateAvailable = false;
    Apply(Document(std::string("<version>") + c.version + "</version>"));
    EXPECT_EQ(program->shell.updateAvailable.load(), c.updateAvailable) << '"' << c.version << '"';
    // The reader trims texts, so the rule's own skipping of white space is checked directly.
    EXPECT_EQ(VersionNumber(c.version) > kProgramVersionNumber, c.updateAvailable) << '"' << c.version << '"';
    // The stored text loses its leading blank but keeps the rest: " 250abc" becomes "250abc". For
    // the empty version, index 0 is the closing zero byte, so nothing is cut.
    EXPECT_EQ(program->settings.versionText, std::string(c.version).substr(c.version[0] == ' ' ? 1 : 0));
  }
}

TEST_F(SettingsDocumentTest, AddressesReplaceTheDefaultsEvenWhenEmpty) {
  Apply(
      Document("<version>103</version><download>https://example.test/get</download>"
               "<SUPPORT>https://example.test/help</SUPPORT><macros>ignored</macros>"));
  EXPECT_EQ(program->shell.downloadPageUrl, "https://example.test/get");
  EXPECT_EQ(program->shell.supportPageUrl, "https://example.test/help");

  // A document without "support" empties the support address.
  program->shell.supportPageUrl = kDefaultSupport;
  // The first document's 103 raised the flag; it is lowered so that the check below shows what
  // version 100 does.
  program->shell.updateAvailable = false;
  Apply(Document("<version>100</version><download>https://example.test/get</download>"));
  EXPECT_EQ(program->shell.supportPageUrl, "");
  EXPECT_FALSE(program->shell.updateAvailable);

  // So does one whose "support" has no text.
  program->shell.supportPageUrl = kDefaultSupport;
  Apply(Document("<support>  </support>"));
  EXPECT_EQ(program->shell.supportPageUrl, "");

  // Values are stored as the document gives them; the dialogs layer decides what it opens.
  Apply(Document("<download>file:///etc/passwd</download>"));
  EXPECT_EQ(program->shell.downloadPageUrl, "file:///etc/passwd");
}

TEST_F(SettingsDocumentTest, DocumentsWithErrorsChangeNothing) {
  // Most of these carry version 103, which would raise the flag if a document were applied in
  // part. The one left open matters most: the reader still returns a tree for it, so the error
  // code must be checked as well as the handle.
  const std::string documents[] = {
      std::string(kAcceptedDocumentStart),                                       // accepted, but "settings" is missing
      std::string(kAcceptedDocumentStart) + "<settings><version>103</version>",  // left open
      Document("<version>103</version><support>x &bogus; y</support>"),          // a bad reference
      Document("<version>103</version></oops>"),                                 // a stray end tag
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><other><version>103</version></other>",
  };
  for (const std::string& document : documents) {
    Apply(document);
    EXPECT_FALSE(program->shell.updateAvailable) << document;
    EXPECT_EQ(program->shell.supportPageUrl, kDefaultSupport) << document;
    EXPECT_EQ(program->shell.downloadPageUrl, "") << document;
  }
}

TEST_F(SettingsDocumentTest, FetchThenApplyFromTheServer) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  server.SetReply({200, Document("<version>103</version><download>https://example.test/new</download>")});
  program->settings.urlOverride = (server.Url());
  ASSERT_TRUE(FetchSettingsDocument(program->settings));
  ApplySettingsDocument(*program);
  EXPECT_TRUE(program->shell.updateAvailable);
  EXPECT_EQ(program->shell.downloadPageUrl, "https://example.test/new");
  // The served document has no "support", so the default set by the fixture is gone.
  EXPECT_EQ(program->shell.supportPageUrl, "");
}

// An empty override counts as none, the same as one never set.
TEST_F(SettingsDocumentTest, UrlOverrideFallsBackToTheBuiltInAddress) {
  EXPECT_EQ(SettingsUrl(program->settings), build::kSettingsUrl);
  program->settings.urlOverride = ("http://127.0.0.1:1/x.xml");
  EXPECT_EQ(SettingsUrl(program->settings), "http://127.0.0.1:1/x.xml");
  program->settings.urlOverride = ("");
  EXPECT_EQ(SettingsUrl(program->settings), build::kSettingsUrl);
}

}  // namespace
}  // namespace torq
