// The per-pixel arithmetic of the software renderer and the row loops built on it. The
// arithmetic is SDL 2's software renderer's to the bit (the pictures the program has always
// shown, and the tests' reference): its general blitters divide by 255, its blitter for an
// unmodulated picture with per-pixel alpha divides by 256 and copies opaque texels, and its
// rectangle fill blends a premultiplied colour.
//
// The row loops take four pixels at a time with SSE2 where the compiler targets it (every
// x86-64 build, mingw-w64's included) and fall back to the plain loops in `scalar`, which
// define the results: a test holds both to the same pixels.
#pragma once

#include <algorithm>
#include <cstdint>

namespace torq::pixels {

// v / 255 for v up to 255 x 255.
constexpr std::uint32_t Div255(std::uint32_t v) { return v / 255; }

// A texel blended onto a pixel by SDL's general blitters: the texel's channels multiplied
// by the modulation colour's (a channel of 255 leaves it as it is), premultiplied by its
// alpha, then source-over (the alpha channel too) or added (the alpha channel kept).
constexpr std::uint32_t BlendTexel(std::uint32_t s, std::uint32_t d, std::uint32_t modulation, bool additive) {
  std::uint32_t sr = Div255(((s >> 16) & 0xFF) * ((modulation >> 16) & 0xFF));
  std::uint32_t sg = Div255(((s >> 8) & 0xFF) * ((modulation >> 8) & 0xFF));
  std::uint32_t sb = Div255((s & 0xFF) * (modulation & 0xFF));
  const std::uint32_t sa = Div255((s >> 24) * (modulation >> 24));
  sr = Div255(sr * sa);
  sg = Div255(sg * sa);
  sb = Div255(sb * sa);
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

// A texel blended onto a pixel by SDL's blitter for an unmodulated picture with per-pixel
// alpha: an opaque texel replaces the pixel, a transparent one leaves it, any other gives
// each channel (source x alpha) / 256 + (pixel x (255 - alpha)) / 256, the alpha channel
// taking 255 as its source.
constexpr std::uint32_t BlendTexel256(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t alpha = s >> 24;
  if (alpha == 0xFF) return s;
  if (alpha == 0) return d;
  const std::uint32_t inverse = 255 - alpha;
  const auto channel = [&](std::uint32_t source, std::uint32_t pixel) {
    return ((source * alpha) >> 8) + ((pixel * inverse) >> 8);
  };
  return channel(255, d >> 24) << 24 | channel((s >> 16) & 0xFF, (d >> 16) & 0xFF) << 16 |
         channel((s >> 8) & 0xFF, (d >> 8) & 0xFF) << 8 | channel(s & 0xFF, d & 0xFF);
}

// SDL's blended rectangle fill and point: the colour premultiplied by its alpha, then each
// channel (the alpha channel too) colour + pixel x (255 - alpha) / 255.
constexpr std::uint32_t FillBlend(std::uint32_t d, std::uint32_t color) {
  const std::uint32_t a = color >> 24;
  const std::uint32_t inverse = 255 - a;
  const std::uint32_t r = Div255(((color >> 16) & 0xFF) * a);
  const std::uint32_t g = Div255(((color >> 8) & 0xFF) * a);
  const std::uint32_t b = Div255((color & 0xFF) * a);
  return (Div255(inverse * (d >> 24)) + a) << 24 | (Div255(inverse * ((d >> 16) & 0xFF)) + r) << 16 |
         (Div255(inverse * ((d >> 8) & 0xFF)) + g) << 8 | (Div255(inverse * (d & 0xFF)) + b);
}

// The additive counterpart: the premultiplied colour added to the pixel, alpha kept.
constexpr std::uint32_t FillAdd(std::uint32_t d, std::uint32_t color) {
  const std::uint32_t a = color >> 24;
  const std::uint32_t r = Div255(((color >> 16) & 0xFF) * a);
  const std::uint32_t g = Div255(((color >> 8) & 0xFF) * a);
  const std::uint32_t b = Div255((color & 0xFF) * a);
  return (d & 0xFF000000u) | std::min<std::uint32_t>(((d >> 16) & 0xFF) + r, 255) << 16 |
         std::min<std::uint32_t>(((d >> 8) & 0xFF) + g, 255) << 8 | std::min<std::uint32_t>((d & 0xFF) + b, 255);
}

// BlendTexel's texel after modulation and premultiplication: 0xAARRGGBB of what it adds to
// (source-over: blends onto) a pixel.
constexpr std::uint32_t PremultipliedTexel(std::uint32_t s, std::uint32_t modulation) {
  const std::uint32_t sa = Div255((s >> 24) * (modulation >> 24));
  const std::uint32_t sr = Div255(Div255(((s >> 16) & 0xFF) * ((modulation >> 16) & 0xFF)) * sa);
  const std::uint32_t sg = Div255(Div255(((s >> 8) & 0xFF) * ((modulation >> 8) & 0xFF)) * sa);
  const std::uint32_t sb = Div255(Div255((s & 0xFF) * (modulation & 0xFF)) * sa);
  return sa << 24 | sr << 16 | sg << 8 | sb;
}

// Row loops over n pixels: dst[i] = f(src[i], dst[i]) (or f(dst[i]) for the fills).
void CopyRow256(std::uint32_t* dst, const std::uint32_t* src, int n);
void BlendRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t modulation, bool additive);
void FillRowBlend(std::uint32_t* dst, int n, std::uint32_t color);
void FillRowAdd(std::uint32_t* dst, int n, std::uint32_t color);
// BlendRow of a row whose texels are all `texel`.
void BlendRowConstant(std::uint32_t* dst, int n, std::uint32_t texel, std::uint32_t modulation, bool additive);

// The same loops one pixel at a time: what the fast ones must equal.
namespace scalar {
void CopyRow256(std::uint32_t* dst, const std::uint32_t* src, int n);
void BlendRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t modulation, bool additive);
void FillRowBlend(std::uint32_t* dst, int n, std::uint32_t color);
void FillRowAdd(std::uint32_t* dst, int n, std::uint32_t color);
void BlendRowConstant(std::uint32_t* dst, int n, std::uint32_t texel, std::uint32_t modulation, bool additive);
}  // namespace scalar

}  // namespace torq::pixels
