// The program's own small XML reader.
//
// It is deliberately forgiving about structure, because the documents it reads come from
// servers we do not control: an element left open is closed when its parent (or the text)
// ends, names match without regard to letter case, and a top-level "<?xml ...?>" stays
// open so that the rest of the document becomes its content. Problems are reported as a
// code with the line and column where they were found; the tree is never partly returned
// for a code other than None, MissingEndTag or NoElements.
//
// Texts: every text run is trimmed of spaces, tabs, CR and LF and dropped when empty; a
// comment between two text runs is removed and the runs are joined. Entity and character
// references are decoded; the content of CDATA, DOCTYPE, comment and PRE sections is kept
// as it stands.
//
// The reader keeps no state between parses; a tree must not be shared between threads.
#pragma once

#include <cstdint>
#include <string_view>

#include "online/xml/xml_errors.h"
#include "online/xml/xml_node.h"

namespace torq {

struct XmlParseResult {
  XmlError error = XmlError::None;
  // 1-based place of an error found while parsing (line: 1 + line feeds before it; column:
  // 1 + characters since the last line feed). 0 for None, NoElements, NoText and
  // ElementNotFound, which are not found at a place in the text.
  int line = 0;
  int column = 0;
};

// Parses the zero-terminated `text`. Without `wantedName` (nullptr) the result is the
// document's only top-level element, or the nameless root holding everything when there is
// more than one thing at the top. With `wantedName`, the result is that element: the top
// element itself when its name matches, else its first child of that name (ElementNotFound
// and a null handle when there is none). A null handle for every other error.
[[nodiscard]] XmlHandle ParseXml(const char* text, const char* wantedName, XmlParseResult& result);

// First child element of `element` whose name equals `name` (letter case ignored); null
// when there is none or `element` is null.
[[nodiscard]] XmlHandle ChildByName(const XmlHandle& element, std::string_view name);

// Text run number `index` (0-based) of `element`; nullptr when there is no such run or the
// handle is null. The text lives as long as the element.
[[nodiscard]] const char* TextAt(const XmlHandle& element, int index);

// True when the two names are equal, ASCII letters compared without regard to case.
[[nodiscard]] bool XmlNamesEqual(std::string_view a, std::string_view b);

}  // namespace torq
