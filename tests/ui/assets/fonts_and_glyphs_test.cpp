// The two interface fonts and the two glyph sets of the combo pictures: every printable
// character is there, fits its page, and draws through the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/engine/font_descriptor.h"
#include "platform/engine/hge_font.h"
#include "tests/support/asset_engine_fixture.h"

namespace torq {
namespace {

// Checks the embedded font and glyph data, first as numbers and then as pixels. The FontAssetTest
// cases parse each descriptor against the size of its page, then build hgeFont objects from the
// same bytes to measure and render text. The ComboGlyphSets cases need no engine: RecordOf turns a
// character into its metrics record, and the tests use that to scan the raw RGBA sets.
struct FontFiles {
  const char* descriptor;
  const char* page;
};
constexpr FontFiles kFonts[] = {{"myriad_16s.fnt", "myriad_16s.png"}, {"myriad_20s.fnt", "myriad_20s.png"}};

class FontAssetTest : public test::AssetEngineTest {};

TEST_F(FontAssetTest, EveryPrintableCharacterHasACellInsideItsPage) {
  for (const FontFiles& files : kFonts) {
    const auto text = Embedded(files.descriptor);
    const auto descriptor =
        ParseFontDescriptor(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    ASSERT_TRUE(descriptor.has_value()) << files.descriptor;
    EXPECT_EQ(descriptor->bitmap, files.page);
    const auto page = Embedded(files.page);
    const HTEXTURE texture = engine.Texture_Load(page.data(), page.size());
    ASSERT_NE(texture, 0u) << files.page;
    const int width = engine.Texture_GetWidth(texture, true);
    const int height = engine.Texture_GetHeight(texture, true);
    for (int c = 32; c <= 126; ++c) {
      const FontGlyph& glyph = descriptor->glyphs[c];
      ASSERT_TRUE(glyph.defined) << files.descriptor << ": character " << c;
      EXPECT_GT(glyph.width, 0) << c;
      EXPECT_EQ(glyph.height, descriptor->height) << c;
      // The right and bottom edges are exclusive, so a cell may end exactly on the page's edge: x
      // 240 with width 16 passes on a page 256 wide.
      EXPECT_LE(glyph.x + glyph.width, width) << c;
      EXPECT_LE(glyph.y + glyph.height, height) << c;
    }
    engine.Texture_Free(texture);
  }
}

TEST_F(FontAssetTest, FontsLoadAndTheLargeOneIsLarger) {
  const auto smallText = Embedded("myriad_16s.fnt");
  const auto smallPage = Embedded("myriad_16s.png");
  const auto largeText = Embedded("myriad_20s.fnt");
  const auto largePage = Embedded("myriad_20s.png");
  hgeFont small(&engine, smallText.data(), smallText.size(), smallPage.data(), smallPage.size());
  hgeFont large(&engine, largeText.data(), largeText.size(), largePage.data(), largePage.size());
  ASSERT_TRUE(small.IsValid());
  ASSERT_TRUE(large.IsValid());
  EXPECT_GE(small.GetHeight(), 14.0f);
  EXPECT_GT(large.GetHeight(), small.GetHeight());
  EXPECT_GT(large.GetStringWidth("Rapid Fire"), small.GetStringWidth("Rapid Fire"));
  // The help panel is 420 pixels wide and its texts wrap at words: a word of the help texts
  // must be far narrower than that.
  EXPECT_LT(small.GetStringWidth("functionality."), 150.0f);
}

TEST_F(FontAssetTest, TextDrawsWhitePixels) {
  const auto text = Embedded("myriad_20s.fnt");
  const auto page = Embedded("myriad_20s.png");
  hgeFont font(&engine, text.data(), text.size(), page.data(), page.size());
  ASSERT_TRUE(font.IsValid());
  // The lambda holds the font by reference, so the font must outlive the RunFrames call that draws
  // it.
  engine.System_SetState(HGE_RENDERFUNC, [&] {
    engine.Gfx_BeginScene();
    engine.Gfx_Clear(0xFF000000);
    font.SetColor(0xFFFFFFFF);
    font.Render(20, 20, HGETEXT_LEFT, "MW");
    engine.Gfx_EndScene();
    return false;
  });
  engine.System_SetState(HGE_FRAMEFUNC, [] { return false; });
  ASSERT_TRUE(engine.RunFrames(1));
  int bright = 0;
  for (int y = 20; y < 20 + static_cast<int>(font.GetHeight()); ++y) {
    // Scans 40 columns from the text's origin over one line height. White text on black makes the
    // lowest byte alone a measure of brightness, and blended edge pixels of 200 or less are not
    // counted.
    for (int x = 20; x < 60; ++x) bright += (engine.PixelAt(x, y) & 0xFF) > 200;
  }
  EXPECT_GT(bright, 40);
  // Fifteen rows above the text, the clear colour must be untouched.
  EXPECT_EQ(engine.PixelAt(20, 5) & 0xFFFFFF, 0u);
}

// ---- Combo glyph sets ---------------------------------------------------------------------

struct GlyphRecord {
  std::int32_t x, y, width, height, before, after;
};

// Each record is 24 bytes, six little-endian 32-bit integers, and the first belongs to character
// 32: 'A' (65) starts at byte 33 * 24 = 792. The caller must keep c within 32 to 126 and check the
// table's size, since nothing is checked here.
GlyphRecord RecordOf(std::span<const std::uint8_t> table, int c) {
  GlyphRecord record{};
  std::int32_t values[6];
  for (int v = 0; v < 6; ++v) {
    const std::size_t at = static_cast<std::size_t>(c - 32) * 24 + v * 4;
    // The top byte is widened to unsigned before its shift, which would otherwise reach an int's
    // sign bit. The outer cast brings negative values back: four 0xFF bytes give -1.
    values[v] = static_cast<std::int32_t>(static_cast<std::uint32_t>(table[at]) | (table[at + 1] << 8) |
                                          (table[at + 2] << 16) | (static_cast<std::uint32_t>(table[at + 3]) << 24));
  }
  // Relies on GlyphRecord having its fields in the table's order, without padding.
  std::memcpy(&record, values, sizeof record);
  return record;
}

TEST(ComboGlyphSets, MetricsCoverEveryPrintableCharacterInsideTheSets) {
  const auto table = assets::Find("comboGlyphMetrics.bin");
  // 95 characters make 2280 bytes; a shorter table must stop the test before RecordOf indexes it.
  ASSERT_EQ(table.size(), 95u * 6 * 4);
  for (const char* name : {"comboTitleGlyphs.rgba", "comboNameGlyphs.rgba"}) {
    const auto set = assets::Find(name);
    ASSERT_EQ(set.size(), 128u * 128 * 4) << name;
    for (int c = 32; c <= 126; ++c) {
      const GlyphRecord glyph = RecordOf(table, c);
      EXPECT_GT(glyph.width, 0) << c;
      EXPECT_GE(glyph.x, 0) << c;
      EXPECT_GE(glyph.y, 0) << c;
      EXPECT_LE(glyph.x + glyph.width, 128) << c;
      EXPECT_LE(glyph.y + glyph.height, 128) << c;
      // The title line starts at row 3 and the name line at row 16 of a 32-row picture.
      EXPECT_LE(glyph.height, 13) << c;
      int ink = 0;
      for (int y = glyph.y; y < glyph.y + glyph.height; ++y) {
        // The fourth byte of a pixel is its alpha, and only pixels more than about half opaque
        // count as ink.
        for (int x = glyph.x; x < glyph.x + glyph.width; ++x) ink += set[(y * 128 + x) * 4 + 3] > 128;
      }
      if (c == ' ') {
        EXPECT_EQ(ink, 0);
      } else {
        EXPECT_GT(ink, 0) << name << ": character " << c << " has no ink";
      }
    }
  }
  const GlyphRecord dot = RecordOf(table, '.');
  // A character advances by before + width + after, so a dot of 1 + 2 + 1 would make the three
  // dots 12 pixels wide.
  const int ellipsis = 3 * (dot.before + dot.width + dot.after);
  EXPECT_GT(ellipsis, 0);
  EXPECT_LT(ellipsis, 20);
}

TEST(ComboGlyphSets, TitleAndNameSetsDifferInColourOnly) {
  const auto title = assets::Find("comboTitleGlyphs.rgba");
  const auto name = assets::Find("comboNameGlyphs.rgba");
  ASSERT_EQ(title.size(), name.size());
  bool colourDiffers = false;
  for (std::size_t p = 0; p < title.size(); p += 4) {
    ASSERT_EQ(title[p + 3], name[p + 3]) << "pixel " << p / 4;
    // Alpha must match at every pixel, but one visible pixel with another third byte is enough to
    // prove the colours differ. Fully transparent pixels are left out because their colour does
    // not show.
    colourDiffers = colourDiffers || (title[p + 3] > 0 && title[p + 2] != name[p + 2]);
  }
  EXPECT_TRUE(colourDiffers);
}

}  // namespace
}  // namespace torq
