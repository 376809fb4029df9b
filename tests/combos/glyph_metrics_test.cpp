/*
 * Builds glyph tables byte by byte to check that parsing accepts only the exact size and keeps
 * negative values, and that the ellipsis width follows from the record of the dot.
 */
#include "combos/glyph_metrics.h"

#include <gtest/gtest.h>

#include <vector>

namespace torq::testing {
namespace {

// Converting to unsigned first turns -1 into 0xFFFFFFFF, so the shifts give four 0xFF bytes.
void PutLittleEndian32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
  const auto raw = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

TEST(GlyphMetrics, RecordsAreSixLittleEndianValuesAndTheEllipsisAddsThreeDots) {
  std::vector<std::uint8_t> bytes(kGlyphCount * kGlyphRecordBytes, 0);
  const std::size_t dot = ('.' - kFirstGlyph) * kGlyphRecordBytes;
  PutLittleEndian32(bytes, dot + 0, 70);
  PutLittleEndian32(bytes, dot + 4, 12);
  PutLittleEndian32(bytes, dot + 8, 3);
  PutLittleEndian32(bytes, dot + 12, 12);
  PutLittleEndian32(bytes, dot + 16, -1);  // a negative space before pulls the dot left
  PutLittleEndian32(bytes, dot + 20, 2);
  const auto table = ParseGlyphMetrics(bytes);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ((*table)['.' - kFirstGlyph].sourceX, 70);
  EXPECT_EQ((*table)['.' - kFirstGlyph].spaceBefore, -1);
  // The values at offsets 16, 8 and 20 add up for one dot, so three dots give 3 * 4 = 12; the
  // other three values play no part.
  EXPECT_EQ(EllipsisAdvance(*table), 3 * (-1 + 3 + 2));
}

TEST(GlyphMetrics, TablesOfAnyOtherSizeAreRefused) {
  // Nothing at all, one byte short and one byte over.
  for (std::size_t size : {std::size_t{0}, kGlyphCount * kGlyphRecordBytes - 1, kGlyphCount * kGlyphRecordBytes + 1}) {
    std::vector<std::uint8_t> bytes(size, 0);
    EXPECT_FALSE(ParseGlyphMetrics(bytes).has_value()) << size;
  }
}

TEST(GlyphMetrics, TheCarriedTableGivesAVisibleEllipsis) {
  const auto table = EmbeddedGlyphMetrics();
  ASSERT_TRUE(table.has_value());
  EXPECT_GT(EllipsisAdvance(*table), 0);
}

}  // namespace
}  // namespace torq::testing
