/*
 * Feeds short texts to ParseXml and checks the tree, the error code and the place reported for it.
 * ParseXml returns a counted handle to the wanted element, or to the top when none is named, and
 * fills an XmlParseResult; ChildByName and TextAt then walk down from the handle. A handle and an
 * error can come together, so the tests look at both. The last tests cover the lifetime of
 * elements, very deep nesting and texts that break off inside a character.
 */
#include "online/xml/xml_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace torq {
namespace {

// The declaration has no end tag, so the reader keeps it open and "settings" becomes its child,
// not its neighbour.
constexpr const char* kSettingsDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<settings>\n"
    "  <version>103</version>\n"
    "  <download>https://example.test/download</download>\n"
    "</settings>\n";

// A null `wanted` asks for the top of the tree instead of a search by name.
XmlHandle Parse(const char* text, XmlParseResult& result, const char* wanted = nullptr) {
  return ParseXml(text, wanted, result);
}

// A null text becomes a visible marker: building a std::string from a null pointer is undefined,
// and the marker keeps "no text" apart from an empty one.
std::string Text(const XmlHandle& element, int index = 0) {
  const char* text = TextAt(element, index);
  return text != nullptr ? text : "<null>";
}

TEST(XmlReader, SettingsElementIsFoundInsideTheOpenDeclaration) {
  XmlParseResult result;
  XmlHandle settings = Parse(kSettingsDocument, result, "settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ(result.error, XmlError::None);
  EXPECT_EQ(settings->name, "settings");
  EXPECT_EQ(Text(ChildByName(settings, "version")), "103");

  // The "?" before the declaration's end is markup, not an attribute.
  XmlParseResult whole;
  XmlHandle declaration = Parse(kSettingsDocument, whole);
  ASSERT_TRUE(declaration);
  EXPECT_TRUE(declaration->isDeclaration);
  EXPECT_EQ(declaration->name, "xml");
  // One child and no error in the parse above: the declaration left open at the end of the text is
  // not reported as a missing end tag.
  ASSERT_EQ(declaration->children.size(), 1u);
  EXPECT_EQ(declaration->children[0]->name, "settings");
  ASSERT_EQ(declaration->attributes.size(), 2u);
  EXPECT_EQ(declaration->attributes[0].name, "version");
  EXPECT_EQ(declaration->attributes[0].value, "1.0");
  EXPECT_EQ(declaration->attributes[1].value, "UTF-8");
}

TEST(XmlReader, NamesMatchWithoutRegardToCase) {
  XmlParseResult result;
  XmlHandle settings = Parse("<SETTINGS><Version>7</Version><sUpPoRt>s</sUpPoRt></SETTINGS>", result, "settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ(result.error, XmlError::None);
  EXPECT_EQ(Text(ChildByName(settings, "version")), "7");
  EXPECT_EQ(Text(ChildByName(settings, "SUPPORT")), "s");
  // The whole name must match; a leading part of it is not enough.
  EXPECT_FALSE(ChildByName(settings, "versio"));
  // End tags too.
  EXPECT_TRUE(Parse("<a><B></b></A>", result));
  EXPECT_EQ(result.error, XmlError::None);
}

TEST(XmlReader, TextsAreTrimmedAndDecoded) {
  struct Case {
    const char* document;
    const char* text;
  };
  // Decimal 65 is "A", hexadecimal 42 is 66 or "B", and names and the "x" may be in either case.
  // Bytes above 127 pass through unchanged, and ">" or quotes have no meaning inside a text.
  const Case cases[] = {
      {"<a> \t\r\n  padded text \n</a>", "padded text"},
      {"<a>x&amp;y</a>", "x&y"},
      {"<a>&#65;&#x42;</a>", "AB"},
      {"<a>&LT;&Gt;&quot;&apos;&#X43;</a>", "<>\"'C"},
      {"<a>&#32;kept&#32;</a>", " kept "},  // references are decoded after trimming
      {"<a>caf\xC3\xA9 \xE2\x82\xAC</a>", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"<a>\"quoted > still text\"</a>", "\"quoted > still text\""},
      {"<a><![CDATA[<raw> &amp;]]></a>", "<null>"},  // a section is not a text run
  };
  for (const Case& c : cases) {
    XmlParseResult result;
    XmlHandle a = Parse(c.document, result);
    ASSERT_TRUE(a) << c.document;
    EXPECT_EQ(result.error, XmlError::None) << c.document;
    EXPECT_EQ(Text(a), c.text) << c.document;
  }
}

TEST(XmlReader, CommentBetweenTextsJoinsThem) {
  XmlParseResult result;
  XmlHandle a = Parse("<a>first <!-- note --> second</a>", result);
  ASSERT_TRUE(a);
  // Each piece is trimmed before they are joined, so the blanks around the comment are lost and no
  // separator takes their place. The joined text is one run, which leaves index 1 empty.
  EXPECT_EQ(Text(a, 0), "firstsecond");
  EXPECT_EQ(TextAt(a, 1), nullptr);
  EXPECT_TRUE(a->sections.empty());

  // A comment that does not sit between two texts stays.
  a = Parse("<a>only <!-- note --><b/>after</a>", result);
  ASSERT_TRUE(a);
  EXPECT_EQ(Text(a, 0), "only");
  EXPECT_EQ(Text(a, 1), "after");
  // Here "<b/>" follows the comment, so the two texts stay separate runs and the comment is kept
  // as a section with its blanks.
  ASSERT_EQ(a->sections.size(), 1u);
  EXPECT_EQ(a->sections[0].content, " note ");
}

// The index counts the element's own runs; "inner" belongs to b and is skipped. An index out of
// range, a negative one and an empty handle give null, so callers can chain lookups without
// checking each step.
TEST(XmlReader, TextAtCountsRunsSeparatedByChildren) {
  XmlParseResult result;
  XmlHandle a = Parse("<a>one<b>inner</b>two</a>", result);
  ASSERT_TRUE(a);
  EXPECT_EQ(Text(a, 0), "one");
  EXPECT_EQ(Text(a, 1), "two");
  EXPECT_EQ(TextAt(a, 2), nullptr);
  EXPECT_EQ(TextAt(a, -1), nullptr);
  EXPECT_EQ(TextAt(XmlHandle(), 0), nullptr);
  EXPECT_FALSE(ChildByName(XmlHandle(), "a"));
}

TEST(XmlReader, ClearSectionsKeepTheirRawContent) {
  XmlParseResult result;
  XmlHandle root = Parse(
      "<!DOCTYPE doc [ <!ENTITY e \"x\"> ]>\n<!DOCTYPE simple>\n"
      "<doc><![CDATA[a < b &amp; c]]><PRE>  <b>bold</b>  </PRE></doc>",
      result);
  ASSERT_TRUE(root);
  EXPECT_EQ(result.error, XmlError::None);
  // Several things stand at the top, so the handle is the nameless root, which holds both DOCTYPE
  // sections and the doc element.
  ASSERT_EQ(root->sections.size(), 2u);
  EXPECT_EQ(root->sections[0].content, " doc [ <!ENTITY e \"x\"> ");
  // A DOCTYPE with a bracketed part ends at "]>"; ending it at the first ">" would cut it inside
  // the ENTITY line.
  EXPECT_STREQ(root->sections[0].closingMarker, "]>");
  EXPECT_EQ(root->sections[1].content, " simple");
  XmlHandle doc = ChildByName(root, "doc");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->sections.size(), 2u);
  // Neither "&amp;" nor "<" is interpreted in a section. PRE is treated in the same way, so its b
  // is raw content and doc has no children.
  EXPECT_EQ(doc->sections[0].content, "a < b &amp; c");
  EXPECT_EQ(doc->sections[1].content, "  <b>bold</b>  ");
  EXPECT_TRUE(doc->children.empty());
}

TEST(XmlReader, AttributesAndNestedDeclarations) {
  XmlParseResult result;
  XmlHandle a = Parse("<a one=\"1 &amp; 2\" two='x' three=bare flag><?pi data?><b/></a>", result);
  ASSERT_TRUE(a);
  EXPECT_EQ(result.error, XmlError::None);
  ASSERT_EQ(a->attributes.size(), 4u);
  EXPECT_EQ(a->attributes[0].value, "1 & 2");
  EXPECT_EQ(a->attributes[1].value, "x");
  EXPECT_EQ(a->attributes[2].value, "bare");
  // An attribute without "=" has no value at all, which differs from an empty one.
  EXPECT_FALSE(a->attributes[3].value.has_value());
  // A declaration inside an element is closed by its own tag end.
  ASSERT_EQ(a->children.size(), 2u);
  EXPECT_TRUE(a->children[0]->isDeclaration);
  EXPECT_EQ(a->children[0]->attributes[0].name, "data");
  EXPECT_EQ(a->children[1]->name, "b");
}

// The tree is kept although the end tag is missing. Column 11 follows from 3 characters for "<a>",
// 3 for "<b>" and 4 for "text".
TEST(XmlReader, UnclosedChildIsClosedByItsParentsEndTag) {
  XmlParseResult result;
  XmlHandle a = Parse("<a><b>text</a>", result);
  ASSERT_TRUE(a);
  EXPECT_EQ(result.error, XmlError::MissingEndTag);
  EXPECT_EQ(result.line, 1);
  EXPECT_EQ(result.column, 11);  // the "</a>" that closed b
  ASSERT_EQ(a->children.size(), 1u);
  EXPECT_EQ(a->children[0]->name, "b");
  EXPECT_EQ(Text(a->children[0]), "text");
}

// Each code with the place it is reported at; bad documents first.
TEST(XmlReader, ErrorCodesAndPlaces) {
  struct Case {
    const char* document;
    XmlError error;
    int line;
    int column;
  };
  // The place is where the faulty piece starts, or the end of the text if it breaks off: "fish &
  // chips" is reported at its "&", column 9. NoElements has no place and gives 0, 0. In the last
  // case two accented letters take columns 1 and 2 and "<x>" 3 to 5, so the end tag is at 6;
  // counting bytes would give 8.
  const Case cases[] = {
      {"<x></y>", XmlError::UnmatchedEndTag, 1, 4},
      {"<a>\n  <b>never closed</b>\n", XmlError::MissingEndTag, 3, 1},
      {"</a>", XmlError::NoElements, 0, 0},
      {"just text", XmlError::NoElements, 0, 0},
      {"", XmlError::NoElements, 0, 0},
      {"<a>\n<![CDATA[never closed</a>", XmlError::UnclosedSection, 2, 1},
      {"<a><!-- never closed</a>", XmlError::UnclosedSection, 1, 4},
      {"<a>&#256;</a>", XmlError::ReferenceTooLarge, 1, 4},
      {"<a>&#x100;</a>", XmlError::ReferenceTooLarge, 1, 4},
      {"<a>ok\n  &nbsp;</a>", XmlError::BadReference, 2, 3},
      {"<a>&#12a;</a>", XmlError::BadReference, 1, 4},
      {"<a>&#x4G;</a>", XmlError::BadReference, 1, 4},
      {"<a>&#65</a>", XmlError::BadReference, 1, 4},
      {"<a>fish & chips</a>", XmlError::BadReference, 1, 9},
      {"<a v=\"&bad;\"/>", XmlError::BadReference, 1, 7},
      {"<a>< ></a>", XmlError::MissingTagName, 1, 6},
      {"<a></ >", XmlError::MalformedEndTag, 1, 7},
      {"<a></a b>", XmlError::MalformedEndTag, 1, 8},
      {"<a =x/>", XmlError::UnexpectedSymbol, 1, 4},
      {"<a b=>", XmlError::UnexpectedSymbol, 1, 6},
      {"<a \"q\"/>", XmlError::UnexpectedSymbol, 1, 4},
      {"<a b=\"1\"", XmlError::UnexpectedSymbol, 1, 9},
      {"<caf\xC3\xA9/>\n\xC3\xA9\xC3\xA9<x></y>", XmlError::UnmatchedEndTag, 2, 6},  // columns count characters
  };
  for (const Case& c : cases) {
    XmlParseResult result;
    XmlHandle top = Parse(c.document, result);
    EXPECT_EQ(result.error, c.error) << c.document;
    EXPECT_EQ(result.line, c.line) << c.document;
    EXPECT_EQ(result.column, c.column) << c.document;
    // MissingEndTag and NoElements still return a handle, so testing the handle alone does not
    // show that a document was sound. The other errors in the table give an empty one.
    const bool treeReturned =
        c.error == XmlError::MissingEndTag || c.error == XmlError::NoElements || c.error == XmlError::None;
    EXPECT_EQ(static_cast<bool>(top), treeReturned) << c.document;
  }

  XmlParseResult result;
  EXPECT_FALSE(ParseXml(nullptr, "settings", result));
  // A null text has its own code; an empty text is NoElements, as in the table.
  EXPECT_EQ(result.error, XmlError::NoText);
}

TEST(XmlReader, WantedElementMissing) {
  XmlParseResult result;
  // Only the declaration: "settings" is not there.
  EXPECT_FALSE(Parse("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", result, "settings"));
  EXPECT_EQ(result.error, XmlError::ElementNotFound);
  // Only the top element and its children are searched.
  EXPECT_FALSE(Parse("<a><b><settings/></b></a>", result, "settings"));
  EXPECT_EQ(result.error, XmlError::ElementNotFound);
  // With more than one thing at the top, the search starts at the nameless root.
  XmlHandle found = Parse("<!-- c --><other/><Settings/>", result, "settings");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "Settings");
  // A missing end tag does not hide the tree.
  found = Parse("<settings><version>5</version>", result, "settings");
  ASSERT_TRUE(found);
  // The error stays set beside a usable handle, and the caller decides whether to take an
  // incomplete document.
  EXPECT_EQ(result.error, XmlError::MissingEndTag);
}

TEST(XmlReader, HandlesCountReferences) {
  XmlParseResult result;
  XmlHandle a = Parse("<a><b><c>deep</c></b></a>", result);
  ASSERT_TRUE(a);
  // The count is 1 although b points back to a: the link to a parent is not counted, or parent and
  // child would keep each other alive.
  EXPECT_EQ(a->refCount, 1);
  // The handle to b is a temporary that ends with this statement, so from here on only c is held
  // besides a.
  XmlHandle c = ChildByName(ChildByName(a, "b"), "c");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->refCount, 2);  // its parent's reference and ours
  {
    XmlHandle copy = a;  // NOLINT(performance-unnecessary-copy-initialization): the copy is what is tested
    EXPECT_EQ(a->refCount, 2);
  }
  EXPECT_EQ(a->refCount, 1);

  // Releasing the top frees a and b, but not c, which is still referred to.
  a.Release();
  EXPECT_FALSE(a);
  // b has been freed, so c must forget it; a parent pointer left in place would dangle.
  EXPECT_EQ(c->parent, nullptr);
  EXPECT_EQ(c->refCount, 1);
  EXPECT_EQ(Text(c), "deep");
}

// Regression: nesting is limited by memory, not by the call stack.
TEST(XmlReader, DeepNestingNeitherOverflowsNorFails) {
  constexpr int kDepth = 200000;
  std::string document;
  for (int i = 0; i < kDepth; ++i) document += "<a>";
  for (int i = 0; i < kDepth; ++i) document += "</a>";
  XmlParseResult result;
  XmlHandle top = ParseXml(document.c_str(), nullptr, result);
  EXPECT_EQ(result.error, XmlError::None);
  int depth = 0;
  // `top` keeps the tree alive while `node` moves down. The count includes the top element, so it
  // must equal kDepth exactly.
  for (XmlHandle node = top; node; node = ChildByName(node, "a")) ++depth;
  EXPECT_EQ(depth, kDepth);
}

// Regression: a multi-byte lead byte just before the end must not step past the text.
TEST(XmlReader, CutShortSequenceAtTheEndStaysInsideTheText) {
  // The lead bytes announce more than is there: E2 three bytes, F0 four, C3 two. Stepping ahead by
  // the announced length would jump over the closing zero byte.
  for (const char* tail : {"<a>\xE2", "<a b=\xF0", "<a>\"\xC3", "<a\xE2\x82"}) {
    const std::size_t length = std::strlen(tail) + 1;
    // An exact heap block lets a memory checker catch a read even one byte beyond the end, which a
    // literal with other data behind it might hide.
    auto exact = std::make_unique<char[]>(length);  // no slack after the zero byte
    std::memcpy(exact.get(), tail, length);
    XmlParseResult result;
    (void)ParseXml(exact.get(), nullptr, result);
    // Each text leaves its element unfinished, so some error is due; which one is left open on
    // purpose.
    EXPECT_NE(result.error, XmlError::None) << tail;
  }
}

}  // namespace
}  // namespace torq
