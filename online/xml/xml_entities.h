// Character and entity references in texts and attribute values.
#pragma once

#include <string>

namespace torq {

struct XmlReferenceError {
  int code = 0;                    // XmlError::BadReference or XmlError::ReferenceTooLarge
  const char* position = nullptr;  // the "&" that starts the faulty reference
};

// Appends [begin, end) to `out` with "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" (any
// letter case), "&#ddd;" and "&#xhh;" replaced by the character they stand for. Numbered
// references must be below 256 and become one byte. Everything else is copied as it is,
// UTF-8 sequences whole. Returns false at the first faulty reference.
[[nodiscard]] bool DecodeXmlReferences(const char* begin, const char* end, std::string& out, XmlReferenceError& error);

}  // namespace torq
