/*
 * Builds draw commands and compares them by bit pattern, with a hash as a quick first test.
 * CommandHash may read only what SameCommand compares, otherwise equal commands could hash
 * differently.
 */
#include "platform/engine/renderer/draw_list.h"

#include <algorithm>
#include <bit>

namespace torq {
namespace {

// Comparing bits makes 0.0f differ from -0.0f and lets a NaN equal an identical NaN, unlike == on
// floats.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool SameVertex(const hgeVertex& a, const hgeVertex& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && a.col == b.col && SameBits(a.tx, b.tx) &&
         SameBits(a.ty, b.ty);
}

}  // namespace

DrawCommand ClearCommand(std::uint32_t color) {
  DrawCommand command;
  command.kind = DrawKind::kClear;
  command.quad.v[0].col = color;
  return command;
}

DrawCommand LineCommand(float x1, float y1, float x2, float y2, std::uint32_t color) {
  DrawCommand command;
  command.kind = DrawKind::kLine;
  command.quad.v[0].x = x1;
  command.quad.v[0].y = y1;
  command.quad.v[1].x = x2;
  command.quad.v[1].y = y2;
  command.quad.v[0].col = color;
  return command;
}

DrawCommand QuadCommand(const hgeQuad& quad, std::uint64_t textureVersion) {
  DrawCommand command;
  command.kind = DrawKind::kQuad;
  command.quad = quad;
  command.textureVersion = textureVersion;
  return command;
}

bool SameCommand(const DrawCommand& a, const DrawCommand& b) {
  if (a.kind != b.kind || a.quad.tex != b.quad.tex || a.quad.blend != b.quad.blend ||
      a.textureVersion != b.textureVersion) {
    return false;
  }
  // All four vertices count whatever the kind, including those a clear or a line does not use.
  for (int i = 0; i < 4; ++i) {
    if (!SameVertex(a.quad.v[i], b.quad.v[i])) return false;
  }
  return true;
}

std::uint64_t CommandHash(const DrawCommand& command) {
  // One multiply and shift per 64-bit word of the compared fields.
  std::uint64_t hash = 0x9E3779B97F4A7C15ull;
  // The multiplier is odd and the shift step reversible, so two different words mixed into the
  // same state always leave different states.
  const auto mix = [&](std::uint64_t value) {
    hash = (hash ^ value) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 31;
  };
  // Two 32-bit halves share one word; the cast keeps the blend's bits out of the kind's half.
  mix(static_cast<std::uint64_t>(command.kind) << 32 | static_cast<std::uint32_t>(command.quad.blend));
  mix(command.quad.tex);
  mix(command.textureVersion);
  for (const hgeVertex& v : command.quad.v) {
    mix(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v.x)) << 32 | std::bit_cast<std::uint32_t>(v.y));
    mix(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v.z)) << 32 | v.col);
    mix(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v.tx)) << 32 | std::bit_cast<std::uint32_t>(v.ty));
  }
  return hash;
}

bool SameCommands(const std::vector<DrawCommand>& a, const std::vector<DrawCommand>& b) {
  // Given both ends, std::equal also reports lists of different lengths as unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameCommand);
}

}  // namespace torq
