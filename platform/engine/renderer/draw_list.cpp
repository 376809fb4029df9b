#include "platform/engine/renderer/draw_list.h"

#include <algorithm>
#include <bit>

namespace torq {
namespace {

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
  for (int i = 0; i < 4; ++i) {
    if (!SameVertex(a.quad.v[i], b.quad.v[i])) return false;
  }
  return true;
}

bool SameCommands(const std::vector<DrawCommand>& a, const std::vector<DrawCommand>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameCommand);
}

}  // namespace torq
