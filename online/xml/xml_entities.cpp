/*
 * Copies a stretch of text to a string in one pass, replacing references as it meets them.
 * Replaced characters are not scanned again, so "&amp;lt;" becomes "&lt;" and not "<". A fault is
 * reported as a pointer into the caller's own text, from which the XML reader works out line and
 * column.
 */
#include "online/xml/xml_entities.h"

#include <cstring>
#include <string_view>

#include "online/xml/xml_errors.h"
#include "online/xml/xml_symbols.h"

namespace torq {
namespace {

struct NamedEntity {
  std::string_view name;  // without "&", with ";"
  char character;
};
constexpr NamedEntity kNamedEntities[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''},
};

// Only the input is lowered, so the names in the table must be lower case. The length check comes
// first because the range need not end in a zero byte.
bool MatchesNoCase(const char* position, const char* end, std::string_view name) {
  if (end - position < static_cast<std::ptrdiff_t>(name.size())) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (LowerAscii(position[i]) != name[i]) return false;
  }
  return true;
}

// Returns -1 for a character that is no digit in the chosen base, which ends the digit loop in
// DecodeNumbered.
int DigitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hexadecimal && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hexadecimal && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads "&#...;" at `ampersand`. On success stores the character and the position after ";".
bool DecodeNumbered(const char* ampersand, const char* end, std::string& out, const char*& next,
                    XmlReferenceError& error) {
  // Skips "&#"; the caller has checked that both characters are there.
  const char* position = ampersand + 2;
  const bool hexadecimal = position < end && (*position == 'x' || *position == 'X');
  if (hexadecimal) ++position;
  const char* digits = position;
  // Stays at or below 65535 * 16 + 15 = 1048575, which fits a 32-bit long. For "&#x41;" it goes
  // from 4 to 4 * 16 + 1 = 65, the letter A.
  long value = 0;
  for (int digit = 0; position < end && (digit = DigitValue(*position, hexadecimal)) >= 0; ++position) {
    // Saturate: anything this large is refused as too large anyway.
    if (value < 0x10000) value = value * (hexadecimal ? 16 : 10) + digit;
  }
  // Refuses "&#;" and "&#x;" (no digits), a reference cut off by the end, and a stray character
  // such as the "z" in "&#12z;".
  if (position == digits || position >= end || *position != ';') {
    error = {static_cast<int>(XmlError::BadReference), ampersand};
    return false;
  }
  if (value >= 256) {
    error = {static_cast<int>(XmlError::ReferenceTooLarge), ampersand};
    return false;
  }
  out.push_back(static_cast<char>(static_cast<unsigned char>(value)));
  next = position + 1;
  return true;
}

}  // namespace

// On failure `out` keeps what was appended before the faulty reference, so callers should discard
// it.
bool DecodeXmlReferences(const char* begin, const char* end, std::string& out, XmlReferenceError& error) {
  const char* position = begin;
  while (position < end) {
    if (*position != '&') {
      const char* next = StepCharacter(position, end);
      out.append(position, next);
      position = next;
      continue;
    }
    if (end - position >= 2 && position[1] == '#') {
      if (!DecodeNumbered(position, end, out, position, error)) return false;
      continue;
    }
    bool known = false;
    for (const NamedEntity& entity : kNamedEntities) {
      if (MatchesNoCase(position + 1, end, entity.name)) {
        out.push_back(entity.character);
        // One for the "&", which the table's names leave out; their ";" is already counted.
        position += 1 + entity.name.size();
        known = true;
        break;
      }
    }
    if (!known) {
      error = {static_cast<int>(XmlError::BadReference), position};
      return false;
    }
  }
  return true;
}

}  // namespace torq
