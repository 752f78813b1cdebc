// Row kernels of the blend operations, written once over a vector type `V`
// (4 pixels per SSE2 register, 8 per AVX2 register) and instantiated in each
// translation unit that compiles them for its instruction set. Everything is
// in an unnamed namespace so that the instantiations of different units stay
// apart.
//
// Pixels are unpacked to 16-bit lanes. The paired formula
// d + floor(w * (s - d) / 128) with w <= 127 fits signed lanes; the scalar
// formula d + floor((s - d) * a / 256) is computed as the equal
// (d * (256 - a) + s * a) / 256, whose terms fit unsigned lanes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "render/blend_kernels.h"

namespace tul {
namespace {

inline uint8_t ScalarMix(int d, int s, int a) { return static_cast<uint8_t>(d + (((s - d) * a) >> 8)); }
inline uint8_t PairedMix(int d, int s, int w) {
  return static_cast<uint8_t>(std::clamp(d + ((w * (s - d)) >> 7), 0, 255));
}
inline int FadedAlpha(int a, int fade) { return fade == 256 ? a : (fade * a) >> 8; }

// The formulas one pixel at a time (row ends and the portable build).
inline void PairedPixels(uint8_t* o, const uint8_t* d, const uint8_t* s, int n, const RowBlend& b) {
  for (int i = 0; i < n; ++i, o += 4, d += 4, s += 4) {
    const int w = b.per_pixel ? FadedAlpha(s[3], b.fade) >> 1 : b.weight;
    for (int c = 0; c < 4; ++c) o[c] = PairedMix(d[c], s[c], w);
  }
}

inline void ScalarPixels(uint8_t* o, const uint8_t* d, const uint8_t* s, int n, const RowBlend& b) {
  for (int i = 0; i < n; ++i, o += 4, d += 4, s += 4) {
    const int a = b.per_pixel ? FadedAlpha(s[3], b.fade) : b.weight;
    for (int c = 0; c < 3; ++c) o[c] = ScalarMix(d[c], s[c], a);
    o[3] = b.per_pixel ? static_cast<uint8_t>(a) : d[3];
  }
}

inline void RulePixels(const uint8_t* p, const uint8_t* q, const uint8_t* m, uint8_t* o, int n, int t) {
  for (int i = 0; i < n; ++i, p += 4, q += 4, o += 4) {
    const int w = std::clamp((m[i] - t + 256) >> 1, 0, 128);
    for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>(p[c] + ((w * (q[c] - p[c])) >> 7));
  }
}

template <typename V>
struct BlendRows {
  using R = typename V::Reg;

  // Per-pixel weights in 16-bit lanes from unpacked source pixels.
  static R AlphaWeights(R s16, int fade) {
    R a = V::BroadcastAlpha(s16);
    if (fade != 256) a = V::Lsr8(V::Mul(a, V::Set(fade)));
    return a;
  }

  static void Paired(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
    const R zero = V::Zero();
    const R cw = V::Set(b.weight);
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const R sv = V::Load(s + i);
      if (b.per_pixel && V::AllAlphaZero(sv)) {  // weight 0 everywhere: unchanged
        if (out != d) V::Store(out + i, V::Load(d + i));
        continue;
      }
      const R dv = V::Load(d + i);
      R dlo = V::Lo(dv, zero), dhi = V::Hi(dv, zero);
      R slo = V::Lo(sv, zero), shi = V::Hi(sv, zero);
      R wlo = b.per_pixel ? V::Lsr1(AlphaWeights(slo, b.fade)) : cw;
      R whi = b.per_pixel ? V::Lsr1(AlphaWeights(shi, b.fade)) : cw;
      dlo = V::Add(dlo, V::Asr7(V::Mul(wlo, V::Sub(slo, dlo))));
      dhi = V::Add(dhi, V::Asr7(V::Mul(whi, V::Sub(shi, dhi))));
      V::Store(out + i, V::Pack(dlo, dhi));
    }
    PairedPixels(reinterpret_cast<uint8_t*>(out + i), reinterpret_cast<const uint8_t*>(d + i),
                 reinterpret_cast<const uint8_t*>(s + i), n - i, b);
  }

  static R ScalarLanes(R d16, R s16, R a) {
    return V::Lsr8(V::Add(V::Mul(d16, V::Sub(V::Set(256), a)), V::Mul(s16, a)));
  }

  static void Scalar(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
    const R zero = V::Zero();
    const R cw = V::Set(b.weight);
    const R alpha_bytes = V::Set32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const R sv = V::Load(s + i), dv = V::Load(d + i);
      if (b.per_pixel && V::AllAlphaZero(sv)) {  // colours stay, alpha becomes 0
        V::Store(out + i, V::AndNot(alpha_bytes, dv));
        continue;
      }
      R slo = V::Lo(sv, zero), shi = V::Hi(sv, zero);
      R alo = b.per_pixel ? AlphaWeights(slo, b.fade) : cw;
      R ahi = b.per_pixel ? AlphaWeights(shi, b.fade) : cw;
      R mixed = V::Pack(ScalarLanes(V::Lo(dv, zero), slo, alo), ScalarLanes(V::Hi(dv, zero), shi, ahi));
      // Alpha bytes: the weight itself (per-pixel) or the destination's.
      R alpha = b.per_pixel ? V::Pack(alo, ahi) : dv;
      V::Store(out + i, V::Or(V::AndNot(alpha_bytes, mixed), V::And(alpha_bytes, alpha)));
    }
    ScalarPixels(reinterpret_cast<uint8_t*>(out + i), reinterpret_cast<const uint8_t*>(d + i),
                 reinterpret_cast<const uint8_t*>(s + i), n - i, b);
  }

  static void Rule(const uint8_t* p, const uint8_t* q, const uint8_t* m, uint8_t* o, int n, int t) {
    const R zero = V::Zero();
    const R bias = V::Set(256 - t);
    const R top = V::Set(128);
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const R mv = V::SpreadBytes(m + i);  // each pixel's mask byte in all four of its bytes
      R wlo = V::Min(V::Max(V::Asr1(V::Add(V::Lo(mv, zero), bias)), zero), top);
      R whi = V::Min(V::Max(V::Asr1(V::Add(V::Hi(mv, zero), bias)), zero), top);
      const R pv = V::Load(reinterpret_cast<const uint32_t*>(p) + i);
      const R qv = V::Load(reinterpret_cast<const uint32_t*>(q) + i);
      R plo = V::Lo(pv, zero), phi = V::Hi(pv, zero);
      R rlo = V::Add(plo, V::Asr7(V::Mul(wlo, V::Sub(V::Lo(qv, zero), plo))));
      R rhi = V::Add(phi, V::Asr7(V::Mul(whi, V::Sub(V::Hi(qv, zero), phi))));
      V::Store(reinterpret_cast<uint32_t*>(o) + i, V::Pack(rlo, rhi));
    }
    RulePixels(p + i * 4, q + i * 4, m + i, o + i * 4, n - i, t);
  }
};

}  // namespace
}  // namespace tul
