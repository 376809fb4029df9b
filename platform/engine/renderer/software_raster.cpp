#include "platform/engine/renderer/software_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/renderer/pixel_rows.h"

namespace torq {
namespace {

// SDL refuses scaled copies larger than this a side.
constexpr std::int64_t kMaxScaledSide = 65535;

// C's conversion of a float to int as x86 performs it: toward zero, and INT_MIN for a value
// out of range or not a number.
int TruncToInt(float v) {
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// A rectangle in 64-bit numbers, so that clipping a wild one cannot overflow.
struct WideRect {
  std::int64_t x = 0, y = 0, w = 0, h = 0;
};

PixelRect Clipped(const WideRect& r, const PixelRect& canvas, const PixelRect& clip) {
  if (r.w <= 0 || r.h <= 0) return PixelRect{};
  const std::int64_t left = std::max<std::int64_t>({r.x, canvas.x, clip.x});
  const std::int64_t top = std::max<std::int64_t>({r.y, canvas.y, clip.y});
  const std::int64_t right = std::min<std::int64_t>({r.x + r.w, canvas.Right(), clip.Right()});
  const std::int64_t bottom = std::min<std::int64_t>({r.y + r.h, canvas.Bottom(), clip.Bottom()});
  if (right <= left || bottom <= top) return PixelRect{};
  return PixelRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top)};
}

std::uint32_t* TargetRow(const PixelTarget& target, int y) {
  return target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitchWords;
}

const std::uint32_t* TexelRow(const TexelSource& texture, int y) {
  return texture.pixels + static_cast<std::ptrdiff_t>(y) * texture.width;
}

// How a copy blends: SDL's blitter for an unmodulated picture with per-pixel alpha when
// `divide256`, else its general blitter with the modulation colour.
struct CopyBlend {
  bool divide256 = false;
  std::uint32_t modulation = 0xFFFFFFFF;
  bool additive = false;
};

// The rule of SDL's unscaled copy (SDL_BlitSurface): the fast blitter only for an
// unmodulated source-over copy.
CopyBlend UnscaledBlend(std::uint32_t color, bool additive) {
  return CopyBlend{color == 0xFFFFFFFF && !additive, color, additive};
}

void BlendRowWith(const CopyBlend& blend, std::uint32_t* dst, const std::uint32_t* src, int n) {
  if (blend.divide256) {
    pixels::CopyRow256(dst, src, n);
  } else {
    pixels::BlendRow(dst, src, n, blend.modulation, blend.additive);
  }
}

// Nearest sampling in 16.16 steps from the middle of the first step, as SDL scales.
struct Sampler {
  std::uint32_t stepX = 0, stepY = 0;
  Sampler(std::int64_t fromW, std::int64_t fromH, std::int64_t toW, std::int64_t toH)
      : stepX((static_cast<std::uint32_t>(fromW) << 16) / static_cast<std::uint32_t>(toW)),
        stepY((static_cast<std::uint32_t>(fromH) << 16) / static_cast<std::uint32_t>(toH)) {}
  [[nodiscard]] int X(std::int64_t i) const {
    return static_cast<int>((stepX / 2 + static_cast<std::uint32_t>(i) * stepX) >> 16);
  }
  [[nodiscard]] int Y(std::int64_t j) const {
    return static_cast<int>((stepY / 2 + static_cast<std::uint32_t>(j) * stepY) >> 16);
  }
};

// Texels (from) scaled to (to) on the canvas, for the pixels of `region` (inside `to`),
// mirrored as asked; blended by `blend`.
void SampledCopy(const PixelTarget& target, const TexelSource& texture, const WideRect& from, const WideRect& to,
                 const PixelRect& region, bool mirrorX, bool mirrorY, const CopyBlend& blend) {
  if (region.Empty()) return;
  const Sampler sampler(from.w, from.h, to.w, to.h);
  thread_local std::vector<std::uint32_t> row;
  row.resize(static_cast<std::size_t>(region.w));
  thread_local std::vector<int> columns;
  columns.resize(static_cast<std::size_t>(region.w));
  for (int i = 0; i < region.w; ++i) {
    std::int64_t column = region.x + i - to.x;
    if (mirrorX) column = to.w - 1 - column;
    columns[static_cast<std::size_t>(i)] = static_cast<int>(from.x) + sampler.X(column);
  }
  int sampledRow = -1;
  bool uniform = false;  // every texel of the sampled row is the same (a stretched middle)
  for (int j = 0; j < region.h; ++j) {
    std::int64_t line = region.y + j - to.y;
    if (mirrorY) line = to.h - 1 - line;
    const int sourceRow = static_cast<int>(from.y) + sampler.Y(line);
    if (sourceRow != sampledRow) {  // a picture stretched upward repeats its rows
      const std::uint32_t* source = TexelRow(texture, sourceRow);
      for (int i = 0; i < region.w; ++i)
        row[static_cast<std::size_t>(i)] = source[columns[static_cast<std::size_t>(i)]];
      sampledRow = sourceRow;
      uniform = std::all_of(row.begin(), row.end(), [&](std::uint32_t t) { return t == row[0]; });
    }
    std::uint32_t* pixels = TargetRow(target, region.y + j) + region.x;
    if (uniform && !blend.divide256) {
      pixels::BlendRowConstant(pixels, region.w, row[0], blend.modulation, blend.additive);
    } else {
      BlendRowWith(blend, pixels, row.data(), region.w);
    }
  }
}

// SDL_BlitSurface of texels (sx, sy, w, h) to (dx, dy): the source clipped to the texture,
// the destination to the canvas, then to the clip.
void UnscaledCopy(const PixelTarget& target, const TexelSource& texture, std::int64_t sx, std::int64_t sy,
                  std::int64_t w, std::int64_t h, std::int64_t dx, std::int64_t dy, const PixelRect& clip,
                  const CopyBlend& blend) {
  if (sx < 0) {
    w += sx;
    dx -= sx;
    sx = 0;
  }
  w = std::min<std::int64_t>(w, texture.width - sx);
  if (sy < 0) {
    h += sy;
    dy -= sy;
    sy = 0;
  }
  h = std::min<std::int64_t>(h, texture.height - sy);
  const PixelRect region = Clipped(WideRect{dx, dy, w, h}, PixelRect{0, 0, target.width, target.height}, clip);
  if (region.Empty()) return;
  const std::int64_t fromX = sx + (region.x - dx);
  const std::int64_t fromY = sy + (region.y - dy);
  for (int j = 0; j < region.h; ++j) {
    BlendRowWith(blend, TargetRow(target, region.y + j) + region.x,
                 TexelRow(texture, static_cast<int>(fromY) + j) + fromX, region.w);
  }
}

// SDL_IntersectRect of a texel rectangle with the texture; false when nothing is left.
bool ClipToTexture(WideRect& r, const TexelSource& texture) {
  if (r.w <= 0 || r.h <= 0) return false;
  const std::int64_t left = std::max<std::int64_t>(r.x, 0), top = std::max<std::int64_t>(r.y, 0);
  const std::int64_t right = std::min<std::int64_t>(r.x + r.w, texture.width);
  const std::int64_t bottom = std::min<std::int64_t>(r.y + r.h, texture.height);
  r = WideRect{left, top, right - left, bottom - top};
  return r.w > 0 && r.h > 0;
}

// SDL_HasIntersectionF of the destination with the canvas, comparisons as SDL makes them
// (a rectangle of NaN size is not empty).
bool TouchesCanvas(float x, float y, float w, float h, const PixelTarget& target) {
  if (w <= 0.0f || h <= 0.0f) return false;
  const auto overlaps = [](float min, float extent, float limit) {
    float low = min, high = min + extent;
    if (0.0f > low) low = 0.0f;
    if (limit < high) high = limit;
    return !(high <= low);
  };
  return overlaps(x, w, static_cast<float>(target.width)) && overlaps(y, h, static_cast<float>(target.height));
}

// SDL_RenderCopyF of texels s to the destination rectangle, on the software renderer.
void CopyRect(const PixelTarget& target, const TexelSource& texture, WideRect source, float dx, float dy, float dw,
              float dh, std::uint32_t color, bool additive, const PixelRect& clip) {
  if (!ClipToTexture(source, texture)) return;
  if (!TouchesCanvas(dx, dy, dw, dh, target)) return;
  const WideRect to{TruncToInt(dx), TruncToInt(dy), TruncToInt(dw), TruncToInt(dh)};
  if (source.w == to.w && source.h == to.h) {
    UnscaledCopy(target, texture, source.x, source.y, source.w, source.h, to.x, to.y, clip,
                 UnscaledBlend(color, additive));
    return;
  }
  if (to.w <= 0 || to.h <= 0 || to.w > kMaxScaledSide || to.h > kMaxScaledSide) return;
  const PixelRect canvas{0, 0, target.width, target.height};
  const bool inside = to.x >= 0 && to.y >= 0 && to.x + to.w <= target.width && to.y + to.h <= target.height;
  // Inside the canvas SDL scales and blends in one pass with its general blitter; a copy
  // that reaches past the canvas is scaled into a picture of its own first, which is then
  // blended as an unscaled copy.
  const CopyBlend blend = inside ? CopyBlend{false, color, additive} : UnscaledBlend(color, additive);
  SampledCopy(target, texture, source, to, Clipped(to, canvas, clip), false, false, blend);
}

// SDL_RenderCopyExF without rotation, mirrored: the texels scaled to the destination's size,
// mirrored, then blended as an unscaled copy.
void MirroredCopy(const PixelTarget& target, const TexelSource& texture, WideRect source, bool mirrorX, bool mirrorY,
                  float dx, float dy, float dw, float dh, std::uint32_t color, bool additive, const PixelRect& clip) {
  if (!ClipToTexture(source, texture)) return;
  const WideRect to{TruncToInt(dx), TruncToInt(dy), TruncToInt(dw), TruncToInt(dh)};
  if (to.w <= 0 || to.h <= 0 || to.w > kMaxScaledSide || to.h > kMaxScaledSide) return;
  const PixelRect canvas{0, 0, target.width, target.height};
  SampledCopy(target, texture, source, to, Clipped(to, canvas, clip), mirrorX, mirrorY, UnscaledBlend(color, additive));
}

// SDL_RenderFillRectF on the software renderer: truncated, at least one pixel each way,
// blended.
void FillRect(const PixelTarget& target, float dx, float dy, float dw, float dh, std::uint32_t color,
              const PixelRect& clip) {
  const WideRect r{TruncToInt(dx), TruncToInt(dy), std::max(TruncToInt(dw), 1), std::max(TruncToInt(dh), 1)};
  const PixelRect region = Clipped(r, PixelRect{0, 0, target.width, target.height}, clip);
  for (int j = 0; j < region.h; ++j) pixels::FillRowBlend(TargetRow(target, region.y + j) + region.x, region.w, color);
}

// ---- triangles ----

std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::int32_t S(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// A corner in SDL's fixed point: the whole-pixel position doubled, so that pixel middles
// are whole numbers too. Arithmetic wraps at 32 bits as SDL's does.
struct Corner {
  std::int32_t x = 0, y = 0;
};

Corner ToCorner(float x, float y) { return Corner{S(U(TruncToInt(x)) << 1), S(U(TruncToInt(y)) << 1)}; }

std::int32_t Cross(const Corner& a, const Corner& b, std::int32_t cx, std::int32_t cy) {
  return S((U(b.x) - U(a.x)) * (U(cy) - U(a.y)) - (U(b.y) - U(a.y)) * (U(cx) - U(a.x)));
}

bool TopLeft(const Corner& a, const Corner& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

struct Channels {
  std::int64_t a, r, g, b;
};
Channels Split(std::uint32_t c) { return Channels{c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}; }

struct TexturedCorners {
  const TexelSource* texture = nullptr;
  std::int32_t sx[3] = {}, sy[3] = {};
  bool additive = false;
};

// SDL_SW_FillTriangle (blended) and SDL_SW_BlitTriangle: pixels whose middle is inside by
// the top-left rule, colours (and texel positions) interpolated by the barycentric weights.
void Triangle(const PixelTarget& target, const Corner (&d)[3], const std::uint32_t (&color)[3],
              const TexturedCorners* textured, const PixelRect& clip) {
  const std::int32_t signedArea = Cross(d[0], d[1], d[2].x, d[2].y);
  if (signedArea == 0) return;
  const bool clockwise = signedArea > 0;
  const std::int64_t area = std::abs(static_cast<std::int64_t>(signedArea));
  const std::int32_t minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
  const std::int32_t minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
  const WideRect bounds{minX >> 1, minY >> 1, S(U(maxX) - U(minX)) >> 1, S(U(maxY) - U(minY)) >> 1};
  const PixelRect region = Clipped(bounds, PixelRect{0, 0, target.width, target.height}, clip);
  if (region.Empty()) return;
  const std::int32_t bias[3] = {TopLeft(d[1], d[2], clockwise) ? 0 : -1, TopLeft(d[2], d[0], clockwise) ? 0 : -1,
                                TopLeft(d[0], d[1], clockwise) ? 0 : -1};
  const bool uniform = color[0] == color[1] && color[1] == color[2];
  const Channels c[3] = {Split(color[0]), Split(color[1]), Split(color[2])};
  const auto weight = [&](int edge, std::int32_t px, std::int32_t py) {
    const std::int32_t w = Cross(d[(edge + 1) % 3], d[(edge + 2) % 3], px, py);
    return clockwise ? w : S(0u - U(w));
  };
  // Texel positions: the largest coordinate of the three is stepped back by one, since
  // the interpolation reaches it.
  std::int64_t s2s0x = 0, s2s1x = 0, s2s0y = 0, s2s1y = 0, s2AreaX = 0, s2AreaY = 0;
  if (textured != nullptr) {
    std::int32_t sx[3] = {textured->sx[0], textured->sx[1], textured->sx[2]};
    std::int32_t sy[3] = {textured->sy[0], textured->sy[1], textured->sy[2]};
    const std::int32_t maxSx = std::max({sx[0], sx[1], sx[2]}), maxSy = std::max({sy[0], sy[1], sy[2]});
    if (maxSx > std::min({sx[0], sx[1], sx[2]})) {
      for (std::int32_t& v : sx) v -= v == maxSx ? 1 : 0;
    }
    if (maxSy > std::min({sy[0], sy[1], sy[2]})) {
      for (std::int32_t& v : sy) v -= v == maxSy ? 1 : 0;
    }
    s2s0x = sx[0] - sx[2];
    s2s1x = sx[1] - sx[2];
    s2s0y = sy[0] - sy[2];
    s2s1y = sy[1] - sy[2];
    s2AreaX = S(U(sx[2]) * U(static_cast<std::int32_t>(area)));
    s2AreaY = S(U(sy[2]) * U(static_cast<std::int32_t>(area)));
  }
  for (int y = region.y; y < region.Bottom(); ++y) {
    std::uint32_t* row = TargetRow(target, y);
    const std::int32_t py = S((U(y) << 1) + 1);
    for (int x = region.x; x < region.Right(); ++x) {
      const std::int32_t px = S((U(x) << 1) + 1);
      const std::int32_t w0 = weight(0, px, py), w1 = weight(1, px, py), w2 = weight(2, px, py);
      if (S(U(w0) + U(bias[0])) < 0 || S(U(w1) + U(bias[1])) < 0 || S(U(w2) + U(bias[2])) < 0) continue;
      std::uint32_t shade = color[0];
      if (!uniform) {
        const auto mix = [&](std::int64_t Channels::*channel) {
          return static_cast<std::uint32_t>((w0 * (c[0].*channel) + w1 * (c[1].*channel) + w2 * (c[2].*channel)) /
                                            area);
        };
        shade = mix(&Channels::a) << 24 | mix(&Channels::r) << 16 | mix(&Channels::g) << 8 | mix(&Channels::b);
      }
      if (textured == nullptr) {
        row[x] = pixels::BlendTexel256(shade, row[x]);
        continue;
      }
      const TexelSource& texture = *textured->texture;
      const auto sx = static_cast<int>(
          (static_cast<std::int64_t>(w0) * s2s0x + static_cast<std::int64_t>(w1) * s2s1x + s2AreaX) / area);
      const auto sy = static_cast<int>(
          (static_cast<std::int64_t>(w0) * s2s0y + static_cast<std::int64_t>(w1) * s2s1y + s2AreaY) / area);
      const std::uint32_t texel =
          TexelRow(texture, std::clamp(sy, 0, texture.height - 1))[std::clamp(sx, 0, texture.width - 1)];
      row[x] = pixels::BlendTexel(texel, row[x], shade, textured->additive);
    }
  }
}

struct Vertex {
  float x, y;
  std::uint32_t col;
  float u, v;
};

void Triangles(const PixelTarget& target, const Vertex (&v)[4], const TexelSource* texture, bool additive,
               const PixelRect& clip) {
  static constexpr int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& corners : kTriangles) {
    Corner d[3];
    std::uint32_t color[3];
    TexturedCorners textured;
    textured.texture = texture;
    textured.additive = additive;
    for (int i = 0; i < 3; ++i) {
      const Vertex& p = v[corners[i]];
      d[i] = ToCorner(p.x, p.y);
      color[i] = p.col;
      if (texture != nullptr) {
        textured.sx[i] = TruncToInt(p.u * static_cast<float>(texture->width));
        textured.sy[i] = TruncToInt(p.v * static_cast<float>(texture->height));
      }
    }
    Triangle(target, d, color, texture != nullptr ? &textured : nullptr, clip);
  }
}

}  // namespace

void RasterClear(const PixelTarget& target, std::uint32_t color, const PixelRect& clip) {
  const PixelRect region = Intersect(clip, PixelRect{0, 0, target.width, target.height});
  for (int j = 0; j < region.h; ++j) {
    std::uint32_t* row = TargetRow(target, region.y + j) + region.x;
    std::fill(row, row + region.w, color);
  }
}

void RasterPoints(const PixelTarget& target, std::span<const LinePixel> points, std::uint32_t color,
                  const PixelRect& clip) {
  const PixelRect region = Intersect(clip, PixelRect{0, 0, target.width, target.height});
  for (const LinePixel& p : points) {
    if (p.x < region.x || p.y < region.y || p.x >= region.Right() || p.y >= region.Bottom()) continue;
    std::uint32_t& pixel = TargetRow(target, p.y)[p.x];
    pixel = pixels::FillBlend(pixel, color);
  }
}

namespace {

// What SDL's software renderer makes of a quad (see the header): its corners, and whether
// they make a rectangle of one colour, with that rectangle's corners A (top left) and B.
struct QuadShape {
  Vertex v[4];
  const TexelSource* texture = nullptr;
  bool additive = false;
  bool drawsNothing = false;  // texture coordinates outside 0..1
  bool isRect = false;
  int a = 0, b = 0;
};

QuadShape ShapeOf(const hgeQuad& quad, const TexelSource* texture) {
  static constexpr std::uint32_t kWhiteTexelPixel = 0xFFFFFFFF;
  static const TexelSource kWhite{&kWhiteTexelPixel, 1, 1, nullptr};
  QuadShape shape;
  shape.additive = (quad.blend & BLEND_ALPHABLEND) == 0;
  // SDL's software renderer ignores additive blending for untextured shapes, so an
  // additive untextured quad is one white texel stretched.
  const bool whiteTexel = texture == nullptr && shape.additive;
  shape.texture = whiteTexel ? &kWhite : texture;
  static constexpr float kWhole[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Vertex(&v)[4] = shape.v;
  for (int i = 0; i < 4; ++i) {
    const hgeVertex& q = quad.v[i];
    v[i] = Vertex{q.x, q.y, q.col, whiteTexel ? kWhole[i][0] : q.tx, whiteTexel ? kWhole[i][1] : q.ty};
    if (shape.texture != nullptr && (v[i].u < 0.0f || v[i].v < 0.0f || v[i].u > 1.0f || v[i].v > 1.0f)) {
      shape.drawsNothing = true;
      return shape;
    }
  }
  // SDL_SW_RenderGeometryRaw: the second triangle (0, 2, 3) shares two corners with the
  // first (0, 1, 2); find its top-left corner A, its bottom-right B and its third corner C,
  // and the first triangle's corner C2 that is neither.
  const int k[3] = {0, 2, 3};
  const int previous[3] = {0, 1, 2};
  const Vertex& p0 = v[k[0]];
  const Vertex& p1 = v[k[1]];
  const Vertex& p2 = v[k[2]];
  int a = 0, b = 0;
  if (p0.x <= p1.x && p0.y <= p1.y) {
    a = (p0.x <= p2.x && p0.y <= p2.y) ? k[0] : k[2];
  } else {
    a = (p1.x <= p2.x && p1.y <= p2.y) ? k[1] : k[2];
  }
  if (p0.x >= p1.x && p0.y >= p1.y) {
    b = (p0.x >= p2.x && p0.y >= p2.y) ? k[0] : k[2];
  } else {
    b = (p1.x >= p2.x && p1.y >= p2.y) ? k[1] : k[2];
  }
  const auto other = [&](const int(&corners)[3]) {
    for (int i = 0; i < 2; ++i) {
      if (corners[i] != a && corners[i] != b) return corners[i];
    }
    return corners[2];
  };
  const int c = other(k);
  const int c2 = other(previous);
  const auto rectangle = [&](const Vertex& third) {
    return (v[a].x == third.x && v[b].y == third.y) || (v[a].y == third.y && v[b].x == third.x);
  };
  shape.isRect =
      rectangle(v[c]) && rectangle(v[c2]) && v[a].col == v[b].col && v[a].col == v[c].col && v[a].col == v[c2].col;
  shape.a = a;
  shape.b = b;
  return shape;
}

// The texel rectangle of a rectangle quad: texture coordinates times the size, truncated.
WideRect SourceOf(const QuadShape& shape) {
  const TexelSource& texture = *shape.texture;
  const Vertex& a = shape.v[shape.a];
  const Vertex& b = shape.v[shape.b];
  const auto tw = static_cast<float>(texture.width), th = static_cast<float>(texture.height);
  const float left = a.u * tw, top = a.v * th, right = b.u * tw, bottom = b.v * th;
  WideRect source;
  source.x = TruncToInt(left);
  source.y = TruncToInt(top);
  source.w = TruncToInt(right - static_cast<float>(source.x));
  source.h = TruncToInt(bottom - static_cast<float>(source.y));
  return source;
}

bool TexelsOpaque(const TexelSource& texture, const WideRect& r) {
  if (texture.notOpaqueCounts == nullptr || r.w <= 0 || r.h <= 0) return false;
  const std::size_t stride = static_cast<std::size_t>(texture.width) + 1;
  for (std::int64_t y = r.y; y < r.y + r.h; ++y) {
    const std::uint16_t* counts = texture.notOpaqueCounts + static_cast<std::size_t>(y) * stride;
    if (counts[r.x + r.w] != counts[r.x]) return false;
  }
  return true;
}

}  // namespace

void RasterQuad(const PixelTarget& target, const hgeQuad& quad, const TexelSource* texture, const PixelRect& clip) {
  if (Intersect(clip, PixelRect{0, 0, target.width, target.height}).Empty()) return;
  const QuadShape shape = ShapeOf(quad, texture);
  if (shape.drawsNothing) return;
  texture = shape.texture;
  if (!shape.isRect) {
    Triangles(target, shape.v, texture, shape.additive, clip);
    return;
  }
  const Vertex& a = shape.v[shape.a];
  const Vertex& b = shape.v[shape.b];
  const std::uint32_t color = shape.v[0].col;
  const float dx = a.x, dy = a.y;
  const float dw = b.x - dx, dh = b.y - dy;
  WideRect source;
  if (texture != nullptr) source = SourceOf(shape);
  if (texture != nullptr && source.w != 0 && source.h != 0) {
    if (source.w > 0 && source.h > 0) {
      CopyRect(target, *texture, source, dx, dy, dw, dh, color, shape.additive, clip);
      return;
    }
    const bool mirrorX = source.w < 0, mirrorY = source.h < 0;
    if (mirrorX) {
      source.w = -source.w;
      source.x -= source.w;
    }
    if (mirrorY) {
      source.h = -source.h;
      source.y -= source.h;
    }
    MirroredCopy(target, *texture, source, mirrorX, mirrorY, dx, dy, dw, dh, color, shape.additive, clip);
  } else if (dw != 0.0f && dh != 0.0f) {
    // An empty texel rectangle fills the rectangle in the quad's colour, untextured.
    FillRect(target, dx, dy, dw, dh, color, clip);
  }
}

PixelRect QuadOpaqueCover(const hgeQuad& quad, const TexelSource* texture, int width, int height) {
  const QuadShape shape = ShapeOf(quad, texture);
  if (shape.drawsNothing || !shape.isRect || shape.additive) return PixelRect{};
  const Vertex& a = shape.v[shape.a];
  const Vertex& b = shape.v[shape.b];
  const std::uint32_t color = shape.v[0].col;
  if ((color >> 24) != 0xFF) return PixelRect{};
  const PixelRect canvas{0, 0, width, height};
  const float dx = a.x, dy = a.y, dw = b.x - dx, dh = b.y - dy;
  WideRect source;
  if (shape.texture != nullptr) source = SourceOf(shape);
  if (shape.texture != nullptr && source.w != 0 && source.h != 0) {
    const TexelSource& texels = *shape.texture;
    if (source.w < 0) {
      source.w = -source.w;
      source.x -= source.w;
    }
    if (source.h < 0) {
      source.h = -source.h;
      source.y -= source.h;
    }
    if (!ClipToTexture(source, texels) || !TexelsOpaque(texels, source)) return PixelRect{};
    const PixelTarget target{nullptr, width, width, height};
    if (!TouchesCanvas(dx, dy, dw, dh, target)) return PixelRect{};
    const WideRect to{TruncToInt(dx), TruncToInt(dy), TruncToInt(dw), TruncToInt(dh)};
    if (to.w > kMaxScaledSide || to.h > kMaxScaledSide) return PixelRect{};
    // Every copy path writes the destination rectangle clipped to the canvas (an unscaled
    // one as wide as its texels, which then equal the destination's size).
    return Clipped(to, canvas, canvas);
  }
  if (dw != 0.0f && dh != 0.0f) {
    const WideRect r{TruncToInt(dx), TruncToInt(dy), std::max(TruncToInt(dw), 1), std::max(TruncToInt(dh), 1)};
    return Clipped(r, canvas, canvas);
  }
  return PixelRect{};
}

void CountNotOpaqueTexels(const std::uint32_t* pixels, int width, int height, std::vector<std::uint16_t>& counts) {
  counts.assign(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    std::uint16_t* row = counts.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width + 1);
    const std::uint32_t* texels = pixels + static_cast<std::ptrdiff_t>(y) * width;
    std::uint16_t running = 0;
    for (int x = 0; x < width; ++x) {
      row[x] = running;
      running = static_cast<std::uint16_t>(running + ((texels[x] >> 24) != 0xFF ? 1 : 0));
    }
    row[width] = running;
  }
}

namespace {

PixelRect Around(double minX, double minY, double maxX, double maxY, int width, int height) {
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) {
    return PixelRect{0, 0, width, height};
  }
  // Corners are truncated toward zero or rounded: one pixel more each way holds them all.
  const double left = std::clamp(std::floor(minX) - 1.0, 0.0, static_cast<double>(width));
  const double top = std::clamp(std::floor(minY) - 1.0, 0.0, static_cast<double>(height));
  const double right = std::clamp(std::ceil(maxX) + 2.0, 0.0, static_cast<double>(width));
  const double bottom = std::clamp(std::ceil(maxY) + 2.0, 0.0, static_cast<double>(height));
  return PixelRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top)};
}

}  // namespace

PixelRect QuadFootprint(const hgeQuad& quad, int width, int height) {
  double minX = quad.v[0].x, maxX = quad.v[0].x, minY = quad.v[0].y, maxY = quad.v[0].y;
  for (const hgeVertex& v : quad.v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return PixelRect{0, 0, width, height};
    minX = std::min<double>(minX, v.x);
    maxX = std::max<double>(maxX, v.x);
    minY = std::min<double>(minY, v.y);
    maxY = std::max<double>(maxY, v.y);
  }
  return Around(minX, minY, maxX, maxY, width, height);
}

PixelRect LineFootprint(float x1, float y1, float x2, float y2, int width, int height) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return PixelRect{};
  return Around(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), width, height);
}

}  // namespace torq
