// The blend row kernels compiled for AVX2 (8 pixels per step); used only when
// the processor reports AVX2.
#include "render/blend_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "render/blend_rows.h"

namespace tul {
namespace {

struct Avx2 {
  using Reg = __m256i;
  static constexpr int kPixels = 8;
  static Reg Zero() { return _mm256_setzero_si256(); }
  static Reg Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint32_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Reg Lo(Reg v, Reg z) { return _mm256_unpacklo_epi8(v, z); }
  static Reg Hi(Reg v, Reg z) { return _mm256_unpackhi_epi8(v, z); }
  static Reg Pack(Reg lo, Reg hi) { return _mm256_packus_epi16(lo, hi); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
  static Reg Asr7(Reg a) { return _mm256_srai_epi16(a, 7); }
  static Reg Asr1(Reg a) { return _mm256_srai_epi16(a, 1); }
  static Reg Lsr8(Reg a) { return _mm256_srli_epi16(a, 8); }
  static Reg Lsr1(Reg a) { return _mm256_srli_epi16(a, 1); }
  static Reg Min(Reg a, Reg b) { return _mm256_min_epi16(a, b); }
  static Reg Max(Reg a, Reg b) { return _mm256_max_epi16(a, b); }
  static Reg Set(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static Reg Set32(int v) { return _mm256_set1_epi32(v); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
  static Reg BroadcastAlpha(Reg v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
  static bool AllAlphaZero(Reg v) {
    Reg a = _mm256_and_si256(v, Set32(static_cast<int>(0xFF000000u)));
    return _mm256_testz_si256(a, a) != 0;
  }
  static Reg SpreadBytes(const uint8_t* m) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                            4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m));
    // Both lanes hold the 8 bytes; each lane picks its own 4 pixels' bytes.
    const __m256i both = _mm256_broadcastsi128_si256(bytes);
    return _mm256_shuffle_epi8(both, spread);
  }
};

void Paired(uint32_t* o, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
  BlendRows<Avx2>::Paired(o, d, s, n, b);
}
void Scalar(uint32_t* o, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
  BlendRows<Avx2>::Scalar(o, d, s, n, b);
}
void Rule(const uint8_t* p, const uint8_t* q, const uint8_t* m, uint8_t* o, int n, int t) {
  BlendRows<Avx2>::Rule(p, q, m, o, n, t);
}

}  // namespace
}  // namespace tul

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tul {

const BlendKernels* Avx2BlendKernels() {
  static const BlendKernels kernels{"avx2", Paired, Scalar, Rule};
  return &kernels;
}

}  // namespace tul

#else
namespace tul {
const BlendKernels* Avx2BlendKernels() { return nullptr; }
}  // namespace tul
#endif
