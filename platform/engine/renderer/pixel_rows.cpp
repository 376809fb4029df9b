/*
 * Copies, blends and fills rows of 32-bit pixels in place, four at a time with SSE2 where the
 * build has it and one at a time otherwise. The SSE2 versions widen each channel to 16 bits where
 * they need to multiply, then hand the last 0 to 3 pixels to the loops in `scalar`. Both paths
 * must therefore give the same bytes for a pixel, or its colour would depend on its place in the
 * row. Loads and stores are the unaligned kind, so rows may start at any pixel.
 */
#include "platform/engine/renderer/pixel_rows.h"

#include <algorithm>

// TORQ_PIXELS_NO_SIMD builds the plain loops only (to try the fallback on an x86 machine).
#if !defined(TORQ_PIXELS_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64))
#include <emmintrin.h>
// Left undefined otherwise, which the #if further down reads as 0.
#define TORQ_PIXELS_SSE2 1
#endif

namespace torq::pixels {

namespace scalar {

void CopyRow256(std::uint32_t* dst, const std::uint32_t* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = BlendTexel256(src[i], dst[i]);
}

void BlendRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t modulation, bool additive) {
  for (int i = 0; i < n; ++i) dst[i] = BlendTexel(src[i], dst[i], modulation, additive);
}

void FillRowBlend(std::uint32_t* dst, int n, std::uint32_t color) {
  for (int i = 0; i < n; ++i) dst[i] = FillBlend(dst[i], color);
}

void FillRowAdd(std::uint32_t* dst, int n, std::uint32_t color) {
  for (int i = 0; i < n; ++i) dst[i] = FillAdd(dst[i], color);
}

void BlendRowConstant(std::uint32_t* dst, int n, std::uint32_t texel, std::uint32_t modulation, bool additive) {
  for (int i = 0; i < n; ++i) dst[i] = BlendTexel(texel, dst[i], modulation, additive);
}

}  // namespace scalar

#if TORQ_PIXELS_SSE2
namespace {

// Lanes of 16 bits: two pixels as b, g, r, a, b, g, r, a.
inline __m128i Div255x8(__m128i v) {
  // floor(v / 255) = (v + 1 + (v >> 8)) >> 8 for every v up to 255 x 255, which also keeps
  // the sum inside 16 bits.
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_set1_epi16(1)), _mm_srli_epi16(v, 8)), 8);
}

// Each pixel's alpha in all four of its lanes.
inline __m128i BroadcastAlpha(__m128i v) {
  // Alpha sits in lane 3 of each half, so the low and the high four lanes are shuffled separately.
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i Lanes(std::uint32_t argb) {
  const auto b = static_cast<short>(argb & 0xFF), g = static_cast<short>((argb >> 8) & 0xFF),
             r = static_cast<short>((argb >> 16) & 0xFF), a = static_cast<short>(argb >> 24);
  // The arguments go from the highest lane to the lowest, so blue lands in lane 0, as it does when
  // pixels are unpacked from memory.
  return _mm_set_epi16(a, r, g, b, a, r, g, b);
}

// Used as a pair: and-ing with kColourLanes clears the alpha lanes, or-ing kAlphaLane255 then puts
// 255 there.
const __m128i kAlphaLane255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
const __m128i kColourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);

}  // namespace

// Weights here are divided by 256 with a shift, not by 255, so the two extremes would come out
// slightly dark: an opaque 255 would become 255 x 255 >> 8 = 254. Opaque and transparent pixels
// are therefore picked out by mask and bypass the arithmetic.
void CopyRow256(std::uint32_t* dst, const std::uint32_t* src, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i inverseBase = _mm_set1_epi16(255);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i alpha32 = _mm_and_si128(s, alphaMask);
    const __m128i opaque = _mm_cmpeq_epi32(alpha32, alphaMask);
    const __m128i clear = _mm_cmpeq_epi32(alpha32, zero);
    // movemask gives one bit per byte, so 0xFFFF means that all four pixels matched.
    const int opaqueBits = _mm_movemask_epi8(opaque);
    if (opaqueBits == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const auto half = [&](__m128i sLanes, __m128i dLanes) {
      const __m128i alpha = BroadcastAlpha(sLanes);
      // The alpha channel blends 255 onto the pixel's alpha.
      const __m128i source = _mm_or_si128(_mm_and_si128(sLanes, kColourLanes), kAlphaLane255);
      // Products reach at most 255 x 255 = 65025, which fits an unsigned 16-bit lane, and the
      // logical shift treats them as unsigned. Source 200 at alpha 128 over 100 gives (25600 >> 8)
      // + (12700 >> 8) = 100 + 49 = 149.
      return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(source, alpha), 8),
                           _mm_srli_epi16(_mm_mullo_epi16(dLanes, _mm_sub_epi16(inverseBase, alpha)), 8));
    };
    const __m128i blended = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i either = _mm_or_si128(opaque, clear);
    // Takes s where the pixel is opaque, d where it is transparent and the blend elsewhere.
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)),
                                     _mm_andnot_si128(either, blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
  scalar::CopyRow256(dst + i, src + i, n - i);
}

namespace {

// BlendRow's loop for one blend, with or without modulation (a modulation of 0xFFFFFFFF
// multiplies by 255 / 255, which changes nothing, so it is left out).
template <bool kAdditive, bool kModulate>
int BlendRows(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t modulation) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i mod = Lanes(modulation);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // With a lower modulation alpha even opaque texels become translucent, so the replacing shortcut
  // below would be wrong.
  const bool opaqueModulation = (modulation >> 24) == 0xFF;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i alpha = _mm_and_si128(s, alphaMask);
    // Transparent texels leave their pixels as they are (blended or added).
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    if (!kAdditive && opaqueModulation && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
      // Opaque texels under an opaque modulation replace their pixels with the modulated texel.
      if constexpr (kModulate) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_packus_epi16(Div255x8(_mm_mullo_epi16(sLo, mod)), Div255x8(_mm_mullo_epi16(sHi, mod))));
      } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      }
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const auto half = [&](__m128i sLanes, __m128i dLanes) {
      // Modulation has to come before the alpha is spread: the colour must be multiplied by the
      // modulated alpha, not by the texel's own.
      if constexpr (kModulate) sLanes = Div255x8(_mm_mullo_epi16(sLanes, mod));
      const __m128i a = BroadcastAlpha(sLanes);
      // The alpha lane is multiplied by 255 instead of by itself, so it passes through the
      // division unchanged.
      sLanes = Div255x8(_mm_mullo_epi16(sLanes, _mm_or_si128(_mm_and_si128(a, kColourLanes), kAlphaLane255)));
      if constexpr (kAdditive) {
        // Two channels add up to at most 510, well within a signed lane, so the signed minimum is
        // enough to cap them at 255.
        const __m128i sum = _mm_min_epi16(_mm_add_epi16(sLanes, dLanes), _mm_set1_epi16(255));
        // Adding light leaves the destination's alpha as it was.
        return _mm_or_si128(_mm_and_si128(sum, kColourLanes), _mm_andnot_si128(kColourLanes, dLanes));
      } else {
        // Both parts are rounded down and their weights sum to 255, so the result cannot pass 255.
        return _mm_add_epi16(sLanes, Div255x8(_mm_mullo_epi16(dLanes, _mm_sub_epi16(_mm_set1_epi16(255), a))));
      }
    };
    const __m128i lo = half(sLo, _mm_unpacklo_epi8(d, zero));
    const __m128i hi = half(sHi, _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  // The index of the first pixel not handled, where the caller's scalar loop takes over.
  return i;
}

}  // namespace

void BlendRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t modulation, bool additive) {
  // Decided once per row; each template instantiation then runs without testing the mode for every
  // group.
  const bool modulate = modulation != 0xFFFFFFFF;
  int i = 0;
  if (additive) {
    i = modulate ? BlendRows<true, true>(dst, src, n, modulation) : BlendRows<true, false>(dst, src, n, modulation);
  } else {
    i = modulate ? BlendRows<false, true>(dst, src, n, modulation) : BlendRows<false, false>(dst, src, n, modulation);
  }
  scalar::BlendRow(dst + i, src + i, n - i, modulation, additive);
}

void FillRowBlend(std::uint32_t* dst, int n, std::uint32_t color) {
  const std::uint32_t a = color >> 24;
  // Opaque colour leaves the destination a weight of 0, so the row, tail included, is a plain
  // fill.
  if (a == 0xFF) {
    std::fill(dst, dst + n, color);
    return;
  }
  // Alpha 0 would add nothing and scale every channel by 255 / 255.
  if (a == 0) return;
  const __m128i zero = _mm_setzero_si128();
  // The premultiplied colour, alpha in its own lane, and 255 - alpha for every lane.
  const std::uint32_t premultiplied = a << 24 | Div255(((color >> 16) & 0xFF) * a) << 16 |
                                      Div255(((color >> 8) & 0xFF) * a) << 8 | Div255((color & 0xFF) * a);
  // The source part is constant along the row: 0x80FF0000 becomes 0x80800000, since 255 x 128 /
  // 255 = 128.
  const __m128i source = Lanes(premultiplied);
  const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - a));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = _mm_add_epi16(source, Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse)));
    const __m128i hi = _mm_add_epi16(source, Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  scalar::FillRowBlend(dst + i, n - i, color);
}

void FillRowAdd(std::uint32_t* dst, int n, std::uint32_t color) {
  const std::uint32_t a = color >> 24;
  if (a == 0) return;
  // The top byte stays 0 so that the addition cannot touch the destination's alpha.
  const std::uint32_t premultiplied =
      Div255(((color >> 16) & 0xFF) * a) << 16 | Div255(((color >> 8) & 0xFF) * a) << 8 | Div255((color & 0xFF) * a);
  const __m128i add = _mm_set1_epi32(static_cast<int>(premultiplied));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Each byte saturates on its own: 200 + 100 stops at 255 and carries nothing into the next
    // channel.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, add));
  }
  scalar::FillRowAdd(dst + i, n - i, color);
}

void BlendRowConstant(std::uint32_t* dst, int n, std::uint32_t texel, std::uint32_t modulation, bool additive) {
  // The texel's part of every pixel is the same: modulated and premultiplied once.
  const std::uint32_t p = PremultipliedTexel(texel, modulation);
  // The alpha left after modulation; it decides which of the cases below applies.
  const std::uint32_t sa = p >> 24;
  int i = 0;
  if (additive) {
    // Alpha is masked off because this sum, like the one in FillRowAdd, must keep the
    // destination's.
    const __m128i add = _mm_set1_epi32(static_cast<int>(p & 0x00FFFFFFu));
    for (; i + 4 <= n; i += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, add));
    }
  } else if (sa == 0xFF) {
    // p already holds the finished pixel. The fill covers the whole row, so the scalar tail is
    // skipped.
    std::fill(dst, dst + n, p);
    return;
  } else if (sa == 0 && (p & 0x00FFFFFFu) == 0) {
    return;
  } else {
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = Lanes(p);
    // What remains of the destination under the texel: at sa = 128 each channel keeps 127 / 255 of
    // its value.
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - sa));
    for (; i + 4 <= n; i += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      const __m128i lo = _mm_add_epi16(source, Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse)));
      const __m128i hi = _mm_add_epi16(source, Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
  }
  // The tail gets the original texel and modulation, not p, because the scalar loop applies both
  // itself; passing p would apply them twice.
  scalar::BlendRowConstant(dst + i, n - i, texel, modulation, additive);
}

#else

// Without SSE2 the same five functions forward to the scalar loops, so callers need not know which
// build they are in.
void CopyRow256(std::uint32_t* dst, const std::uint32_t* src, int n) { scalar::CopyRow256(dst, src, n); }
void BlendRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t modulation, bool additive) {
  scalar::BlendRow(dst, src, n, modulation, additive);
}
void FillRowBlend(std::uint32_t* dst, int n, std::uint32_t color) {
  // Keeps the shortcut for opaque colours, which spares reading the destination; other colours
  // take the per-pixel blend.
  if ((color >> 24) == 0xFF) {
    std::fill(dst, dst + n, color);
    return;
  }
  scalar::FillRowBlend(dst, n, color);
}
void FillRowAdd(std::uint32_t* dst, int n, std::uint32_t color) { scalar::FillRowAdd(dst, n, color); }
void BlendRowConstant(std::uint32_t* dst, int n, std::uint32_t texel, std::uint32_t modulation, bool additive) {
  scalar::BlendRowConstant(dst, n, texel, modulation, additive);
}

#endif

}  // namespace torq::pixels
