// The reader's tokeniser: splits the text into the symbols the tree builder works with.
#pragma once

#include <cstddef>

namespace torq {

// Steps over one character. The lead byte says how long a UTF-8 sequence is (2 bytes for
// 0xC0-0xDF, 3 for 0xE0-0xEF, 4 for 0xF0-0xF4, else 1); the step never passes the zero
// byte that ends the text, even when a sequence is cut short by it.
[[nodiscard]] const char* StepCharacter(const char* position);
// The same within [position, end): never steps past `end`.
[[nodiscard]] const char* StepCharacter(const char* position, const char* end);

[[nodiscard]] constexpr bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Names, entities and the document start compare without regard to ASCII letter case.
[[nodiscard]] constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

enum class XmlSymbolKind {
  EndOfText,
  SectionStart,      // one of the clear-section openings
  QuotedString,      // begin/end include the quotes
  EndTagStart,       // "</"
  DeclarationStart,  // "<?"
  TagStart,          // "<"
  EmptyTagEnd,       // "/>"
  Equals,            // "="
  TagEnd,            // ">"
  Word,
};

// A section whose content the reader keeps as it stands.
struct XmlSectionKind {
  const char* opening;
  const char* closing;
};
// CDATA, DOCTYPE, comment, PRE (in that order).
[[nodiscard]] const XmlSectionKind* ClearSectionKinds(std::size_t& count);

struct XmlSymbol {
  XmlSymbolKind kind = XmlSymbolKind::EndOfText;
  const char* begin = nullptr;              // first byte of the symbol
  const char* end = nullptr;                // one past its last byte
  const XmlSectionKind* section = nullptr;  // for SectionStart
};

// Skips white space at `position`, then reads one symbol. The next symbol starts at `end`.
[[nodiscard]] XmlSymbol NextXmlSymbol(const char* position);

}  // namespace torq
