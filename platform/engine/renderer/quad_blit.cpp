#include "platform/engine/renderer/quad_blit.h"

#include "platform/engine/renderer/software_raster.h"

#include <algorithm>
#include <cmath>

namespace torq {
namespace {

struct WholeRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A coordinate that is exactly a whole number in range.
bool WholeNumber(float value, int limit, int& out) {
  if (!(value >= 0.0f) || value > static_cast<float>(limit) || std::floor(value) != value) return false;
  out = static_cast<int>(value);
  return true;
}

// The quad's corners as a rectangle with its edges on the axes, top-left corner first.
bool AxisAligned(const hgeQuad& q, float hgeVertex::*horizontal, float hgeVertex::*vertical, float scaleX, float scaleY,
                 int limitX, int limitY, WholeRect& rect) {
  const hgeVertex* v = q.v;
  if (v[0].*vertical != v[1].*vertical || v[2].*vertical != v[3].*vertical || v[0].*horizontal != v[3].*horizontal ||
      v[1].*horizontal != v[2].*horizontal) {
    return false;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!WholeNumber(v[0].*horizontal * scaleX, limitX, left) || !WholeNumber(v[0].*vertical * scaleY, limitY, top) ||
      !WholeNumber(v[2].*horizontal * scaleX, limitX, right) || !WholeNumber(v[2].*vertical * scaleY, limitY, bottom) ||
      right <= left || bottom <= top) {
    return false;
  }
  rect = WholeRect{left, top, right - left, bottom - top};
  return true;
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

bool BlitAxisAlignedQuad(const hgeQuad& quad, const TexelSource* texture, const PixelTarget& target) {
  const std::uint32_t color = quad.v[0].col;
  if (quad.v[1].col != color || quad.v[2].col != color || quad.v[3].col != color) return false;
  WholeRect at;
  if (!AxisAligned(quad, &hgeVertex::x, &hgeVertex::y, 1.0f, 1.0f, target.width, target.height, at)) return false;
  const PixelRect clip{0, 0, target.width, target.height};
  if (texture == nullptr) {
    RasterQuad(target, quad, nullptr, clip);
    return true;
  }
  // Texture coordinates of a power-of-two texture are exact binary fractions, so they turn
  // back into whole texels without rounding; other sizes are sampled by SDL's own rule.
  if (!PowerOfTwo(texture->width) || !PowerOfTwo(texture->height)) return false;
  WholeRect from;
  if (!AxisAligned(quad, &hgeVertex::tx, &hgeVertex::ty, static_cast<float>(texture->width),
                   static_cast<float>(texture->height), texture->width, texture->height, from)) {
    return false;
  }
  RasterQuad(target, quad, texture, clip);
  return true;
}

}  // namespace torq
