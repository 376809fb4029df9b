// The metrics table shared by the two glyph sets that text in the combo pictures is drawn
// with: one record per character from 32 (space) to 126.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace torq {

struct GlyphMetrics {
  std::int32_t sourceX = 0;
  std::int32_t sourceY = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t spaceBefore = 0;
  std::int32_t spaceAfter = 0;
};

inline constexpr int kFirstGlyph = 32;
inline constexpr int kGlyphCount = 95;
inline constexpr std::size_t kGlyphRecordBytes = 6 * 4;

using GlyphMetricsTable = std::array<GlyphMetrics, kGlyphCount>;

// Reads the table from its stored form: 95 records of six little-endian signed 32-bit
// values. Anything of another size is refused.
[[nodiscard]] std::optional<GlyphMetricsTable> ParseGlyphMetrics(std::span<const std::uint8_t> bytes);

// The table carried inside the program, or nothing when it is missing or malformed.
[[nodiscard]] std::optional<GlyphMetricsTable> EmbeddedGlyphMetrics();

// The advance of "...": for each dot, its space before, width and space after.
[[nodiscard]] int EllipsisAdvance(const GlyphMetricsTable& table);

}  // namespace torq
