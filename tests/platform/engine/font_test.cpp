// Bitmap fonts from a descriptor and a PNG page: parsing, placement of glyphs, alignment,
// line breaks, word wrap, and what a bad descriptor does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine_test_support.h"
#include "platform/engine/font_descriptor.h"
#include "platform/engine/hge_font.h"

namespace torq::test {
namespace {

// Page 8 x 5: 'A' is a white 3 x 5 cell at x 0, 'B' a white 2 x 5 cell at x 3, the space
// a transparent 2 x 4 cell at x 5.
constexpr const char* kDescriptor =
    "[HGEFONT]\r\n"
    "Bitmap=test.png\r\n"
    "\r\n"
    "Char=\"A\",0,0,3,5,1,1\r\n"
    "Char=42,3,0,2,5,0,2\r\n"
    "Char=\" \",5,0,2,4,0,0\r\n";

std::vector<std::uint8_t> Page() {
  std::vector<std::uint32_t> pixels(8 * 5, 0x00000000);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) pixels[static_cast<std::size_t>(y * 8 + x)] = 0xFFFFFFFF;
  }
  return EncodePngArgb(8, 5, pixels);
}

class FontTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    page = Page();
    font = std::make_unique<hgeFont>(&engine, kDescriptor, std::strlen(kDescriptor), page.data(), page.size());
    ASSERT_TRUE(font->IsValid());
    font->SetColor(0xFFFF0000);
    engine.Gfx_Clear(0xFF000000);
  }
  // Which of the pixels x0..x0+n-1 on row y are red, as a string of '#' and '.'.
  std::string Row(int x0, int y, int n) {
    std::string row;
    for (int x = x0; x < x0 + n; ++x) row += engine.PixelAt(x, y) == 0xFFFF0000u ? '#' : '.';
    return row;
  }
  std::vector<std::uint8_t> page;
  std::unique_ptr<hgeFont> font;
};

TEST_F(FontTest, MeasuresWithTheSpaceBeforeAndAfterEachGlyph) {
  EXPECT_EQ(font->GetHeight(), 5);
  EXPECT_EQ(font->GetStringWidth("AB"), 9);  // (1 + 3 + 1) + (0 + 2 + 2)
  EXPECT_EQ(font->GetStringWidth("A\nBB"), 8);
  EXPECT_EQ(font->GetStringWidth("A\nBB", false), 5);
  EXPECT_EQ(font->GetStringWidth(""), 0);
  EXPECT_EQ(font->GetStringWidth("Z"), 0);  // no such glyph and no '?'
}

TEST_F(FontTest, AlignsEachLineOnTheGivenPoint) {
  font->Render(100, 50, HGETEXT_LEFT, "AB");
  font->Render(200, 60, HGETEXT_RIGHT, "AB");
  font->Render(300, 70, HGETEXT_CENTER, "AB");
  EXPECT_EQ(Row(100, 50, 10), ".###.##...");
  EXPECT_EQ(Row(100, 54, 10), ".###.##...");
  EXPECT_EQ(Row(100, 55, 10), "..........");
  EXPECT_EQ(Row(191, 60, 10), ".###.##...");  // starts 9 pixels left of 200
  EXPECT_EQ(Row(296, 70, 10), ".###.##...");  // starts 9 / 2 = 4 pixels left of 300
}

TEST_F(FontTest, NewlineStartsALineOneFontHeightLower) {
  font->Render(10, 10, HGETEXT_LEFT, "A\nBB");
  EXPECT_EQ(Row(10, 14, 10), ".###......");
  EXPECT_EQ(Row(10, 15, 10), "##..##....");
  EXPECT_EQ(Row(10, 19, 10), "##..##....");
  EXPECT_EQ(Row(10, 20, 10), "..........");
}

TEST_F(FontTest, PrintfFormatsAndPrintfbWrapsWordsInTheBox) {
  font->printf(10, 100, HGETEXT_LEFT, "%c%s", 'B', "A");
  EXPECT_EQ(Row(10, 100, 10), "##...###..");
  // "A A" is 12 wide and fits; the third A goes to the next line.
  font->printfb(400, 200, 12, 40, HGETEXT_LEFT, "A A %s", "A");
  EXPECT_EQ(Row(400, 200, 14), ".###....###...");
  EXPECT_EQ(Row(400, 205, 14), ".###..........");
  // Right-aligned at the bottom of a box: the lines end at 400 + 12, the last one's top at
  // 300 + 40 - 5.
  font->printfb(400, 300, 12, 40, HGETEXT_RIGHT | HGETEXT_BOTTOM, "A A A");
  EXPECT_EQ(Row(400, 330, 14), ".###....###...");
  EXPECT_EQ(Row(400, 335, 14), "........###...");
  EXPECT_EQ(Row(400, 329, 14), "..............");
}

TEST_F(FontTest, MissingCharactersShowAsQuestionMarkWhenTheFontHasOne) {
  const std::string withQuestion = std::string(kDescriptor) + "Char=\"?\",0,0,3,5,0,0\n";
  hgeFont questioning(&engine, withQuestion.data(), withQuestion.size(), page.data(), page.size());
  ASSERT_TRUE(questioning.IsValid());
  EXPECT_EQ(questioning.GetStringWidth("Z"), 3);    // drawn as '?'
  EXPECT_EQ(questioning.GetStringWidth("A\r"), 5);  // a control character takes no room
  EXPECT_EQ(font->GetStringWidth("Z"), 0);          // a font without '?' skips it
}

TEST_F(FontTest, ColourComesFromSetColor) {
  font->SetColor(0xFF00FF00);
  EXPECT_EQ(font->GetColor(), 0xFF00FF00u);
  font->Render(10, 10, HGETEXT_LEFT, "A");
  EXPECT_EQ(engine.PixelAt(11, 10), 0xFF00FF00u);
}

TEST(FontDescriptor, ReadsQuotedAndHexadecimalCharacters) {
  const auto font =
      ParseFontDescriptor("[HGEFONT]\nBitmap=page.png\nChar=\"\"\",1,2,3,4,-1,2\nChar=7e,5,6,7,8,0,0\nSize=12\n");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->bitmap, "page.png");
  const FontGlyph& quote = font->glyphs['"'];
  EXPECT_TRUE(quote.defined);
  EXPECT_EQ(quote.x, 1);
  EXPECT_EQ(quote.y, 2);
  EXPECT_EQ(quote.width, 3);
  EXPECT_EQ(quote.height, 4);
  EXPECT_EQ(quote.before, -1);
  EXPECT_EQ(quote.after, 2);
  EXPECT_TRUE(font->glyphs['~'].defined);
  EXPECT_FALSE(font->glyphs['A'].defined);
  EXPECT_EQ(font->height, 8);
}

TEST(FontDescriptor, RefusesMalformedDescriptors) {
  const char* const bad[] = {
      "",
      "Bitmap=a.png\nChar=41,0,0,1,1,0,0\n",                 // no header
      "[HGEFONT]\nChar=41,0,0,1,1,0,0\n",                    // no bitmap
      "[HGEFONT]\nBitmap=a.png\n",                           // no glyph
      "[HGEFONT]\nBitmap=a.png\nChar=\"AB\",0,0,1,1,0,0\n",  // two characters in quotes
      "[HGEFONT]\nBitmap=a.png\nChar=41,0,0,1,1,0\n",        // a number missing
      "[HGEFONT]\nBitmap=a.png\nChar=41,0,0,1,1,0,0,9\n",    // a number too many
      "[HGEFONT]\nBitmap=a.png\nChar=41,0,0,x,1,0,0\n",      // not a number
      "[HGEFONT]\nBitmap=a.png\nChar=100,0,0,1,1,0,0\n",     // code above 255
      "[HGEFONT]\nBitmap=a.png\nChar=41,-1,0,1,1,0,0\n",     // cell outside the page
      "[HGEFONT]\nBitmap=a.png\nChar=,0,0,1,1,0,0\n",        // no code
  };
  for (const char* text : bad) {
    EXPECT_FALSE(ParseFontDescriptor(text)) << text;
  }
}

using BadFontTest = HeadlessEngineTest;

TEST_F(BadFontTest, LogsOnceAndDrawsNothing) {
  const std::vector<std::uint8_t> page = Page();
  const std::string outsidePage = "[HGEFONT]\nBitmap=a.png\nChar=41,6,0,3,5,0,0\n";  // x 6..8 of an 8-wide page
  const struct {
    const char* name;
    std::string descriptor;
    std::vector<std::uint8_t> page;
  } cases[] = {
      {"bad descriptor", "[HGE]\nBitmap=a.png\n", page},
      {"glyph outside the page", outsidePage, page},
      {"page is not a picture", kDescriptor, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logLines.clear();
    hgeFont font(&engine, c.descriptor.data(), c.descriptor.size(), c.page.data(), c.page.size());
    EXPECT_FALSE(font.IsValid());
    EXPECT_EQ(logLines, std::vector<std::string>{"Internal Font has incorrect format."});
    engine.Gfx_Clear(0xFF000000);
    font.Render(0, 0, HGETEXT_LEFT, "AAAA");
    font.printfb(0, 0, 100, 100, HGETEXT_LEFT, "%s", "A");
    EXPECT_EQ(engine.PixelAt(1, 1), 0xFF000000u);
    EXPECT_EQ(font.GetStringWidth("AAAA"), 0);
    EXPECT_EQ(font.GetHeight(), 0);
  }
  EXPECT_EQ(engine.TextureCount(), 0u);
  const std::vector<std::string> file = ReadLines(engine.LogFilePath());
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(file[1], "Internal Font has incorrect format.");
}

}  // namespace
}  // namespace torq::test
