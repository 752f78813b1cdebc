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
    o[3] = b.per_pixel && !b.keep_alpha ? static_cast<uint8_t>(a) : d[3];
  }
}

inline void SaturatePixels(uint32_t* d, const uint32_t* s, int n, bool add, bool all_four) {
  auto* db = reinterpret_cast<uint8_t*>(d);
  auto* sb = reinterpret_cast<const uint8_t*>(s);
  const int channels = all_four ? 4 : 3;
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < channels; ++c) {
      const int v = add ? db[i * 4 + c] + sb[i * 4 + c] : db[i * 4 + c] - sb[i * 4 + c];
      db[i * 4 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  }
}

inline void GatherPixels(uint32_t* out, const uint32_t* row, int, const int* cols, int n) {
  for (int j = 0; j < n; ++j) out[j] = row[cols[j]];
}

inline void KeepAlphaPixels(uint32_t* d, const uint32_t* colours, int n) {
  for (int j = 0; j < n; ++j) d[j] = (d[j] & 0xFF000000u) | (colours[j] & 0x00FFFFFFu);
}

inline void StampWeightPixels(const uint8_t* coverage, int n, uint16_t* w, bool paired) {
  for (int j = 0; j < n; ++j, w += 4) {
    const int c = coverage[j];
    w[0] = w[1] = w[2] = static_cast<uint16_t>(paired ? (c & ~1) << 1 : c << 1);
    w[3] = static_cast<uint16_t>(paired ? (c & ~1) << 1 : 0);
  }
}

// Pixels first..first+n-1 of a stamped row; `first` indexes the stamps' weights,
// which start `offset` elements past each row's pointer.
inline void StampPixels(uint32_t* px, int first, int n, const StampRow* rows, int count, ptrdiff_t offset) {
  for (int j = first; j < first + n; ++j) {
    int t[4];
    for (int c = 0; c < 4; ++c) t[c] = static_cast<int>((px[j] >> (8 * c)) & 0xFF);
    for (int k = 0; k < count; ++k) {
      const uint16_t* w = rows[k].weights + offset + j * 4;
      for (int c = 0; c < 4; ++c) {
        const int ink = static_cast<int>((rows[k].ink >> (16 * c)) & 0xFF);
        t[c] += ((ink - t[c]) * 128 * w[c]) >> 16;
      }
    }
    px[j] = static_cast<uint32_t>(t[0] | t[1] << 8 | t[2] << 16 | t[3] << 24);
  }
}

inline void CoveragePixels(uint32_t* px, const uint8_t* coverage, int n, uint64_t ink, bool paired) {
  for (int j = 0; j < n; ++j) {
    uint16_t w[4];
    StampWeightPixels(coverage + j, 1, w, paired);
    const StampRow row{w, ink};
    StampPixels(px + j, 0, 1, &row, 1, 0);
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

  // Per-pixel weights in 16-bit lanes: each pixel's alpha (scaled by fade)
  // in its four lanes, for the pixels V::Lo (hi: V::Hi) unpacks.
  template <bool kHi>
  static R AlphaWeights(R sv, int fade) {
    R a = kHi ? V::AlphaOfHi(sv) : V::AlphaOfLo(sv);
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
      R wlo = b.per_pixel ? V::Lsr1(AlphaWeights<false>(sv, b.fade)) : cw;
      R whi = b.per_pixel ? V::Lsr1(AlphaWeights<true>(sv, b.fade)) : cw;
      dlo = V::Add(dlo, V::Asr7(V::Mul(wlo, V::Sub(slo, dlo))));
      dhi = V::Add(dhi, V::Asr7(V::Mul(whi, V::Sub(shi, dhi))));
      V::Store(out + i, V::Pack(dlo, dhi));
    }
    PairedPixels(reinterpret_cast<uint8_t*>(out + i), reinterpret_cast<const uint8_t*>(d + i),
                 reinterpret_cast<const uint8_t*>(s + i), n - i, b);
  }

  // d + floor((s - d) a / 256) as d + mulhi((s - d) * 128, w) with w = 2a on
  // blue, green and red; in the alpha lane w = 512 gives s exactly (the weight
  // itself when s carries it there) and w = 0 keeps d.
  static R ScalarLanes(R d16, R s16, R w) { return V::Add(d16, V::MulHi(V::Shl7(V::Sub(s16, d16)), w)); }

  template <bool kHi>
  static R ScalarHalf(R dv, R sv, const RowBlend& b, R alpha_weight, R constant) {
    const R zero = V::Zero();
    const R d16 = kHi ? V::Hi(dv, zero) : V::Lo(dv, zero);
    R s16 = kHi ? V::Hi(sv, zero) : V::Lo(sv, zero);
    if (!b.per_pixel) return ScalarLanes(d16, s16, constant);
    const R a = AlphaWeights<kHi>(sv, b.fade);
    if (b.fade != 256 && !b.keep_alpha) s16 = V::WithAlpha(s16, a);
    return ScalarLanes(d16, s16, V::WithAlpha(V::Shl1(a), alpha_weight));
  }

  static void Scalar(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
    const R alpha_weight = V::Set(b.keep_alpha ? 0 : 512);
    const R constant = V::WithAlpha(V::Set(2 * b.weight), V::Zero());
    const R alpha_bytes = V::Set32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const R sv = V::Load(s + i), dv = V::Load(d + i);
      if (b.per_pixel && V::AllAlphaZero(sv)) {  // colours stay, alpha becomes 0 (or stays)
        V::Store(out + i, b.keep_alpha ? dv : V::AndNot(alpha_bytes, dv));
        continue;
      }
      V::Store(out + i, V::Pack(ScalarHalf<false>(dv, sv, b, alpha_weight, constant),
                                ScalarHalf<true>(dv, sv, b, alpha_weight, constant)));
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

  static void Saturate(uint32_t* d, const uint32_t* s, int n, bool add, bool all_four) {
    // The scalar form leaves alpha: add or subtract 0 there.
    const R keep = V::Set32(all_four ? -1 : 0x00FFFFFF);
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const R dv = V::Load(d + i), sv = V::And(V::Load(s + i), keep);
      V::Store(d + i, add ? V::AddSat8(dv, sv) : V::SubSat8(dv, sv));
    }
    SaturatePixels(d + i, s + i, n - i, add, all_four);
  }

  static void Gather(uint32_t* out, const uint32_t* row, int width, const int* cols, int n) {
    int j = 0;
    for (; j + V::kPixels <= n; j += V::kPixels) V::Store(out + j, V::Gather(row, width, cols + j));
    GatherPixels(out + j, row, width, cols + j, n - j);
  }

  static void KeepAlpha(uint32_t* d, const uint32_t* colours, int n) {
    const R alpha = V::Set32(static_cast<int>(0xFF000000u));
    int j = 0;
    for (; j + V::kPixels <= n; j += V::kPixels) {
      V::Store(d + j, V::Or(V::And(alpha, V::Load(d + j)), V::AndNot(alpha, V::Load(colours + j))));
    }
    KeepAlphaPixels(d + j, colours + j, n - j);
  }

  static void StampWeights(const uint8_t* coverage, int n, uint16_t* w, bool paired) {
    const R keep = V::Set32(paired ? static_cast<int>(0xFEFEFEFEu) : 0x00FFFFFF);
    int j = 0;
    for (; j + V::kPixels <= n; j += V::kPixels) {
      const R c = V::And(V::SpreadBytes(coverage + j), keep);
      V::StoreBytes(w + j * 4, V::Shl1(V::WidenLo(c)));
      V::StoreBytes(w + j * 4 + V::kPixels * 2, V::Shl1(V::WidenHi(c)));
    }
    StampWeightPixels(coverage + j, n - j, w + j * 4, paired);
  }

  // Blocks without coverage are left alone; the others blend as one stamp.
  static void CoverageRow(uint32_t* px, const uint8_t* coverage, int n, uint64_t ink_lanes, bool paired) {
    const R keep = V::Set32(paired ? static_cast<int>(0xFEFEFEFEu) : 0x00FFFFFF);
    const R ink = V::Set64(ink_lanes);
    int j = 0;
    for (; j + V::kPixels <= n; j += V::kPixels) {
      const R c = V::And(V::SpreadBytes(coverage + j), keep);
      if (V::AllZero(c)) continue;
      const R v = V::Load(px + j);
      R lo = V::WidenLo(v), hi = V::WidenHi(v);
      lo = V::Add(lo, V::MulHi(V::Shl7(V::Sub(ink, lo)), V::Shl1(V::WidenLo(c))));
      hi = V::Add(hi, V::MulHi(V::Shl7(V::Sub(ink, hi)), V::Shl1(V::WidenHi(c))));
      V::Store(px + j, V::PackInOrder(lo, hi));
    }
    CoveragePixels(px + j, coverage + j, n - j, ink_lanes, paired);
  }

  // N blocks of pixels side by side (the last one `last` pixels, loaded and
  // stored masked when that is fewer than a register; the weights are read for
  // the whole register, see StampRow): each is unpacked once,
  // takes every stamp in turn (t + mulhi((ink - t) * 128, w) is the floor the
  // formulas ask for; weight 0 leaves a lane) and is packed and stored once.
  // With kHalfLast the last block has no more pixels than its low half holds,
  // and its high half is not blended. The blocks' chains are independent, so
  // their latencies overlap.
  template <int N, bool kHalfLast>
  static void StampGroup(uint32_t* row, int j, int last, const StampRow* rows, int count, ptrdiff_t offset) {
    constexpr int P = V::kPixels;
    uint32_t* px = row + j;
    R lo[N], hi[N];
#pragma GCC unroll 8
    for (int b = 0; b < N; ++b) {
      const R v = b < N - 1 || last == P ? V::Load(px + b * P) : V::MaskedLoad32(px + b * P, last);
      lo[b] = V::WidenLo(v), hi[b] = V::WidenHi(v);
    }
#pragma GCC unroll 2
    for (int k = 0; k < count; ++k) {
      const R ink = V::Set64(rows[k].ink);
      const uint16_t* w = rows[k].weights + offset + j * 4;
#pragma GCC unroll 8
      for (int b = 0; b < N; ++b, w += P * 4) {
        // The lanes past `last` take whatever weights follow: they are not stored.
        lo[b] = V::Add(V::MulHi(V::Shl7(V::Sub(ink, lo[b])), V::LoadBytes(w)), lo[b]);
        if (!kHalfLast || b < N - 1) hi[b] = V::Add(V::MulHi(V::Shl7(V::Sub(ink, hi[b])), V::LoadBytes(w + P * 2)), hi[b]);
      }
    }
#pragma GCC unroll 8
    for (int b = 0; b < N; ++b) {
      const R out = V::PackInOrder(lo[b], hi[b]);
      if (b < N - 1 || last == P) {
        V::Store(px + b * P, out);
      } else {
        V::MaskedStore32(px + b * P, out, last);
      }
    }
  }

  template <int N>
  static void StampBlocks(uint32_t* px, int j, int last, const StampRow* rows, int count, ptrdiff_t offset) {
    if (V::kMaskedTail && last <= V::kPixels / 2) {
      StampGroup<N, true>(px, j, last, rows, count, offset);
    } else {
      StampGroup<N, false>(px, j, last, rows, count, offset);
    }
  }

  static void Stamps(uint32_t* px, int n, const StampRow* rows, int count, ptrdiff_t offset) {
    constexpr int P = V::kPixels;
    // Without masked loads the last pixels short of a register take the one-pixel loop.
    const int vector_end = V::kMaskedTail ? n : n - n % P;
    int j = 0;
    while (j < vector_end) {
      const int left = vector_end - j, blocks = std::min(5, (left + P - 1) / P);
      const int last = left - (blocks - 1) * P >= P ? P : left - (blocks - 1) * P;
      switch (blocks) {
        case 5: StampBlocks<5>(px, j, last, rows, count, offset); break;
        case 4: StampBlocks<4>(px, j, last, rows, count, offset); break;
        case 3: StampBlocks<3>(px, j, last, rows, count, offset); break;
        case 2: StampBlocks<2>(px, j, last, rows, count, offset); break;
        default: StampBlocks<1>(px, j, last, rows, count, offset); break;
      }
      j += (blocks - 1) * P + last;
    }
    StampPixels(px, j, n - j, rows, count, offset);
  }
};

}  // namespace
}  // namespace tul
