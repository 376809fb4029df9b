/*
 * Cuts zero-terminated text into symbols one at a time and keeps no state: the caller passes each
 * symbol's end back in to get the next. Symbols point into the caller's text, so they are valid
 * only as long as it is. Section openings are tried before plain tags, and whatever fits no mark
 * becomes a word running to the next delimiter.
 */
#include "online/xml/xml_symbols.h"

#include <cstring>
#include <iterator>

namespace torq {
namespace {

// Matched byte for byte, so "<pre>" in small letters is read as an ordinary tag start.
constexpr XmlSectionKind kClearSections[] = {
    {"<![CDATA[", "]]>"},
    {"<!DOCTYPE", ">"},
    {"<!--", "-->"},
    {"<PRE>", "</PRE>"},
};

// A stray continuation byte or one above 0xF4 counts as one character, so malformed text still
// moves forward.
int SequenceLength(unsigned char lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool StartsWith(const char* position, const char* prefix) {
  return std::strncmp(position, prefix, std::strlen(prefix)) == 0;
}

// A slash ends a word only before '>': "a/b" is one word, while "a/>" ends after the "a".
bool EndsWord(const char* position) {
  const char c = *position;
  return c == '\0' || IsXmlSpace(c) || c == '<' || c == '>' || c == '=' || (c == '/' && position[1] == '>');
}

const char* WordEnd(const char* position) {
  while (!EndsWord(position)) position = StepCharacter(position);
  return position;
}

}  // namespace

const char* StepCharacter(const char* position) {
  if (*position == '\0') return position;
  const int length = SequenceLength(static_cast<unsigned char>(*position));
  const char* next = position + 1;
  for (int i = 1; i < length && *next != '\0'; ++i) ++next;
  return next;
}

const char* StepCharacter(const char* position, const char* end) {
  if (position >= end) return end;
  const int length = SequenceLength(static_cast<unsigned char>(*position));
  // The distance is compared before adding, so no pointer past `end` is ever formed.
  return end - position < length ? end : position + length;
}

const XmlSectionKind* ClearSectionKinds(std::size_t& count) {
  count = std::size(kClearSections);
  return kClearSections;
}

XmlSymbol NextXmlSymbol(const char* position) {
  while (IsXmlSpace(*position)) ++position;
  XmlSymbol symbol;
  symbol.begin = position;
  const auto finish = [&](XmlSymbolKind kind, const char* end) {
    symbol.kind = kind;
    symbol.end = end;
    return symbol;
  };

  const char c = *position;
  if (c == '\0') return finish(XmlSymbolKind::EndOfText, position);
  // Must come before the '<' test below, which would otherwise take "<!--" for a TagStart.
  for (const XmlSectionKind& section : kClearSections) {
    if (StartsWith(position, section.opening)) {
      symbol.section = &section;
      return finish(XmlSymbolKind::SectionStart, position + std::strlen(section.opening));
    }
  }
  if (c == '"' || c == '\'') {
    // A quote that is not closed before the text ends or a tag begins is part of a word.
    const char* scan = position + 1;
    while (*scan != '\0' && *scan != '<' && *scan != c) scan = StepCharacter(scan);
    if (*scan == c) return finish(XmlSymbolKind::QuotedString, scan + 1);
    // For example, "a b< with no closing quote gives the word "a, quote included.
    return finish(XmlSymbolKind::Word, WordEnd(StepCharacter(position)));
  }
  if (c == '<') {
    if (position[1] == '/') return finish(XmlSymbolKind::EndTagStart, position + 2);
    if (position[1] == '?') return finish(XmlSymbolKind::DeclarationStart, position + 2);
    return finish(XmlSymbolKind::TagStart, position + 1);
  }
  if (c == '/' && position[1] == '>') return finish(XmlSymbolKind::EmptyTagEnd, position + 2);
  if (c == '=') return finish(XmlSymbolKind::Equals, position + 1);
  if (c == '>') return finish(XmlSymbolKind::TagEnd, position + 1);
  // Every delimiter was handled above, so this word holds at least one byte and the caller always
  // advances.
  return finish(XmlSymbolKind::Word, WordEnd(position));
}

}  // namespace torq
