// The reader's error codes. Every code except MissingEndTag stops the parse.
#pragma once

#include <cstdint>

namespace torq {

enum class XmlError : std::int32_t {
  None = 0,
  MissingEndTag = 1,       // an element was closed implicitly (no end tag, or one naming an outer element)
  NoElements = 2,          // the text holds no element
  MissingTagName = 4,      // "<" not followed by a name
  MalformedEndTag = 5,     // "</" not followed by a name and ">"
  UnmatchedEndTag = 6,     // an end tag that matches no open element
  UnclosedSection = 7,     // a CDATA, DOCTYPE, comment or PRE section without its closing marker
  UnexpectedSymbol = 8,    // something other than an attribute or the tag's end inside a start tag
  NoText = 9,              // no text was given
  ElementNotFound = 11,    // the wanted element is not in the document
  BadReference = 12,       // unknown entity, wrong digit or missing ";" in a reference
  ReferenceTooLarge = 13,  // a numbered reference of 256 or more
};

}  // namespace torq
