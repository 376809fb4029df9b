// The settings document: a small XML file on the maker's server, read once at start-up,
// that says whether a newer program exists, where to download it and where the support
// page is. Without a network, or with a document that does not look right, the program
// keeps its built-in values and says nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torq {

// The program's own version, as the document's "version" element counts.
inline constexpr long kProgramVersionNumber = 102;
inline constexpr const char* kSettingsUserAgent = "Torq Customizer";
// The only accepted start of a document (39 characters, compared without regard to case).
inline constexpr std::string_view kAcceptedDocumentStart = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
// The largest document taken; a longer answer is refused, not cut.
inline constexpr std::size_t kMaxSettingsDocumentBytes = 524288;
// The fetch runs beside the window, but a newer version is only announced once it ends, so
// it still gives up quickly. Four seconds of connecting covers name lookup, the TCP
// handshake with two lost SYNs (resent after 1 s and 3 s) and a TLS handshake over a slow
// link; six seconds in all is ample for a document of a few hundred bytes.
inline constexpr std::chrono::milliseconds kSettingsConnectTimeout{4000};
inline constexpr std::chrono::milliseconds kSettingsTotalTimeout{6000};

struct SettingsDocumentState {
  std::string text;         // the fetched text, up to its first zero byte
  std::string versionText;  // the "version" element's text once applied
  std::string urlOverride;  // empty: the address built into the program
};

// What an accepted document says, for the program to apply.
struct SettingsFromDocument {
  std::string downloadPageUrl;  // empty when the document has no "download"
  std::string supportPageUrl;   // empty when the document has no "support"
  bool updateAvailable = false;
};

// The address fetched: the override (torq-demo's --settings-url; the product never sets
// one) or, when it is empty, the address built into the program.
[[nodiscard]] std::string SettingsUrl(const SettingsDocumentState& document);

// True when `text` begins with kAcceptedDocumentStart, letter case ignored.
[[nodiscard]] bool HasAcceptedDocumentStart(std::string_view text);

// The document's version rule: white space skipped, an optional sign, then decimal digits
// up to the first other character; 0 without digits. Saturates instead of overflowing.
[[nodiscard]] long VersionNumber(std::string_view text);

// One GET of `url` into `text` (up to the first zero byte of the body; unchanged when the
// transfer failed). True when it was fetched and begins as an accepted document. Touches
// nothing but its arguments, so it may run on any thread.
[[nodiscard]] bool FetchSettingsText(const std::string& url, std::string& text);

// One GET of SettingsUrl() into document.text, on the calling thread. Failures are silent
// by design: nothing is shown or logged.
[[nodiscard]] bool FetchSettingsDocument(SettingsDocumentState& document);

// Parses the stored text and keeps the "version" element's text. The download and support
// addresses are the "download" and "support" elements of "settings" (a missing one is
// empty), and updateAvailable says whether "version" is above kProgramVersionNumber.
// nullopt, and nothing kept, when the document has any error or no "settings".
[[nodiscard]] std::optional<SettingsFromDocument> ReadSettingsDocument(SettingsDocumentState& document);

}  // namespace torq
