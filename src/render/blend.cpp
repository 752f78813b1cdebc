#include "render/blend.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tul {

bool ClipBlit(const CBuffer& dst, const CBuffer& src, BlitArea& a) {
  if (dst.Empty() || src.Empty()) return false;
  if (a.dx < 0) { a.sx -= a.dx; a.w += a.dx; a.dx = 0; }
  if (a.dy < 0) { a.sy -= a.dy; a.h += a.dy; a.dy = 0; }
  if (a.sx < 0) { a.dx -= a.sx; a.w += a.sx; a.sx = 0; }
  if (a.sy < 0) { a.dy -= a.sy; a.h += a.sy; a.sy = 0; }
  a.w = std::min({a.w, dst.Width() - a.dx, src.Width() - a.sx});
  a.h = std::min({a.h, dst.Height() - a.dy, src.Height() - a.sy});
  return a.w > 0 && a.h > 0;
}

namespace {

// Calls row(d, s, w) for each clipped row pair of 32-bit pixels.
template <typename RowFn>
void ForEachRowPair(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                    RowFn row) {
  BlitArea a{dx, dy, sx, sy, w, h};
  if (!ClipBlit(dst, src, a)) return;
  for (int y = 0; y < a.h; ++y) {
    row(dst.Pixel32(a.dx, a.dy + y), src.Pixel32(a.sx, a.sy + y), a.w);
  }
}

bool Paired(const CBuffer& dst, int w) { return dst.UseMmx() && (w & 1) == 0; }

inline uint8_t Mix256(int d, int s, int a) { return static_cast<uint8_t>(d + (((s - d) * a) >> 8)); }
inline uint8_t Mix128(int d, int s, int a2) {
  return static_cast<uint8_t>(std::clamp(d + ((a2 * (s - d)) >> 7), 0, 255));
}

// The paired formula on all four channels: d + floor(w * (s - d) / 128),
// w = weight(pixel) in 0..127, in signed 16-bit lanes, clamped to 0..255.
// `Weight` maps a source pixel to its w; `kWeightFromAlpha` says whether the
// SIMD form derives it from the source alpha (scaled by `fade`, 256 = none).
void PairedPortable(uint32_t* d, const uint32_t* s, int n, int const_weight, int fade, bool per_pixel) {
  uint8_t* db = reinterpret_cast<uint8_t*>(d);
  const uint8_t* sb = reinterpret_cast<const uint8_t*>(s);
  for (int i = 0; i < n; ++i, db += 4, sb += 4) {
    int w = per_pixel ? ((fade * sb[3]) >> 8) >> 1 : const_weight;
    for (int c = 0; c < 4; ++c) db[c] = Mix128(db[c], sb[c], w);
  }
}

#if defined(__SSE2__)
// Two pixels in 16-bit lanes: d + ((w * (s - d)) >> 7).
inline __m128i MixLanes(__m128i d, __m128i s, __m128i w) {
  return _mm_add_epi16(d, _mm_srai_epi16(_mm_mullo_epi16(w, _mm_sub_epi16(s, d)), 7));
}

inline __m128i AlphaWeights(__m128i s, int fade) {
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  if (fade != 256) a = _mm_srli_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(static_cast<short>(fade))), 8);
  return _mm_srli_epi16(a, 1);
}

void PairedSse2(uint32_t* d, const uint32_t* s, int n, int const_weight, int fade, bool per_pixel) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i cw = _mm_set1_epi16(static_cast<short>(const_weight));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
    __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
    __m128i wlo = per_pixel ? AlphaWeights(slo, fade) : cw;
    __m128i whi = per_pixel ? AlphaWeights(shi, fade) : cw;
    __m128i r = _mm_packus_epi16(MixLanes(dlo, slo, wlo), MixLanes(dhi, shi, whi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
  }
  if (i < n) PairedPortable(d + i, s + i, n - i, const_weight, fade, per_pixel);
}
#endif

void PairedMix(uint32_t* d, const uint32_t* s, int n, int const_weight, int fade, bool per_pixel) {
#if defined(__SSE2__)
  PairedSse2(d, s, n, const_weight, fade, per_pixel);
#else
  PairedPortable(d, s, n, const_weight, fade, per_pixel);
#endif
}

void ScalarAlphaRow(uint32_t* d, const uint32_t* s, int n, int fade) {
  uint8_t* db = reinterpret_cast<uint8_t*>(d);
  const uint8_t* sb = reinterpret_cast<const uint8_t*>(s);
  for (int i = 0; i < n; ++i, db += 4, sb += 4) {
    const int a = fade == 256 ? sb[3] : (fade * sb[3]) >> 8;
    db[0] = Mix256(db[0], sb[0], a);
    db[1] = Mix256(db[1], sb[1], a);
    db[2] = Mix256(db[2], sb[2], a);
    db[3] = static_cast<uint8_t>(a);
  }
}

void ScalarConstRow(uint32_t* d, const uint32_t* s, int n, int g) {
  uint8_t* db = reinterpret_cast<uint8_t*>(d);
  const uint8_t* sb = reinterpret_cast<const uint8_t*>(s);
  for (int i = 0; i < n; ++i, db += 4, sb += 4) {
    db[0] = Mix256(db[0], sb[0], g);
    db[1] = Mix256(db[1], sb[1], g);
    db[2] = Mix256(db[2], sb[2], g);
  }
}

// Blend with the source alpha scaled by fade/256 (256: the plain alpha).
void AlphaBlend(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy, int fade) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    if (Paired(dst, n)) {
      PairedMix(d, s, n, 0, fade, true);
    } else {
      ScalarAlphaRow(d, s, n, fade);
    }
  });
}

// Saturating per-byte sum (add) or difference of `channels` bytes per pixel.
template <bool kAdd>
void SaturateRow(uint32_t* d, const uint32_t* s, int n, bool all_four) {
  uint8_t* db = reinterpret_cast<uint8_t*>(d);
  const uint8_t* sb = reinterpret_cast<const uint8_t*>(s);
  int i = 0;
#if defined(__SSE2__)
  if (all_four) {
    for (; i + 4 <= n; i += 4) {
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      __m128i r = kAdd ? _mm_adds_epu8(dv, sv) : _mm_subs_epu8(dv, sv);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
    }
  }
#endif
  const int channels = all_four ? 4 : 3;
  for (; i < n; ++i) {
    for (int c = 0; c < channels; ++c) {
      int v = kAdd ? db[i * 4 + c] + sb[i * 4 + c] : db[i * 4 + c] - sb[i * 4 + c];
      db[i * 4 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  }
}

}  // namespace

void CopyRect(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, int n) {
    std::memmove(d, s, static_cast<size_t>(n) * 4);
  });
}

void AlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy) {
  AlphaBlend(dst, dx, dy, w, h, src, sx, sy, 256);
}

void ConstAlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                    int g) {
  g = std::clamp(g, 0, 255);
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    if (Paired(dst, n)) {
      PairedMix(d, s, n, g >> 1, 256, false);
    } else {
      ScalarConstRow(d, s, n, g);
    }
  });
}

void FadedAlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                    int f) {
  f = std::max(f, 0);
  AlphaBlend(dst, dx, dy, w, h, src, sx, sy, f >= 255 ? 256 : f);
}

void AddBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    SaturateRow<true>(d, s, n, Paired(dst, n));
  });
}

void SubBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    SaturateRow<false>(d, s, n, Paired(dst, n));
  });
}

void FillColour(CBuffer& dst, int x, int y, int w, int h, uint32_t colour) {
  if (dst.Empty() || dst.Bits() != 32) return;
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(dst.Width(), x + w), y1 = std::min(dst.Height(), y + h);
  if (x0 >= x1 || y0 >= y1) return;
  // Stored blue, green, red, alpha 0 from 0x00BBGGRR.
  const uint32_t pixel = ((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16);
  for (int row = y0; row < y1; ++row) std::fill_n(dst.Pixel32(x0, row), x1 - x0, pixel);
}

void TableBlend(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                const uint8_t* table) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    uint8_t* db = reinterpret_cast<uint8_t*>(d);
    const uint8_t* sb = reinterpret_cast<const uint8_t*>(s);
    for (int i = 0; i < n * 4; ++i) {
      if (sb[i] != db[i]) db[i] = table[sb[i] * 256 + db[i]];
    }
  });
}

void FadeBlend(const CBuffer& a, const CBuffer& b, CBuffer& out, double x) {
  CopyRect(out, 0, 0, out.Width(), out.Height(), a, 0, 0);
  ConstAlphaBlit(out, 0, 0, out.Width(), out.Height(), b, 0, 0, static_cast<int>(x * 256));
}

const char* PairedPathName() {
#if defined(__SSE2__)
  return "sse2";
#else
  return "portable";
#endif
}

}  // namespace tul
