/*
 * Turns zero-terminated text into a tree of counted nodes and offers lookups on it. ParseXml
 * creates a nameless root and has XmlTreeBuilder fill it symbol by symbol; the builder keeps a
 * stack of open elements, and content goes to the one on top. Problems are noted as a code and a
 * pointer into the text, later turned into line and column. ParseXml then picks the node to hand
 * out, and the handle it returns keeps that node and its descendants alive.
 */
#include "online/xml/xml_reader.h"

#include <cstring>
#include <string>
#include <vector>

#include "online/xml/xml_entities.h"
#include "online/xml/xml_symbols.h"

namespace torq {
namespace {

// An end tag closes an element when its word begins with the element's name and the name
// is followed by the end of the word or a "/" (so "</a/x>" still closes "a").
bool EndTagCloses(const XmlNode& element, const XmlSymbol& word) {
  const std::string& name = element.name;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (LowerAscii(word.begin[i]) != LowerAscii(name[i])) return false;  // stops at the word's end too
  }
  // Without this check "</ab>" would close an element named "a". The whole name has matched by
  // now, so this index is at most one past the word's last character.
  const char follower = word.begin[name.size()];
  return IsXmlSpace(follower) || follower == '/' || follower == '<' || follower == '=' || follower == '>';
}

// Returns the start of the closing marker, or nullptr when there is none. The marker also goes
// back to the caller, which needs its length to step over it.
const char* FindSectionEnd(const XmlSymbol& start, const char*& closingMarker) {
  closingMarker = start.section->closing;
  if (std::strcmp(start.section->opening, "<!DOCTYPE") == 0) {
    // An internal subset ("<!DOCTYPE x [ <!ENTITY ...> ]>") holds ">" of its own.
    const char* firstClose = std::strchr(start.end, '>');
    const char* firstOpen = std::strchr(start.end, '<');
    if (firstOpen != nullptr && (firstClose == nullptr || firstOpen < firstClose)) closingMarker = "]>";
  }
  return std::strstr(start.end, closingMarker);
}

}  // namespace

// Builds the tree of one text. Works with an explicit stack of open elements, so nesting
// depth is bounded by memory, not by the call stack.
class XmlTreeBuilder {
 public:
  // Keeps the pointer without copying, so the text must outlive the builder and any use of
  // ErrorPosition.
  explicit XmlTreeBuilder(const char* text) : text_(text) {}

  // Fills `root` until the text ends or a stopping error is noted. What was built before such an
  // error stays in the tree, so the caller must check LastError.
  void Build(XmlNode& root);

  [[nodiscard]] XmlError LastError() const { return lastError_; }
  [[nodiscard]] const char* ErrorPosition() const { return errorPosition_; }

 private:
  // Both return false when a stopping error was noted.
  [[nodiscard]] bool FlushText(XmlNode& element, const char* begin, const char* end);
  // On success moves `position` past the tag. `staysOpen` tells Build whether content follows, in
  // which case the element goes on the stack.
  [[nodiscard]] bool ReadStartTag(XmlNode& element, const char*& position, bool& staysOpen);

  bool Stop(XmlError error, const char* position) {
    Note(error, position);
    return false;
  }
  // The newest error replaces earlier ones. That lets a stopping error override a MissingEndTag
  // noted before it, so ParseXml sees the one that matters.
  void Note(XmlError error, const char* position) {
    lastError_ = error;
    errorPosition_ = position;
  }
  static XmlNode& AddChild(XmlNode& parent, const XmlSymbol& name, bool isDeclaration);

  const char* text_;
  XmlError lastError_ = XmlError::None;
  const char* errorPosition_ = nullptr;
};

XmlNode& XmlTreeBuilder::AddChild(XmlNode& parent, const XmlSymbol& name, bool isDeclaration) {
  auto* child = new XmlNode;
  child->name.assign(name.begin, name.end);
  child->isDeclaration = isDeclaration;
  child->parent = &parent;
  // The handle takes the node's first reference, raising its count from 0 to 1. The node itself
  // does not move when this vector grows, which is why Build can keep plain pointers to open
  // elements.
  parent.children.emplace_back(child);
  parent.order.push_back({XmlItemKind::Child, parent.children.size() - 1});
  return *child;
}

// Adds the pending text to the element; a null `begin` means nothing is pending. White space is
// trimmed at both ends but kept inside, and text that is all white space leaves no item.
bool XmlTreeBuilder::FlushText(XmlNode& element, const char* begin, const char* end) {
  if (begin == nullptr) return true;
  while (begin < end && IsXmlSpace(*begin)) ++begin;
  while (end > begin && IsXmlSpace(end[-1])) --end;
  if (begin == end) return true;

  std::string text;
  XmlReferenceError referenceError;
  // Decoding comes after trimming, so a space written as "&#32;" at either end survives.
  if (!DecodeXmlReferences(begin, end, text, referenceError)) {
    return Stop(static_cast<XmlError>(referenceError.code), referenceError.position);
  }
  // A comment between two pieces of text does not split the text.
  auto& order = element.order;
  // For "ab<!--x-->cd" the comment is dropped and "cd" joins "ab" to make "abcd". Just one comment
  // is bridged: with two in a row the item before the last is a section, and "cd" becomes a text
  // of its own.
  if (order.size() >= 2 && order.back().kind == XmlItemKind::Section && element.sections.back().IsComment() &&
      order[order.size() - 2].kind == XmlItemKind::Text) {
    element.sections.pop_back();
    order.pop_back();
    element.texts[order.back().index] += text;
    return true;
  }
  element.texts.push_back(std::move(text));
  order.push_back({XmlItemKind::Text, element.texts.size() - 1});
  return true;
}

// Reads attributes up to the tag's end. The two flags say what may come next: "=" is valid
// directly after a name, and a value directly after "=".
bool XmlTreeBuilder::ReadStartTag(XmlNode& element, const char*& position, bool& staysOpen) {
  bool expectingValue = false;    // after "="
  bool nameWithoutValue = false;  // the last attribute name may still get "=" and a value
  for (;;) {
    const XmlSymbol symbol = NextXmlSymbol(position);
    switch (symbol.kind) {
      case XmlSymbolKind::Word:
      case XmlSymbolKind::QuotedString: {
        if (expectingValue) {
          const bool quoted = symbol.kind == XmlSymbolKind::QuotedString;
          std::string value;
          XmlReferenceError referenceError;
          // A quoted value loses its quotes before decoding; an unquoted word is taken whole.
          if (!DecodeXmlReferences(symbol.begin + (quoted ? 1 : 0), symbol.end - (quoted ? 1 : 0), value,
                                   referenceError)) {
            return Stop(static_cast<XmlError>(referenceError.code), referenceError.position);
          }
          // The list cannot be empty here: "=" is accepted only after a name was pushed.
          element.attributes.back().value = std::move(value);
          expectingValue = false;
          nameWithoutValue = false;
        } else if (symbol.kind == XmlSymbolKind::Word) {
          element.attributes.push_back({std::string(symbol.begin, symbol.end), std::nullopt});
          nameWithoutValue = true;
        } else {
          return Stop(XmlError::UnexpectedSymbol, symbol.begin);
        }
        break;
      }
      case XmlSymbolKind::Equals:
        // Catches "=" at the start of a tag, after a complete value, and a second one in a row.
        if (!nameWithoutValue) return Stop(XmlError::UnexpectedSymbol, symbol.begin);
        expectingValue = true;
        nameWithoutValue = false;
        break;
      case XmlSymbolKind::TagEnd:
      case XmlSymbolKind::EmptyTagEnd: {
        // The tag ended right after "=", as in "<a b=>".
        if (expectingValue) return Stop(XmlError::UnexpectedSymbol, symbol.begin);
        if (element.isDeclaration) {
          // "<?xml version="1.0" ?>": the "?" before ">" belongs to the markup, not to the
          // last name or value it is attached to.
          std::string* last = &element.name;
          if (!element.attributes.empty()) {
            XmlAttribute& attribute = element.attributes.back();
            last = attribute.value ? &*attribute.value : &attribute.name;
          }
          if (!last->empty() && last->back() == '?') last->pop_back();
          // A "?" standing apart from the last value was stored as an attribute name. With the "?"
          // removed that name is empty, so the entry goes too.
          if (!element.attributes.empty() && element.attributes.back().name.empty() &&
              !element.attributes.back().value) {
            element.attributes.pop_back();
          }
        }
        position = symbol.end;
        // A declaration inside an element has no content; one at the top takes in the rest
        // of the document.
        const bool topLevel = element.parent != nullptr && element.parent->parent == nullptr;
        staysOpen = symbol.kind == XmlSymbolKind::TagEnd && (!element.isDeclaration || topLevel);
        return true;
      }
      default: return Stop(XmlError::UnexpectedSymbol, symbol.begin);
    }
    position = symbol.end;
  }
}

void XmlTreeBuilder::Build(XmlNode& root) {
  // The root stays at the bottom and is never popped, so open.back() is valid on every pass.
  std::vector<XmlNode*> open{&root};
  const char* position = text_;
  const char* textStart = nullptr;  // first byte of the pending text, nullptr when none
  for (;;) {
    XmlNode& element = *open.back();
    const XmlSymbol symbol = NextXmlSymbol(position);
    switch (symbol.kind) {
      case XmlSymbolKind::Word:
      case XmlSymbolKind::QuotedString:
      case XmlSymbolKind::Equals:
      case XmlSymbolKind::TagEnd:
      case XmlSymbolKind::EmptyTagEnd:
        // Outside a tag these are all just text.
        if (textStart == nullptr) textStart = symbol.begin;
        position = symbol.end;
        break;

      case XmlSymbolKind::EndOfText:
        // The end of the text also ends pending text. If that text holds a bad reference, its
        // error stands and the unclosed elements are not reported.
        if (!FlushText(element, textStart, symbol.begin)) return;
        for (const XmlNode* unclosed : open) {
          // Open declarations are skipped, since one at the top stays open to the end of the
          // document by design.
          if (unclosed != &root && !unclosed->isDeclaration) Note(XmlError::MissingEndTag, symbol.begin);
        }
        return;

      case XmlSymbolKind::SectionStart: {
        // Pending text is flushed before the section is added, so that `order` keeps document
        // order and FlushText can later find a comment directly after a text.
        if (!FlushText(element, textStart, symbol.begin)) return;
        textStart = nullptr;
        const char* closingMarker = nullptr;
        const char* sectionEnd = FindSectionEnd(symbol, closingMarker);
        if (sectionEnd == nullptr) {
          Note(XmlError::UnclosedSection, symbol.begin);
          return;
        }
        // The content is stored raw, without decoding references or trimming.
        element.sections.push_back({std::string(symbol.end, sectionEnd), symbol.section->opening, closingMarker});
        element.order.push_back({XmlItemKind::Section, element.sections.size() - 1});
        position = sectionEnd + std::strlen(closingMarker);
        break;
      }

      case XmlSymbolKind::TagStart:
      case XmlSymbolKind::DeclarationStart: {
        if (!FlushText(element, textStart, symbol.begin)) return;
        textStart = nullptr;
        const XmlSymbol name = NextXmlSymbol(symbol.end);
        if (name.kind != XmlSymbolKind::Word) {
          Note(XmlError::MissingTagName, name.begin);
          return;
        }
        // The child joins the tree before its attributes are read. A fault inside the first tag
        // therefore leaves the root with a child, and ParseXml reports that fault instead of
        // NoElements.
        XmlNode& child = AddChild(element, name, symbol.kind == XmlSymbolKind::DeclarationStart);
        position = name.end;
        bool staysOpen = false;
        if (!ReadStartTag(child, position, staysOpen)) return;
        if (staysOpen) open.push_back(&child);
        break;
      }

      case XmlSymbolKind::EndTagStart: {
        if (!FlushText(element, textStart, symbol.begin)) return;
        textStart = nullptr;
        const XmlSymbol name = NextXmlSymbol(symbol.end);
        if (name.kind != XmlSymbolKind::Word) {
          Note(XmlError::MalformedEndTag, name.begin);
          return;
        }
        const XmlSymbol tagEnd = NextXmlSymbol(name.end);
        // Nothing may follow the name, so "</a b>" is malformed.
        if (tagEnd.kind != XmlSymbolKind::TagEnd) {
          Note(XmlError::MalformedEndTag, tagEnd.begin);
          return;
        }
        position = tagEnd.end;
        // An end tag naming an outer element closes every element it passes on the way.
        for (;;) {
          XmlNode* candidate = open.back();
          if (candidate == &root) {
            Note(XmlError::UnmatchedEndTag, symbol.begin);
            return;
          }
          // For "<a><b></a>", "b" does not match and is popped with MissingEndTag, then "a"
          // matches and ends the loop. With no match at all the loop reaches the root and the
          // parse stops.
          const bool closes = EndTagCloses(*candidate, name);
          open.pop_back();
          if (closes) break;
          Note(XmlError::MissingEndTag, symbol.begin);
        }
        break;
      }
    }
  }
}

namespace {

// Lines and columns count from 1. Columns advance by StepCharacter, not by bytes, so a multi-byte
// character counts once.
void SetPlace(const char* text, const char* place, XmlParseResult& result) {
  int line = 1;
  const char* lineStart = text;
  for (const char* p = text; p < place; ++p) {
    if (*p == '\n') {
      ++line;
      lineStart = p + 1;
    }
  }
  int column = 1;
  for (const char* p = lineStart; p < place; p = StepCharacter(p, place)) ++column;
  result.line = line;
  result.column = column;
}

}  // namespace

bool XmlNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

XmlHandle ParseXml(const char* text, const char* wantedName, XmlParseResult& result) {
  // Clears what an earlier call left, so one result object can serve several parses.
  result = {};
  if (text == nullptr) {
    result.error = XmlError::NoText;
    return {};
  }
  auto* rootNode = new XmlNode;
  // The handle owns the root from here on. The plain pointer is kept because a handle gives only
  // const access and Build has to modify the node.
  XmlHandle root(rootNode);
  XmlTreeBuilder builder(text);
  builder.Build(*rootNode);

  // Without elements, whatever the builder noted is replaced: a lone "<" gives NoElements, not
  // MissingTagName.
  if (root->children.empty()) {
    result.error = XmlError::NoElements;
  } else {
    result.error = builder.LastError();
    if (result.error != XmlError::None) SetPlace(text, builder.ErrorPosition(), result);
  }

  XmlHandle top = root;
  // A document that is one element and nothing else is handed out as that element. Otherwise the
  // nameless root is returned, so stray text, comments or further elements beside it are not lost.
  if (root->children.size() == 1 && root->texts.empty() && root->sections.empty()) top = root->children.front();
  root.Release();  // the tree now lives as long as `top`

  const XmlError error = result.error;
  // MissingEndTag and NoElements leave a tree that can still be used, so the caller gets it along
  // with the error. After other errors the partial tree is freed as `top` goes out of scope.
  if (error != XmlError::None && error != XmlError::MissingEndTag && error != XmlError::NoElements) return {};
  if (wantedName != nullptr && !XmlNamesEqual(top->name, wantedName)) {
    // Only direct children are searched. This finds "settings" under a leading XML declaration,
    // which is then `top` because it took in the rest of the document. The new handle holds the
    // child before the old one lets go, so the child outlives its former parent.
    top = ChildByName(top, wantedName);
    if (!top) {
      // Replaces an earlier MissingEndTag or NoElements as well.
      result = {XmlError::ElementNotFound, 0, 0};
      return {};
    }
  }
  return top;
}

// The first match in document order wins. A null element gives a null handle, so lookups can be
// chained without checking each step.
XmlHandle ChildByName(const XmlHandle& element, std::string_view name) {
  if (!element) return {};
  for (const XmlHandle& child : element->children) {
    if (XmlNamesEqual(child->name, name)) return child;
  }
  return {};
}

// The pointer belongs to the node and is valid while some handle, or a living parent, keeps that
// node.
const char* TextAt(const XmlHandle& element, int index) {
  if (!element || index < 0 || static_cast<std::size_t>(index) >= element->texts.size()) return nullptr;
  return element->texts[static_cast<std::size_t>(index)].c_str();
}

}  // namespace torq
