/*
 * Decodes the embedded glyph metrics into a table indexed by character code minus kFirstGlyph, and
 * measures an ellipsis from that table.
 */
#include "combos/glyph_metrics.h"

#include "assets/embedded_assets.h"
#include "device/little_endian.h"

namespace torq {
namespace {
std::int32_t ReadLittleEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::int32_t>(LoadLE32(bytes.data() + offset));
}
}  // namespace

std::optional<GlyphMetricsTable> ParseGlyphMetrics(std::span<const std::uint8_t> bytes) {
  // The exact size, 95 * 24 = 2280 bytes, keeps each read below in range: the last one starts at
  // 94 * 24 + 20 = 2276 and ends at 2280.
  if (bytes.size() != kGlyphCount * kGlyphRecordBytes) return std::nullopt;
  GlyphMetricsTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::size_t base = i * kGlyphRecordBytes;
    table[i] = GlyphMetrics{ReadLittleEndian32(bytes, base),      ReadLittleEndian32(bytes, base + 4),
                            ReadLittleEndian32(bytes, base + 8),  ReadLittleEndian32(bytes, base + 12),
                            ReadLittleEndian32(bytes, base + 16), ReadLittleEndian32(bytes, base + 20)};
  }
  return table;
}

std::optional<GlyphMetricsTable> EmbeddedGlyphMetrics() {
  return ParseGlyphMetrics(assets::Find("comboGlyphMetrics.bin"));
}

int EllipsisAdvance(const GlyphMetricsTable& table) {
  // '.' is character 46, so its record is at index 14.
  const GlyphMetrics& dot = table['.' - kFirstGlyph];
  return 3 * (dot.spaceBefore + dot.width + dot.spaceAfter);
}

}  // namespace torq
