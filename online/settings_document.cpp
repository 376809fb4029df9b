/*
 * Fetches an XML document over HTTP, checks how it begins, and turns it into two addresses and an
 * update flag. Fetching and reading are separate steps joined by the state's text: it must hold
 * the fetched document before ReadSettingsDocument runs. The fetch checks just the opening
 * characters, and real parsing happens in the reading step.
 */
#include "online/settings_document.h"

#include <limits>
#include <memory>
#include <utility>

#include "build_settings.h"
#include "online/xml/xml_reader.h"
#include "online/xml/xml_symbols.h"
#include "platform/http/http_client.h"

namespace torq {
namespace {

std::string ChildText(const XmlHandle& parent, std::string_view name) {
  // The child's temporary handle is gone after this statement, but the pointer stays valid because
  // the parent still holds the child. A missing child yields a null handle, which TextAt turns
  // into nullptr.
  const char* text = TextAt(ChildByName(parent, name), 0);
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

std::string SettingsUrl(const SettingsDocumentState& document) {
  const std::string& override = document.urlOverride;
  return override.empty() ? std::string(build::kSettingsUrl) : override;
}

bool HasAcceptedDocumentStart(std::string_view text) {
  if (text.size() < kAcceptedDocumentStart.size()) return false;
  for (std::size_t i = 0; i < kAcceptedDocumentStart.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(kAcceptedDocumentStart[i])) return false;
  }
  return true;
}

long VersionNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Below this limit, value * 10 + 9 still fits in a long. Once value reaches it, further digits
  // are skipped, so the negation at the end cannot overflow either.
  constexpr long kLimit = std::numeric_limits<long>::max() / 10 - 9;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value < kLimit) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

bool FetchSettingsText(const std::string& url, std::string& text) {
  const HttpRequest request{url, kSettingsUserAgent, kSettingsConnectTimeout, kSettingsTotalTimeout,
                            kMaxSettingsDocumentBytes};
  HttpResponse response;
  if (!HttpGet(request, response)) return false;
  // The text ends at its first zero byte, as a C string would.
  text.assign(response.body.c_str());
  // A document with the wrong start has already replaced the text by now, so callers must go by
  // the result, not by whether text is empty.
  return HasAcceptedDocumentStart(text);
}

bool FetchSettingsDocument(SettingsDocumentState& document) {
  return FetchSettingsText(SettingsUrl(document), document.text);
}

std::optional<SettingsFromDocument> ReadSettingsDocument(SettingsDocumentState& document) {
  XmlParseResult result;
  const XmlHandle settings = ParseXml(document.text.c_str(), "settings", result);
  // Stricter than ParseXml, which still returns a tree after MissingEndTag: here even that error
  // refuses the document, before versionText is touched.
  if (result.error != XmlError::None || !settings) return std::nullopt;
  document.versionText = ChildText(settings, "version");
  SettingsFromDocument found;
  found.downloadPageUrl = ChildText(settings, "download");
  found.supportPageUrl = ChildText(settings, "support");
  // "103" announces an update and "102" does not. A missing version reads as 0, and "103.5" as
  // 103.
  found.updateAvailable = VersionNumber(document.versionText) > kProgramVersionNumber;
  return found;
}

}  // namespace torq
