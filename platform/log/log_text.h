// Text that comes from outside the program (a settings document from the network, a file
// name, a device's strings, a library's error message, another program's note) goes through
// MaskedForLog before it becomes part of a log line or reaches a terminal: a line break in
// it would forge a line of its own, an escape sequence would drive whatever terminal shows
// it, and a direction mark would turn the rest of the line around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torq {

namespace log_text_detail {

// The length of the well-formed UTF-8 sequence at text[at] and its code point; 0 when the
// bytes there are not one (a stray continuation byte, a cut or overlong sequence, a
// surrogate, a code point beyond U+10FFFF).
inline std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong three-byte forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong four-byte forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    const unsigned char from = i == 1 ? low : 0x80;
    const unsigned char to = i == 1 ? high : 0xBF;
    if (next < from || next > to) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  codePoint = value;
  return length;
}

// Characters that a terminal or a log reader acts on instead of showing: the C0 and C1
// controls and DEL, the line and paragraph separators, and the marks that change the
// direction of what follows.
inline bool ActsOnTheTerminal(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0x2028 || c == 0x2029) return true;
  if (c == 0x061C || c == 0x200E || c == 0x200F) return true;
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace log_text_detail

// Every character that acts on a terminal (above) becomes one '?', and so does every byte
// that is not part of well-formed UTF-8; at most maxLength bytes of text are looked at (a
// character cut by the limit is not left half there). Everything else, accented letters
// included, passes unchanged.
[[nodiscard]] inline std::string MaskedForLog(std::string_view text, std::size_t maxLength = std::string_view::npos) {
  const std::string_view kept = text.substr(0, maxLength);
  std::string printable;
  printable.reserve(kept.size());
  for (std::size_t at = 0; at < kept.size();) {
    char32_t codePoint = 0;
    const std::size_t length = log_text_detail::DecodeUtf8(kept, at, codePoint);
    if (length == 0) {
      printable += '?';
      ++at;
      continue;
    }
    if (log_text_detail::ActsOnTheTerminal(codePoint)) {
      printable += '?';
    } else {
      printable.append(kept.substr(at, length));
    }
    at += length;
  }
  return printable;
}

}  // namespace torq
