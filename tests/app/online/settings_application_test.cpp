// What the window takes from the settings document: the newer-version notice and the
// download and support addresses.
#include "app/settings_application.h"

#include <gtest/gtest.h>

#include <string>

#include "online/settings_document.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/program_fixture.h"
#include "tests/support/proxy_environment.h"

namespace torq {
namespace {

using testing::LoopbackHttpServer;

constexpr const char* kDefaultSupport = "https://support.example.test/default";

std::string Document(const std::string& settingsBody) {
  return std::string(kAcceptedDocumentStart) + "\n<settings>" + settingsBody + "</settings>\n";
}

class SettingsDocumentTest : public testing::ProgramFixture {
 protected:
  SettingsDocumentTest() {
    program->shell.supportPageUrl = kDefaultSupport;  // as start-up sets it
  }
  void Apply(const std::string& text) {
    program->settings.text = text;
    ApplySettingsDocument(program->settings, program->shell);
  }
  testing::DirectConnection direct_;  // no proxy from the machine's environment
};

TEST_F(SettingsDocumentTest, VersionAboveTheProgramsAsksForAnUpdate) {
  struct Case {
    const char* version;
    bool updateAvailable;
  };
  const Case cases[] = {
      {"102", false},    {"1.03", false},   {"", false},
      {"-500", false},   {"abc103", false}, {"103", true},
      {" 250abc", true}, {"+104", true},    {"99999999999999999999999", true},
  };
  for (const Case& c : cases) {
    program->shell.updateAvailable = false;
    Apply(Document(std::string("<version>") + c.version + "</version>"));
    EXPECT_EQ(program->shell.updateAvailable.load(), c.updateAvailable) << '"' << c.version << '"';
    // The reader trims texts, so the rule's own skipping of white space is checked directly.
    EXPECT_EQ(VersionNumber(c.version) > kProgramVersionNumber, c.updateAvailable) << '"' << c.version << '"';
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
  ApplySettingsDocument(program->settings, program->shell);
  EXPECT_TRUE(program->shell.updateAvailable);
  EXPECT_EQ(program->shell.downloadPageUrl, "https://example.test/new");
  EXPECT_EQ(program->shell.supportPageUrl, "");
}

}  // namespace
}  // namespace torq
