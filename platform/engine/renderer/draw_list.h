// The drawing of one scene as a list of commands, so that a frame can be compared with the
// one before it before anything is rasterised.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"

namespace torq {

enum class DrawKind : std::uint8_t { kClear, kLine, kQuad };

// One drawing call. A clear keeps its colour in quad.v[0].col; a line its two ends in
// quad.v[0] and quad.v[1] and its colour in quad.v[0].col. A quad also keeps the version of
// its texture's pixels, so that a texture changed between two frames makes them differ.
struct DrawCommand {
  DrawKind kind = DrawKind::kQuad;
  hgeQuad quad;
  std::uint64_t textureVersion = 0;
};

[[nodiscard]] DrawCommand ClearCommand(std::uint32_t color);
[[nodiscard]] DrawCommand LineCommand(float x1, float y1, float x2, float y2, std::uint32_t color);
[[nodiscard]] DrawCommand QuadCommand(const hgeQuad& quad, std::uint64_t textureVersion);

// Bit for bit: two commands are the same when every number is the same bit pattern, so
// that the same commands over the same picture always give the same pixels.
[[nodiscard]] bool SameCommand(const DrawCommand& a, const DrawCommand& b);
[[nodiscard]] bool SameCommands(const std::vector<DrawCommand>& a, const std::vector<DrawCommand>& b);
// A hash of every bit SameCommand compares: commands that are the same hash the same.
[[nodiscard]] std::uint64_t CommandHash(const DrawCommand& command);

}  // namespace torq
