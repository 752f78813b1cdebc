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

// The 256-bit counterpart of Sse2. Most instructions here work on two 128-bit halves separately,
// which decides how pixels are ordered below. The unnamed namespace keeps the BlendRows code made
// from this type private to this translation unit, so code for other processors cannot end up
// sharing it.
struct Avx2 {
  using Reg = __m256i;
  static constexpr int kPixels = 8;
  static Reg Zero() { return _mm256_setzero_si256(); }
  static Reg Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint32_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  // Takes pixels 0, 1, 4 and 5, because unpacking stays within each half; Hi takes 2, 3, 6 and 7.
  static Reg Lo(Reg v, Reg z) { return _mm256_unpacklo_epi8(v, z); }
  static Reg Hi(Reg v, Reg z) { return _mm256_unpackhi_epi8(v, z); }
  // Packs within each half too, which exactly undoes Lo and Hi. Results of WidenLo and WidenHi
  // need PackInOrder instead, or the middle pixels would change places.
  static Reg Pack(Reg lo, Reg hi) { return _mm256_packus_epi16(lo, hi); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
  static Reg Asr7(Reg a) { return _mm256_srai_epi16(a, 7); }
  static Reg Asr1(Reg a) { return _mm256_srai_epi16(a, 1); }
  static Reg Lsr8(Reg a) { return _mm256_srli_epi16(a, 8); }
  static Reg Lsr1(Reg a) { return _mm256_srli_epi16(a, 1); }
  // The comparison is signed, so a lane above 32767 would count as negative.
  static Reg Min(Reg a, Reg b) { return _mm256_min_epi16(a, b); }
  static Reg Max(Reg a, Reg b) { return _mm256_max_epi16(a, b); }
  static Reg Set(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static Reg Set32(int v) { return _mm256_set1_epi32(v); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
  // The alpha byte of each pixel V::Lo (V::Hi) unpacks, in that pixel's four 16-bit lanes.
  static Reg AlphaOfLo(Reg v) {
    // Bytes 3 and 7 are the alphas of the first two pixels in each half, and -1 writes a zero that
    // clears the lane's upper byte. The indices count within a half, so the pattern is repeated.
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,  //
                                                   3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
  }
  static Reg AlphaOfHi(Reg v) {
    // Bytes 11 and 15 are the alphas of the last two pixels in each half.
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,  //
                                                   11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1));
  }
  // a with its alpha lanes (every fourth 16-bit lane) taken from b.
  static Reg WithAlpha(Reg a, Reg b) { return _mm256_blend_epi16(a, b, 0x88); }
  static bool AllAlphaZero(Reg v) {
    Reg a = _mm256_and_si256(v, Set32(static_cast<int>(0xFF000000u)));
    // The test is true only if no bit is left after masking, so colours under a zero alpha do not
    // matter.
    return _mm256_testz_si256(a, a) != 0;
  }
  static Reg SpreadBytes(const uint8_t* m) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                            4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    // Reads exactly eight bytes, one per pixel, so all eight must be readable.
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m));
    // Both lanes hold the 8 bytes; each lane picks its own 4 pixels' bytes.
    const __m256i both = _mm256_broadcastsi128_si256(bytes);
    return _mm256_shuffle_epi8(both, spread);
  }
  static Reg LoadBytes(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void StoreBytes(void* p, Reg v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static Reg AddSat8(Reg a, Reg b) { return _mm256_adds_epu8(a, b); }
  static Reg SubSat8(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
  // Gives the upper half of the signed 32-bit product, rounded down: 256 * 512 = 131072 becomes 2.
  static Reg MulHi(Reg a, Reg b) { return _mm256_mulhi_epi16(a, b); }
  static Reg Shl1(Reg a) { return _mm256_slli_epi16(a, 1); }
  static Reg Shl7(Reg a) { return _mm256_slli_epi16(a, 7); }
  // Pixels 0-3 and 4-7 in 16-bit lanes, in order (Lo/Hi interleave the two halves).
  static Reg WidenLo(Reg v) { return _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)); }
  static Reg WidenHi(Reg v) { return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)); }
  // Packing leaves the quarters as low-first, high-first, low-second, high-second. Selector 0xD8
  // takes quarters 0, 2, 1, 3 and so restores pixel order.
  static Reg PackInOrder(Reg lo, Reg hi) { return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8); }
  static Reg Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
  static bool AllZero(Reg v) { return _mm256_testz_si256(v, v) != 0; }
  // Masked forms for a row's last `count` pixels.
  static constexpr bool kMaskedTail = true;
  // Sets all bits in the lanes whose number is below count: 3 selects lanes 0 to 2, 0 selects
  // none, and 8 or more selects all.
  static Reg FirstLanes32(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  // Lanes outside the mask come back as 0 and their memory is not accessed, so a short tail can be
  // loaded at the very end of a buffer.
  static Reg MaskedLoad32(const uint32_t* p, int count) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes32(count));
  }
  // Pixels outside the mask keep what memory holds, so nothing after the row's end is overwritten.
  static void MaskedStore32(uint32_t* p, Reg v, int count) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes32(count), v);
  }
  // Eight columns within eight pixels of the first (magnifying tables): one
  // load and a permutation; else the gather instruction, which is slow.
  static Reg Gather(const uint32_t* row, int width, const int* cols) {
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols));
    const int first = cols[0];
    // Only the last column is compared with the first, so this relies on the columns never
    // decreasing. Columns 10, 10, 11, 11, 12, 12, 13, 13 load pixels 10 to 17 and pick 0, 0, 1, 1,
    // 2, 2, 3, 3. The second condition keeps the load inside the row.
    if (cols[7] - first < 8 && first + 8 <= width) {
      const __m256i near = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
      return _mm256_permutevar8x32_epi32(near, _mm256_sub_epi32(index, _mm256_set1_epi32(first)));
    }
    // The scale of 4 turns column numbers into byte offsets. Columns close to the right edge also
    // come here, since eight pixels no longer fit after the first.
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), index, 4);
  }
};

// The plain functions from here on have the signatures the kernel table stores. They stay inside
// the AVX2 target region so that the row code can be inlined into them.
void Paired(uint32_t* o, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
  BlendRows<Avx2>::Paired(o, d, s, n, b);
}
void Scalar(uint32_t* o, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
  BlendRows<Avx2>::Scalar(o, d, s, n, b);
}
void Rule(const uint8_t* p, const uint8_t* q, const uint8_t* m, uint8_t* o, int n, int t) {
  BlendRows<Avx2>::Rule(p, q, m, o, n, t);
}
// With all_four set the alpha byte saturates like the colours; otherwise it is kept.
void Saturate(uint32_t* d, const uint32_t* s, int n, bool add, bool all_four) {
  BlendRows<Avx2>::Saturate(d, s, n, add, all_four);
}
void Gather(uint32_t* out, const uint32_t* row, int width, const int* cols, int n) {
  BlendRows<Avx2>::Gather(out, row, width, cols, n);
}
void KeepAlpha(uint32_t* d, const uint32_t* colours, int n) { BlendRows<Avx2>::KeepAlpha(d, colours, n); }
void StampWeights(const uint8_t* coverage, int n, uint16_t* weights, bool paired) {
  BlendRows<Avx2>::StampWeights(coverage, n, weights, paired);
}
void Stamps(uint32_t* px, int n, const StampRow* rows, int count, ptrdiff_t offset) {
  BlendRows<Avx2>::Stamps(px, n, rows, count, offset);
}
void CoverageRow(uint32_t* px, const uint8_t* coverage, int n, uint64_t ink, bool paired) {
  BlendRows<Avx2>::CoverageRow(px, coverage, n, ink, paired);
}

}  // namespace
}  // namespace tul

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tul {

// Defined after the target region has ended, so asking for the table needs no AVX2 itself; only
// calling its entries does.
const BlendKernels* Avx2BlendKernels() {
  static const BlendKernels kernels{"avx2",    Paired,       Scalar, Rule,       Saturate,
                                    Gather,    KeepAlpha,    StampWeights, Stamps, CoverageRow};
  return &kernels;
}

}  // namespace tul

#else
namespace tul {
// Lets other processor families link; the null pointer means there is no such table.
const BlendKernels* Avx2BlendKernels() { return nullptr; }
}  // namespace tul
#endif
