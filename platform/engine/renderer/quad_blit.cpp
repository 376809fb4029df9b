#include "platform/engine/renderer/quad_blit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace torq {
namespace {

struct PixelRect {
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
bool AxisAligned(const hgeQuad& q, float hgeVertex::*horizontal, float hgeVertex::*vertical, float scaleX,
                 float scaleY, int limitX, int limitY, PixelRect& rect) {
  const hgeVertex* v = q.v;
  if (v[0].*vertical != v[1].*vertical || v[2].*vertical != v[3].*vertical || v[0].*horizontal != v[3].*horizontal ||
      v[1].*horizontal != v[2].*horizontal) {
    return false;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!WholeNumber(v[0].*horizontal * scaleX, limitX, left) || !WholeNumber(v[0].*vertical * scaleY, limitY, top) ||
      !WholeNumber(v[2].*horizontal * scaleX, limitX, right) ||
      !WholeNumber(v[2].*vertical * scaleY, limitY, bottom) || right <= left || bottom <= top) {
    return false;
  }
  rect = PixelRect{left, top, right - left, bottom - top};
  return true;
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

constexpr std::uint32_t Div255(std::uint32_t v) { return v / 255; }

// An untextured rectangle: the colour premultiplied by its alpha, then blended as SDL's
// rectangle fill does. The blend takes each channel of a pixel to a value that depends on
// that channel alone, so a rectangle of any size costs one table of 256 results per channel
// and a look-up for each; a transparent colour leaves the pixels as they are and an opaque
// one simply replaces them.
void Fill(const PixelRect& at, std::uint32_t color, bool additive, const PixelTarget& target) {
  const std::uint32_t a = color >> 24;
  if (a == 0) return;
  const auto rows = [&](auto pixel) {
    for (int y = 0; y < at.height; ++y) {
      std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(at.top + y) * target.pitchWords + at.left;
      for (int x = 0; x < at.width; ++x) row[x] = pixel(row[x]);
    }
  };
  if (!additive && a == 0xFF) {
    rows([opaque = color | 0xFF000000u](std::uint32_t) { return opaque; });
    return;
  }
  const std::uint32_t r = Div255(((color >> 16) & 0xFF) * a);
  const std::uint32_t g = Div255(((color >> 8) & 0xFF) * a);
  const std::uint32_t b = Div255((color & 0xFF) * a);
  const std::uint32_t inverse = 255 - a;
  std::array<std::uint32_t, 256> red{}, green{}, blue{}, alpha{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    if (additive) {
      red[v] = std::min<std::uint32_t>(v + r, 255) << 16;
      green[v] = std::min<std::uint32_t>(v + g, 255) << 8;
      blue[v] = std::min<std::uint32_t>(v + b, 255);
      alpha[v] = v << 24;
    } else {
      red[v] = (Div255(inverse * v) + r) << 16;
      green[v] = (Div255(inverse * v) + g) << 8;
      blue[v] = Div255(inverse * v) + b;
      alpha[v] = (Div255(inverse * v) + a) << 24;
    }
  }
  rows([&](std::uint32_t d) {
    return alpha[d >> 24] | red[(d >> 16) & 0xFF] | green[(d >> 8) & 0xFF] | blue[d & 0xFF];
  });
}

// One texel modulated by the quad's colour and blended onto one pixel, in SDL's order:
// modulate, premultiply by alpha, then source-over or add.
inline std::uint32_t BlendTexel(std::uint32_t s, std::uint32_t d, std::uint32_t color, bool modulateColor,
                                bool modulateAlpha, bool additive) {
  std::uint32_t sr = (s >> 16) & 0xFF, sg = (s >> 8) & 0xFF, sb = s & 0xFF, sa = s >> 24;
  if (modulateColor) {
    sr = Div255(sr * ((color >> 16) & 0xFF));
    sg = Div255(sg * ((color >> 8) & 0xFF));
    sb = Div255(sb * (color & 0xFF));
  }
  if (modulateAlpha) sa = Div255(sa * (color >> 24));
  if (sa < 255) {
    sr = Div255(sr * sa);
    sg = Div255(sg * sa);
    sb = Div255(sb * sa);
  }
  std::uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF, da = d >> 24;
  if (additive) {
    dr = std::min<std::uint32_t>(dr + sr, 255);
    dg = std::min<std::uint32_t>(dg + sg, 255);
    db = std::min<std::uint32_t>(db + sb, 255);
  } else {
    dr = sr + Div255((255 - sa) * dr);
    dg = sg + Div255((255 - sa) * dg);
    db = sb + Div255((255 - sa) * db);
    da = sa + Div255((255 - sa) * da);
  }
  return da << 24 | dr << 16 | dg << 8 | db;
}

// A texel blended onto a pixel by SDL's own copy of an unscaled, unmodulated picture, which
// divides by 256 rather than 255: each channel is (source x alpha) / 256 + (pixel x (255 -
// alpha)) / 256, the alpha channel taking 255 as its source.
inline std::uint32_t BlendTexelUnmodulated(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t alpha = s >> 24;
  const std::uint32_t inverse = 255 - alpha;
  const auto channel = [&](std::uint32_t source, std::uint32_t pixel) {
    return ((source * alpha) >> 8) + ((pixel * inverse) >> 8);
  };
  return channel(255, d >> 24) << 24 | channel((s >> 16) & 0xFF, (d >> 16) & 0xFF) << 16 |
         channel((s >> 8) & 0xFF, (d >> 8) & 0xFF) << 8 | channel(s & 0xFF, d & 0xFF);
}

// One loop for each combination of modulation, blend and scaling, so that the inner loop
// carries no decisions of its own.
template <bool kModulateColor, bool kModulateAlpha, bool kAdditive, bool kScaled>
void CopyRows(const PixelRect& at, const PixelRect& from, const TexelSource& texture, std::uint32_t color,
              const PixelTarget& target) {
  // Nearest sampling in 16.16 fixed point from the middle of the first step, as SDL scales.
  const std::uint32_t stepX = (static_cast<std::uint32_t>(from.width) << 16) / static_cast<std::uint32_t>(at.width);
  const std::uint32_t stepY = (static_cast<std::uint32_t>(from.height) << 16) / static_cast<std::uint32_t>(at.height);
  std::uint32_t posY = stepY / 2;
  for (int y = 0; y < at.height; ++y) {
    const int sourceY = kScaled ? from.top + static_cast<int>(posY >> 16) : from.top + y;
    posY += stepY;
    const std::uint32_t* source = texture.pixels + static_cast<std::ptrdiff_t>(sourceY) * texture.width + from.left;
    std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(at.top + y) * target.pitchWords + at.left;
    std::uint32_t posX = stepX / 2;
    for (int x = 0; x < at.width; ++x) {
      std::uint32_t s;
      if constexpr (kScaled) {
        s = source[posX >> 16];
        posX += stepX;
      } else {
        s = source[x];
      }
      if constexpr (!kModulateColor && !kModulateAlpha && !kAdditive) {
        // A fully opaque texel replaces the pixel and a fully transparent one leaves it, as
        // the blend would, only faster.
        const std::uint32_t alpha = s >> 24;
        if (alpha == 0xFF) {
          row[x] = s;
        } else if (alpha != 0) {
          row[x] = kScaled ? BlendTexel(s, row[x], color, false, false, false) : BlendTexelUnmodulated(s, row[x]);
        }
      } else {
        row[x] = BlendTexel(s, row[x], color, kModulateColor, kModulateAlpha, kAdditive);
      }
    }
  }
}

using CopyFunction = void (*)(const PixelRect&, const PixelRect&, const TexelSource&, std::uint32_t,
                              const PixelTarget&);

template <int kIndex>
constexpr CopyFunction CopyFor() {
  return CopyRows<(kIndex & 1) != 0, (kIndex & 2) != 0, (kIndex & 4) != 0, (kIndex & 8) != 0>;
}

template <int... kIndices>
constexpr std::array<CopyFunction, sizeof...(kIndices)> CopyTable(std::integer_sequence<int, kIndices...>) {
  return {CopyFor<kIndices>()...};
}

void Copy(const PixelRect& at, const PixelRect& from, const TexelSource& texture, std::uint32_t color, bool additive,
          const PixelTarget& target) {
  static constexpr std::array<CopyFunction, 16> kCopies = CopyTable(std::make_integer_sequence<int, 16>{});
  const bool modulateColor = (color & 0x00FFFFFF) != 0x00FFFFFF;
  const bool modulateAlpha = (color >> 24) != 0xFF;
  const bool scaled = from.width != at.width || from.height != at.height;
  const int index = (modulateColor ? 1 : 0) | (modulateAlpha ? 2 : 0) | (additive ? 4 : 0) | (scaled ? 8 : 0);
  kCopies[static_cast<std::size_t>(index)](at, from, texture, color, target);
}

}  // namespace

bool BlitAxisAlignedQuad(const hgeQuad& quad, const TexelSource* texture, const PixelTarget& target) {
  const std::uint32_t color = quad.v[0].col;
  if (quad.v[1].col != color || quad.v[2].col != color || quad.v[3].col != color) return false;
  PixelRect at;
  if (!AxisAligned(quad, &hgeVertex::x, &hgeVertex::y, 1.0f, 1.0f, target.width, target.height, at)) return false;
  const bool additive = (quad.blend & BLEND_ALPHABLEND) == 0;
  if (texture == nullptr) {
    Fill(at, color, additive, target);
    return true;
  }
  // Texture coordinates of a power-of-two texture are exact binary fractions, so they turn
  // back into whole texels without rounding; other sizes are sampled by SDL's own rule.
  if (!PowerOfTwo(texture->width) || !PowerOfTwo(texture->height)) return false;
  PixelRect from;
  if (!AxisAligned(quad, &hgeVertex::tx, &hgeVertex::ty, static_cast<float>(texture->width),
                   static_cast<float>(texture->height), texture->width, texture->height, from)) {
    return false;
  }
  Copy(at, from, *texture, color, additive, target);
  return true;
}

}  // namespace torq
